// The upload flows and the download against the agency stand-in: what the stand-in received,
// and what the download merged.

#include "tests/support/Builders.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyFixture.h"
#include "tests/webservice/AgencyTestBed.h"
#include "tests/webservice/ExchangeFixture.h"
#include "tests/webservice/ZipContents.h"

#include "Fun/Statements.h"
#include "reports/PreparedSheet.h"
#include "webservice/AuditFolders.h"
#include "webservice/AuditUpload.h"
#include "webservice/SignDownload.h"
#include "webservice/ui/ExchangeProgressPanel.h"
#include "app/ui/ReportScreenReports.h"
#include "app/ui/Screens.h"
#include "workshop/ui/TFmSetup.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Exchange;

namespace {

// DayText and Code are what the reports callback below hands back as the chosen day and course
// code; CourseKey is Number followed by Code, the key the signs are stored under and the key that
// otherPcLine writes into each downloaded line.
const QString DayText = u"1130501(三)"_s;
const QString Code = u"A00109:00"_s;
const QString CourseKey = Number + Code;

// A workshop of one class period with three trainees, two of whom signed in; the first one's
// photo is in the workshop's photo folder.
struct Flows {
    // Builds one workshop, its single period, three trainees and two signs in the bed's
    // environment, then creates the AuditUpload under test. Everything a flow reads must exist
    // before the flow is called. Before any data is added, the NoSign.jpg that sits beside the
    // built template is copied into the environment's file folder.
    explicit Flows(const FakeCertificate& cert) : bed(cert)
    {
        TestEnv& env = bed.env;
        Prepare(env);
        QFile::copy(QFileInfo(TestEnv::builtTemplatePath()).absoluteDir().filePath(u"NoSign.jpg"_s),
                    env.paths->file(u"NoSign.jpg"_s));
        WorkshopData w;
        w.courseId = Number;
        w.dateStart = u"2024/05/01"_s;
        AddWorkshop(*env.dm, w);
        CourseData c;
        c.date = u"2024/05/01"_s;
        c.start = u"09:00"_s;
        c.end = u"12:00"_s;
        AddCourse(*env.dm, Key, c);
        // ids holds the three trainee ids. Only the first two get signs here, which leaves
        // ids.at(2) free for the download tests to add a sign for.
        ids = AddTrainees(*env.dm, Key, 3);
        // The first trainee signs at 085500 and the second at 090100, both under CourseKey, so the
        // sign record csv carries two data lines after its header.
        AddSign(*env.dm, CourseKey, ids.at(0), u"1130501"_s, u"085500"_s, u"0"_s);
        AddSign(*env.dm, CourseKey, ids.at(1), u"1130501"_s, u"090100"_s, u"0"_s);
        // The photo path is built from the same id, day, time and flag as the first sign, plus
        // "KB". The upload test expects this file, and no other, under PIC/ in the zip.
        photo = PhotoPath(env, ids.at(0), u"1130501"_s, u"085500"_s, u"0"_s, u"KB"_s);
        WriteFile(photo, "jpeg of the first trainee");

        // The upload gets the environment's context and the bed's client. makeReports is replaced
        // so the reports object answers the day and code question with DayText and Code and
        // returns true without any dialog. Its sheet callback does nothing.
        upload = std::make_unique<AuditUpload>(*env.ctx, *bed.client);
        upload->makeReports = [this] {
            return std::make_unique<ReportScreenReports>(*bed.env.ctx, nullptr,
                                                         [](QString* date, QString* code) {
                                                             *date = DayText;
                                                             *code = Code;
                                                             return true;
                                                         },
                                                         [](const PreparedSheet&) {});
        };
        // Every progress caption is appended in order, so the tests can compare the exact sequence
        // a flow shows.
        upload->panel.caption = [this](const QString& c) { captions.append(c); };
    }

    // Requests a certificate token through the bed's client, failing the test with the client's
    // error text if that fails, then marks the token as checked. Tests that skip this call run the
    // flows without a verified token.
    void verifyCertificate()
    {
        QString error;
        QVERIFY2(bed.client->RequestCertificateToken(&error), qPrintable(error));
        bed.setTokenChecked(true);
    }

    // The workshop passed to every flow: Number, "00" and the same start date as the stored
    // workshop.
    const AuditUpload::Workshop workshop{Number, u"00"_s, u"2024/05/01"_s};
    AgencyTestBed bed;
    QStringList ids;
    QString photo;
    // Built in the constructor from the bed's context and client. Because it is declared after
    // bed, it is destroyed before the bed.
    std::unique_ptr<AuditUpload> upload;
    QStringList captions;
};

// The path under the environment root where the download tests write the zip that a download of
// Number is then expected to receive.
QString downloadFixture(AgencyTestBed& bed)
{
    return bed.env.root() + u"/agency/downloads/"_s + Number + u".zip"_s;
}

// Builds one downloaded sign line that starts with "02" and carries "SC", where local signs carry
// "03" and "KB". For example, otherPcLine(id, "090500") gives "02,<id>,1130501,090500,0,SC,N,," +
// CourseKey + ",000000004,000000003,,Y".
QString otherPcLine(const QString& idno, const QString& time)
{
    return u"02,"_s + idno + u",1130501,"_s + time + u",0,SC,N,,"_s + CourseKey + u",000000004,000000003,,Y"_s;
}

} // namespace

class TestAuditFlows : public QObject
{
    Q_OBJECT

    AgencyFixture fx;

private slots:
    // Creates the certificate once for the whole class; every test builds its own Flows from
    // fx.m_cert.
    void initTestCase()
    {
        QString error;
        QVERIFY2(fx.makeCertificate(&error), qPrintable(error));
    }

    void signRecordUploadSendsTheSignsAndPhotos()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        QVERIFY(f.upload->SignRecordUpload(f.workshop));
        // The state records which kind of upload ran last, here the sign record kind.
        QCOMPARE(f.bed.env.state.lastUploadKind, AuditUpload::SignRecordKind);
        // A sign record upload shows exactly these two captions and no others.
        QCOMPARE(f.captions, (QStringList{u"產出簽到退紀錄"_s, u"資料上傳中..."_s}));
        QCOMPARE(f.bed.agency->packageUploads().size(), 1);
        const FakeAgency::Upload& u = f.bed.agency->packageUploads().first();
        QCOMPARE(u.key, Number);
        QCOMPARE(u.token, f.bed.env.state.certificateToken);
        QCOMPARE(u.contentType, "application/jpg"_ba);
        QCOMPARE(u.fileName, Number + u".zip"_s);
        const QMap<QString, QByteArray> zip = ReadZipData(u.data);
        // The zip holds exactly the csv and one photo. The second trainee has a sign but no photo
        // file, so there is only one PIC/ entry.
        QCOMPARE(zip.keys(), (QStringList{Number + u".csv"_s, u"PIC/"_s + QFileInfo(f.photo).fileName()}));
        const QList<QByteArray> lines = zip.value(Number + u".csv"_s).split('\n');
        QCOMPARE(lines.size(), 4); // header, two signs, nothing after the last CR LF
        // The first data line is the first trainee's local sign, written with "03" in front and
        // "KB" after the flag.
        QVERIFY(lines.at(1).startsWith(QByteArray("03," + f.ids.at(0).toUtf8() + ",1130501,085500,0,KB,N,,")));
        QCOMPARE(f.bed.env.prompter.lastText(), u"上傳成功 "_s + Number);
    }

    void rollCallUploadSendsTheSheetPdf()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        QVERIFY(f.upload->RollCallUpload(f.workshop));
        QCOMPARE(f.bed.env.state.lastUploadKind, AuditUpload::RollCallKind);
        QCOMPARE(f.bed.agency->packageUploads().size(), 1);
        const FakeAgency::Upload& u = f.bed.agency->packageUploads().first();
        // The uploaded body must begin with the PDF signature and carry a .pdf name.
        QVERIFY(u.data.startsWith("%PDF"));
        QVERIFY(u.fileName.endsWith(u".pdf"_s));
        // The name sent matches the file the flow recorded in state.uploadFile.
        QCOMPARE(QFileInfo(f.bed.env.state.uploadFile).fileName(), u.fileName);
    }

    void rollCallWithoutAWorkshopSendsNothing()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        f.bed.env.state.uploadFile = f.photo; // an older file must not go out
        // verifyCertificate already made a request, so the log is cleared to leave only requests
        // made by the call under test.
        f.bed.agency->clearRequests();
        // An empty workshop makes RollCallUpload return false, show the no-workshop prompt and
        // send nothing at all.
        QVERIFY(!f.upload->RollCallUpload({}));
        QCOMPARE(f.bed.env.prompter.lastText(), u"尚未選定講習"_s);
        QVERIFY(f.bed.agency->requests().isEmpty());
    }

    void signRecordUploadWithoutTokenChecksAgain()
    {
        Flows f(fx.m_cert);
        // Without verifyCertificate no token has been checked, so the upload refuses and its first
        // prompt asks for the certificate.
        QVERIFY(!f.upload->SignRecordUpload(f.workshop));
        QCOMPARE(f.bed.env.prompter.texts().first(), u"請先 【驗自然人憑證】"_s);
        QCOMPARE(f.bed.opened.size(), 1); // the certificate page opened again
        QVERIFY(f.bed.agency->packageUploads().isEmpty());
    }

    void submissionWithHelpEditingAndNoTokenSendsTheWorkshopFolder()
    {
        Flows f(fx.m_cert);
        // With helpEditing set, Submission goes ahead without a checked token.
        f.bed.env.state.helpEditing = true;
        // Three TimeLog stamps are inserted out of time order; the stamp ending 085000 comes after
        // the later 090000.
        for (const QString& stamp : {u"240501080000"_s, u"240501090000"_s, u"240501085000"_s})
            QVERIFY(ExecSqlQuiet(u"insert into TimeLog (TimeStr, STATUS) values (?, 'x')"_s, f.bed.env.dm->Con1(), {stamp}));
        QVERIFY(f.upload->Submission(f.workshop));
        // Submission shows all seven captions in this order, one for each file it produces, then
        // the compressing and uploading steps.
        QCOMPARE(f.captions, (QStringList{u"產出簽到退紀錄"_s, u"產出課程明細紀錄"_s, u"產出各課程核可時數"_s,
                                          u"產出各學員核可時數"_s, u"時間戳記檢核"_s, u"資料壓縮中..."_s,
                                          u"資料上傳中..."_s}));
        QCOMPARE(f.bed.agency->packageUploads().size(), 1);
        const FakeAgency::Upload& u = f.bed.agency->packageUploads().first();
        // No token was requested, so the token field is sent empty.
        QCOMPARE(u.token, QString()); // the service decides on the empty token
        const QMap<QString, QByteArray> zip = ReadZipData(u.data);
        for (const QString& name : QStringList{Number + u".csv"_s, Number + u"_Course.csv"_s, Number + u"_HoursPerCourse.csv"_s,
                                    Number + u"_PermitHours.csv"_s, Number + u"_TimeErr.txt"_s,
                                    u"PIC/"_s + QFileInfo(f.photo).fileName()})
            QVERIFY2(zip.contains(name), qPrintable(name));
        // The time-check text is pinned byte for byte, CR LF line ends included. The 085000 stamp
        // appears once marked "(1)" and once without a mark.
        QCOMPARE(zip.value(Number + u"_TimeErr.txt"_s),
                 "240501080000\r\n240501080000\r\n240501090000\r\n240501085000(1)\r\n240501085000\r\n"_ba);
        // After a submission, the file recorded for the last kind is the submission zip in the
        // AuditFolders for Key.
        QCOMPARE(f.upload->UploadFileForLastKind(), AuditFolders(*f.bed.env.settings, Key).submissionZip());
        // The upload went through, yet the last prompt still reports that the certificate is not
        // verified.
        QCOMPARE(f.bed.env.prompter.lastText(), u"憑證未驗證"_s);
    }

    void downloadTwiceMergesOnce()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        // The photo name uses the third trainee, 090500 and "SC", matching the first downloaded
        // line, so the download should place it at that sign's photo path.
        const QString theirPhoto = QFileInfo(PhotoPath(f.bed.env, f.ids.at(2), u"1130501"_s, u"090500"_s, u"0"_s,
                                                       u"SC"_s)).fileName();
        // The package has two lines: a new sign for the third trainee, and a line at the first
        // trainee's local time that differs from the local sign in its "02" and "SC".
        QVERIFY(MakePackage(downloadFixture(f.bed), Number,
                            {otherPcLine(f.ids.at(2), u"090500"_s), otherPcLine(f.ids.at(0), u"085500"_s)},
                            {{theirPhoto, "their photo"}}));
        SignDownload download(*f.bed.env.ctx, *f.bed.client);
        // count is 2, one for each line read from the package.
        QCOMPARE(download.run(Number).count, 2);
        const QStringList rows = SignRows(*f.bed.env.dm);
        QCOMPARE(rows.size(), 4); // the DOOR "02" differs from the local signs: both are added
        QCOMPARE(f.bed.env.prompter.lastText(), u"總共 匯入筆數：2 筆\n"_s);
        // The packaged photo lands at the path PhotoPath gives for the third trainee's sign.
        QCOMPARE(ReadFile(PhotoPath(f.bed.env, f.ids.at(2), u"1130501"_s, u"090500"_s, u"0"_s, u"SC"_s)),
                 "their photo"_ba);

        // The prompter is cleared so the second run's prompts can be compared alone.
        f.bed.env.prompter.clear();
        // The second run still reports 2 while the rows stay the same, so count reflects the lines
        // read, not the rows newly added.
        QCOMPARE(download.run(Number).count, 2);
        QCOMPARE(SignRows(*f.bed.env.dm), rows);
        QCOMPARE(f.bed.env.prompter.texts(), QStringList{u"總共 匯入筆數：2 筆\n"_s});
    }

    void downloadWithAnEntryOutsideItsFolderIsRefused()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        // The package's photo entry names a path that climbs two folders up.
        QVERIFY(MakePackage(downloadFixture(f.bed), Number, {otherPcLine(f.ids.at(2), u"090500"_s)},
                            {{u"../../escaped.jpg"_s, "x"}}));
        const QStringList before = SignRows(*f.bed.env.dm);
        SignDownload download(*f.bed.env.ctx, *f.bed.client);
        // The whole package is refused. No rows are added, and not even the valid csv is
        // extracted, as the checks on the download, image and extraction folders show.
        QCOMPARE(download.run(Number).count, 0);
        QVERIFY(f.bed.env.prompter.lastText().startsWith(u"下載的檔案內容不安全，未匯入任何資料："_s));
        QCOMPARE(SignRows(*f.bed.env.dm), before);
        const AuditFolders folders(*f.bed.env.settings, Key);
        QVERIFY(!QFileInfo::exists(folders.downloadFolder() + u"/escaped.jpg"_s));
        QVERIFY(!QFileInfo::exists(folders.imageFolder() + u"/escaped.jpg"_s));
        QVERIFY(!QFileInfo::exists(folders.extractionFolder(Number) + u"/"_s + Number + u".csv"_s));
    }

    void unreadableDownloadImportsNoEarlierFile()
    {
        Flows f(fx.m_cert);
        f.verifyCertificate();
        const AuditFolders folders(*f.bed.env.settings, Key);
        // A csv from an earlier download is left in the extraction folder. It starts with the
        // UTF-8 byte order mark and holds a line the database does not have.
        QVERIFY(WriteFile(folders.extractionFolder(Number) + u"/"_s + Number + u".csv"_s,
                          "\xEF\xBB\xBFheader\r\n" + otherPcLine(f.ids.at(2), u"090500"_s).toUtf8() + "\r\n"));
        // The file to be downloaded is not a zip.
        QVERIFY(WriteFile(downloadFixture(f.bed), "this is no zip"));
        SignDownload download(*f.bed.env.ctx, *f.bed.client);
        QCOMPARE(download.run(Number).count, 0);
        // Exactly one prompt appears, the unzip failure message.
        QCOMPARE(f.bed.env.prompter.texts().size(), 1);
        QVERIFY(f.bed.env.prompter.lastText().startsWith(u"下載的刷卡紀錄無法解壓縮，未匯入任何資料"_s));
        // The earlier csv is removed rather than imported in place of the broken download.
        QVERIFY(!QFileInfo::exists(folders.extractionFolder(Number) + u"/"_s + Number + u".csv"_s));
    }

    void downloadWithoutAWorkshopAsksForOne()
    {
        Flows f(fx.m_cert);
        SignDownload download(*f.bed.env.ctx, *f.bed.client);
        // A number of only spaces counts as no workshop: nothing is imported, the no-workshop
        // prompt shows and no request is made.
        QVERIFY(!download.run(u"  "_s).imported);
        QCOMPARE(f.bed.env.prompter.texts(), QStringList{u"尚未選定講習"_s});
        QVERIFY(f.bed.agency->requests().isEmpty());
    }

    void workshopScreenButtonsRunTheFlows()
    {
        Flows f(fx.m_cert);
        TestEnv& env = f.bed.env;
        // The clock is set to the morning of the workshop's day before the screen is activated.
        // The test then requires the setup screen to have a current record.
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        Screens screens(*env.ctx);
        // Browser openings are recorded in bed.opened instead of being carried out.
        screens.agency->openBrowser = [&](const QUrl& url) {
            f.bed.opened.append(url);
            return true;
        };
        TFmSetup* setup = screens.fmSetup.get();
        setup->show();
        QApplication::setActiveWindow(setup);
        setup->FormActivate();
        QVERIFY(setup->currentRecord().has_value());
        QString error;
        // The token is requested through screens.agency, the client the screen's buttons use, not
        // through bed.client.
        QVERIFY(screens.agency->RequestCertificateToken(&error));
        f.bed.setTokenChecked(true);
        QVERIFY(MakePackage(downloadFixture(f.bed), Number, {otherPcLine(f.ids.at(2), u"090500"_s)}));

        // The upload's progress replaces the number label while it runs.
        QStringList progress;
        auto* numberLabel = setup->findChild<QLabel*>(u"lblCourseId"_s);
        // The original progress handler is kept and called first, so each recorded text is the
        // label after that update.
        const HttpProgress shown = screens.agency->uploadProgress;
        screens.agency->uploadProgress = [&](qint64 sent, qint64 total) {
            shown(sent, total);
            progress.append(numberLabel->text());
        };
        QTest::mouseClick(setup->findChild<QPushButton*>(u"btnUploadSigns"_s), Qt::LeftButton);
        QCOMPARE(f.bed.agency->packageUploads().size(), 1);
        QVERIFY(!progress.isEmpty());
        // The last progress text shows 100 percent. Afterwards the label returns to its own
        // caption and the exchange panel is hidden.
        QCOMPARE(progress.last(), u"資料上傳進度 100 ％"_s);
        QCOMPARE(numberLabel->text(), u"講習編號"_s);
        QVERIFY(!screens.exchangePanel->isVisible());

        QTest::mouseClick(setup->findChild<QPushButton*>(u"btnDownloadSigns"_s), Qt::LeftButton);
        // One line is imported, leaving three rows: the two local signs plus the third trainee's.
        QCOMPARE(env.prompter.lastText(), u"總共 匯入筆數：1 筆\n"_s);
        QCOMPARE(SignRows(*env.dm).size(), 3);
        QVERIFY(!screens.exchangePanel->isVisible());
    }
};

TOLVIN_TEST(TestAuditFlows)
#include "tst_auditflows.moc"
