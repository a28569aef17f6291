// The exchange against a hostile agency stand-in: numbers that are paths or LIKE wildcards, a zip
// bomb, a page in place of a package, redirects to another origin, a trickling server, refused
// uploads, failing, Big5 and empty rosters. Nothing of what it sends may be trusted.

#include "tests/support/Builders.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestBed.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/ExchangeFixture.h"

#include "Fun/SettingKeys.h"
#include "Fun/Statements.h"
#include "base/TDM.h"
#include "webservice/AuditFolders.h"
#include "webservice/AuditUpload.h"
#include "webservice/HttpCancel.h"
#include "webservice/HttpClient.h"
#include "webservice/SignDownload.h"
#include "webservice/WorkshopImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Exchange;
using Trick = FakeAgency::Trick;

namespace {

// Runs WorkshopImport, AuditUpload, SignDownload, AgencyClient and HttpClient against a FakeAgency
// switched to one hostile trick per test. It checks that each refusal leaves the database, the
// photo folder and any other server untouched. Helpers in the anonymous namespace build a
// one-workshop list, count rows, drive a list-then-import with queued answers, and fetch the
// certificate token that upload and download tests need first. Each test checks prompt texts, the
// request paths the fake agency recorded, row counts and files on disk; the HTTP tests also time
// the request against its deadline or a cancel. Today is taken once at program start, so a run
// crossing midnight keeps the earlier date.
const QString Today = QDate::currentDate().toString(u"yyyy/MM/dd"_s);

// The workshop "11300000001" as the agency lists it, with one class period today at 09:00.
QJsonArray normalList()
{
    // The course's hours is a JSON number while the workshop's hours is a string, so the importer
    // meets both forms.
    const QJsonObject course{{u"index_key"_s, Number}, {u"subject"_s, u"法規"_s}, {u"cno4"_s, u"A001"_s},
                             {u"datestart"_s, Today}, {u"timestart"_s, u"09:00"_s}, {u"timeend"_s, u"12:00"_s},
                             {u"hours"_s, 3}};
    return {QJsonObject{{u"clssno"_s, Number}, {u"clsnam"_s, u"職場安全"_s}, {u"clssdt"_s, u"1130501"_s},
                        {u"clsedt"_s, u"1130502"_s}, {u"hours"_s, u"3"_s}, {u"sctcourse"_s, QJsonArray{course}}}};
}

int count(TestEnv& env, const QString& sql, const SqlArgs& args = {})
{
    return env.dm->QueryScalar(sql, args).toInt();
}

// Lists the service's workshops and imports the one numbered `number`, answering the questions
// with `answers` (0 = yes).
bool importNumber(AgencyTestBed& bed, const QString& number, const QList<int>& answers = {0})
{
    WorkshopImport import(*bed.env.ctx, *bed.client);
    QList<WorkshopListRow> rows;
    if (!import.List(&rows))
        return false;
    // Every answer is queued before Import starts, and the row's position in the listing is passed
    // along with the row.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).clssno != number)
            continue;
        for (int a : answers)
            bed.env.prompter.setNextAnswer(a);
        return import.Import(rows.at(i), int(i));
    }
    // A number missing from the listing fails without importing anything.
    qWarning("workshop %s not listed", qPrintable(number));
    return false;
}

// The workshop "11300000001" imported with three trainees.
bool importThreeTrainees(AgencyTestBed& bed)
{
    bed.agency->setWorkshops(normalList());
    // A CSV roster with the sno,name header and three trainees.
    bed.agency->setRoster(Number, "sno,name\nA100000001,甲\nA100000002,乙\nA100000003,丙\n");
    return importNumber(bed, Number);
}

void verifyCertificate(AgencyTestBed& bed)
{
    QString error;
    // On failure QVERIFY2 returns from this helper only, and the caller goes on with the test
    // already failed; the bed is marked only after the token is obtained.
    QVERIFY2(bed.client->RequestCertificateToken(&error), qPrintable(error));
    bed.setTokenChecked(true);
}

} // namespace

class TestHostileAgency : public AgencyTestCase
{
    Q_OBJECT

private slots:
    // A number that is a path is refused before it names any folder: nothing imported, nothing
    // deleted or written above the photo folder.
    void numbersThatArePathsAreRefused()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        Prepare(env);
        // The photo folder sits five levels under the root and the canary in one of its ancestor
        // folders, where a number made of '..' parts could reach.
        const QString image = env.root() + u"/a/b/c/d/e/img"_s;
        env.settings->write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(image));
        QVERIFY(QDir().mkpath(image));
        const QString canary = env.root() + u"/a/b/c/canary.txt"_s;
        QVERIFY(WriteFile(canary, "keep"));
        // The agency lists no normal workshops, only the path numbers its trick adds.
        bed.agency->setWorkshops({});
        bed.agency->setHostile({Trick::PathNumbers});

        QVERIFY(!importNumber(bed, u"../../../.."_s));
        QVERIFY(env.prompter.lastText().contains(u"講習編號須為 1 至 11 位英文字母或數字"_s));
        QCOMPARE(count(env, u"select count(*) from Courses"_s), 0);
        // No roster request (stuListDoc) went out for the refused number.
        QVERIFY(!bed.agency->requestPaths().join(u' ').contains(u"stuListDoc"_s));

        // A workshop that got in before (or was typed in another way) still gets no folder.
        WorkshopData w;
        // Added straight to the database, past the import's check, so the upload and download must
        // check the number themselves.
        w.courseId = u"../../../.."_s;
        AddWorkshop(*env.dm, w);
        verifyCertificate(bed);
        env.prompter.clear();
        AuditUpload upload(*env.ctx, *bed.client);
        QVERIFY(!upload.SignRecordUpload({u"../../../.."_s, u"00"_s, Today}));
        QVERIFY(env.prompter.lastText().contains(u"講習編號須為"_s));
        QVERIFY(QFileInfo::exists(canary));
        QVERIFY(QFileInfo::exists(image));

        env.prompter.clear();
        // Cleared so that only the download's requests are inspected below.
        bed.agency->clearRequests();
        SignDownload download(*env.ctx, *bed.client);
        QVERIFY(!download.run(u"../.."_s).imported);
        QVERIFY(env.prompter.lastText().contains(u"講習編號須為"_s));
        // No package was requested and no zip landed in the photo folder.
        QVERIFY(bed.agency->requestPaths().filter(u"downloadZip"_s).isEmpty());
        QVERIFY(QDir(image).entryList({u"*.zip"_s}, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QFileInfo::exists(canary));
    }

    // "%" matches itself only: importing it (refused anyway) and a course without a key leave
    // the other workshops' trainees and class periods alone.
    void wildcardNumbersTouchNoOtherWorkshop()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        QVERIFY(importThreeTrainees(bed));
        // Baseline from the first import: three bookings and one course under Key.
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ?"_s, {Key}), 3);
        QCOMPARE(count(env, u"select count(*) from Course where INDEX_KEY = ?"_s, {Key}), 1);

        bed.agency->setHostile({Trick::WildcardNumbers});
        // The "%" roster is empty and the other holds one trainee; both imports must fail.
        bed.agency->setRoster(u"%"_s, "sno,name\n");
        bed.agency->setRoster(u"11300000077"_s, "sno,name\nB1,丁\n");
        env.prompter.clear();
        QVERIFY(!importNumber(bed, u"%"_s));
        QVERIFY(!importNumber(bed, u"11300000077"_s));
        // The second refusal names the workshop it was meant for.
        QVERIFY(env.prompter.lastText().contains(u"不屬於講習 11300000077"_s));
        // The counts from the first import are unchanged, and still only one Courses row exists.
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ?"_s, {Key}), 3);
        QCOMPARE(count(env, u"select count(*) from Course where INDEX_KEY = ? and Subject = '法規'"_s, {Key}), 1);
        QCOMPARE(count(env, u"select count(*) from Courses"_s), 1);
    }

    void zipBombIsRefusedQuickly()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        Prepare(env);
        verifyCertificate(bed);
        bed.agency->setHostile({Trick::ZipBomb});
        QElapsedTimer t;
        t.start();
        SignDownload download(*env.ctx, *bed.client);
        QVERIFY(!download.run(Number).imported);
        // Ten seconds bounds the refusal, so the package must be refused before it is unpacked.
        QVERIFY2(t.elapsed() < 10000, "the package was unpacked before being refused");
        QVERIFY(env.prompter.lastText().startsWith(u"下載的檔案內容不安全，未匯入任何資料："_s));
        const AuditFolders folders(*env.settings, Key);
        // No extraction folder is left behind for the number.
        QVERIFY(!QFileInfo::exists(folders.extractionFolder(Number)));
    }

    // A page in place of the package is a failure: the sign file of an earlier download is not
    // imported again as if it were new.
    void pageInPlaceOfThePackageImportsNothing()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        Prepare(env);
        verifyCertificate(bed);
        const AuditFolders folders(*env.settings, Key);
        // An earlier download's sign file sits where extraction writes; after the failure it must
        // be gone and PSIO empty, so the stale file is neither imported nor kept.
        QVERIFY(WriteFile(folders.extractionFolder(Number) + u"/"_s + Number + u".csv"_s,
                          "\xEF\xBB\xBFheader\r\n02,A100000001,1130501,090500,0,SC,N,,"_ba + Number.toUtf8()
                              + "A00109:00,000000004,000000003,,Y\r\n"));
        bed.agency->setHostile({Trick::PageForZip});
        SignDownload download(*env.ctx, *bed.client);
        QCOMPARE(download.run(Number).count, 0);
        QVERIFY(env.prompter.lastText().startsWith(u"下載的刷卡紀錄無法解壓縮，未匯入任何資料"_s));
        QCOMPARE(count(env, u"select count(*) from PSIO"_s), 0);
        QVERIFY(!QFileInfo::exists(folders.extractionFolder(Number) + u"/"_s + Number + u".csv"_s));
    }

    // The package and the certificate token never follow a redirect to another origin; a get
    // does not either.
    void redirectToAnotherOriginIsRefused()
    {
        AgencyTestBed bed(fx.m_cert);
        // A second server with the same certificate, on a port from start(…, 0, …), is the
        // redirect target; it must receive nothing.
        FakeAgency other;
        QString error;
        QVERIFY2(other.start(fx.m_cert.certFile, fx.m_cert.keyFile, 0, &error), qPrintable(error));
        verifyCertificate(bed);
        bed.agency->setHostile({Trick::RedirectElsewhere});
        bed.agency->setRedirectTarget(u"https://127.0.0.1:"_s + QString::number(other.port()));

        const QString zip = bed.env.root() + u"/p.zip"_s;
        QVERIFY(WriteFile(zip, "PK package with IDs and photos"));
        const AgencyClient::PackageResult r = bed.client->UploadPackage(Number, zip);
        // The result must not be a Text outcome and must carry the redirect refusal, and
        // ReportPackageUpload must then return false without any success prompt.
        QVERIFY(r.outcome != AgencyClient::PackageResult::Outcome::Text);
        QVERIFY2(r.text.contains(u"要求轉往其他網址"_s), qPrintable(r.text));
        QVERIFY(!AgencyClient::ReportPackageUpload(bed.env.prompter, r));
        QVERIFY(!bed.env.prompter.lastText().contains(u"上傳成功"_s));

        QJsonArray list;
        // A plain list fetch is refused the same way.
        QVERIFY(!bed.client->FetchWorkshopList(&list, nullptr, &error));
        QVERIFY2(error.contains(u"要求轉往其他網址"_s), qPrintable(error));
        QVERIFY(other.packageUploads().isEmpty());
        QVERIFY(other.requests().isEmpty());
    }

    // One byte a second never lets the idle time-out fire; the deadline ends the request.
    void tricklingServerEndsAtTheDeadline()
    {
        FakeAgency& agency = fx.startAgency();
        agency.setHostile({Trick::Trickle});
        // With bytes every 200 ms the 5000 ms idle time-out never fires, so only the 1500 ms
        // deadline can end the request; 4000 ms leaves slack for it.
        agency.setTrickleMs(200);
        HttpOptions o;
        o.caFile = fx.caFile();
        o.timeoutMs = 5000;
        o.deadlineMs = 1500;
        HttpClient client(o);
        QElapsedTimer t;
        t.start();
        const HttpReply r = client.get(QUrl(agency.baseUrl() + u"/sctcls/api/list2/X001"_s));
        QCOMPARE(r.failure, HttpReply::Failure::Deadline);
        QVERIFY2(t.elapsed() < 4000, "the request outlived its deadline");
        // The 1500 ms deadline appears as 2 seconds in the message.
        QCOMPARE(r.message(), u"連線逾時: 127.0.0.1 在 2 秒內未完成傳送,已中止;請確認網路連線後再試"_s);
    }

    void waitingRequestIsCancelled()
    {
        FakeAgency& agency = fx.startAgency();
        agency.setHostile({Trick::Trickle});
        HttpCancel cancel;
        bool sawWaiting = false;
        connect(&cancel, &HttpCancel::waitingChanged, this, [&](bool on) {
            if (on) {
                sawWaiting = true;
                // The cancel fires 300 ms after waiting starts, with &cancel as the timer's
                // context, so the trickling request is ended by the cancel and not by the 5000 ms
                // time-out.
                QTimer::singleShot(300, &cancel, &HttpCancel::cancel);
            }
        });
        HttpOptions o;
        o.caFile = fx.caFile();
        o.timeoutMs = 5000;
        o.cancel = &cancel;
        HttpClient client(o);
        QElapsedTimer t;
        t.start();
        const HttpReply r = client.get(QUrl(agency.baseUrl() + u"/sctcls/api/list2/X001"_s));
        QVERIFY(sawWaiting);
        QCOMPARE(r.failure, HttpReply::Failure::Cancelled);
        QVERIFY2(t.elapsed() < 3000, "the cancel did not end the request");
        // Waiting must be switched off again once the request returns.
        QVERIFY(!cancel.isWaiting());
    }

    void refusedUploadIsSaid()
    {
        AgencyTestBed bed(fx.m_cert);
        verifyCertificate(bed);
        bed.agency->setHostile({Trick::RefuseUploads});
        const QString zip = bed.env.root() + u"/p.zip"_s;
        QVERIFY(WriteFile(zip, "PK"));
        // The 403 refusal makes ReportPackageUpload return false and show exactly one prompt
        // naming the host and code.
        QVERIFY(!AgencyClient::ReportPackageUpload(bed.env.prompter, bed.client->UploadPackage(Number, zip)));
        QCOMPARE(bed.env.prompter.texts(),
                 QStringList{u"網站 127.0.0.1 回應錯誤 403,資料未上傳;請確認憑證驗證與連線網址後再試"_s});
    }

    // The import is one transaction: a roster that cannot be fetched leaves no workshop row.
    void failedRosterLeavesNothing()
    {
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setWorkshops(normalList());
        bed.agency->setHostile({Trick::FailRoster});
        QVERIFY(!importNumber(bed, Number));
        QVERIFY(bed.env.prompter.lastText().contains(u"網站 127.0.0.1 回應錯誤 500"_s));
        // The 500 on the roster rolls everything back: no workshop, course or booking row stays.
        QCOMPARE(count(bed.env, u"select count(*) from Courses"_s), 0);
        QCOMPARE(count(bed.env, u"select count(*) from Course"_s), 0);
        QCOMPARE(count(bed.env, u"select count(*) from Booking"_s), 0);
    }

    void big5RosterIsDecoded()
    {
        // The test is skipped, not failed, where Qt lacks the Big5 codec.
        if (!QStringEncoder("Big5").isValid())
            QSKIP("no Big5 codec in this Qt");
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setWorkshops(normalList());
        // The roster is given as UTF-8 text and served under the Big5Roster trick; names and
        // addresses must come back as the same text.
        bed.agency->setRoster(Number, u"sno,name,tnsadr\nA100000001,王小明,臺北市\nA100000002,陳美麗,高雄市\n"_s.toUtf8());
        bed.agency->setHostile({Trick::Big5Roster});
        QVERIFY(importNumber(bed, Number));
        QCOMPARE(bed.env.dm->QueryScalar(u"select NAME from Booking where ID = 'A100000001'"_s).toString(), u"王小明"_s);
        QCOMPARE(bed.env.dm->QueryScalar(u"select Address from Booking where ID = 'A100000002'"_s).toString(), u"高雄市"_s);
    }

    // A roster with its header only would remove every imported trainee: asked first, naming
    // how many; "No" leaves them.
    void emptyRosterAsksNamingTheCount()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        QVERIFY(importThreeTrainees(bed));
        bed.agency->setHostile({Trick::EmptyRoster});
        env.clock.set(env.clock.now().addSecs(60));
        env.prompter.clear();
        // The first question is answered yes and the second, the empty-roster question, no, so the
        // import returns false.
        QVERIFY(!importNumber(bed, Number, {0, 1}));
        // The question names the workshop and its 3 imported trainees.
        QCOMPARE(env.prompter.texts().last(),
                 u"主辦機關的學員名冊中沒有任何學員,匯入將刪除講習 11300000001 已匯入的 3 位學員,是否繼續匯入?"_s);
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ?"_s, {Key}), 3);

        // Answering yes to both questions goes ahead and removes all three trainees.
        QVERIFY(importNumber(bed, Number, {0, 0}));
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ? and JobType = '學員'"_s, {Key}), 0);
    }
};

TOLVIN_TEST(TestHostileAgency)
#include "tst_hostileagency.moc"
