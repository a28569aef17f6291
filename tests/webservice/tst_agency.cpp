// The agency client against the stand-in: certificate check and guard, the list request, the
// package upload's replies and the headers every request carries.

#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/AgencyTestBed.h"
#include "webservice/AgencyClient.h"
#include "webservice/CertificateGuard.h"
#include "webservice/WorkshopImport.h"

#include "Fun/SettingKeys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The guard's message when no token exists at all.
const QString VerifyFirst = u"請先 【驗自然人憑證】"_s;
// The guard's message when a token exists but the agency does not report it as checked.
const QString VerifyAgain = u"憑證沒驗過或已逾時 請再 【驗自然人憑證】"_s;
const QString NoWorkshop = u"尚未選定講習"_s;
} // namespace

// Each test builds its own AgencyTestBed, so every test gets a fresh env and a fresh fake agency,
// while the certificate made once in fx is shared by the whole class.
class TestAgency : public AgencyTestCase
{
    Q_OBJECT


private slots:

    void everyRequestCarriesAcceptAndUserAgent()
    {
        AgencyTestBed bed(fx.m_cert);
        QString token, error;
        // A service token request is the simplest call that reaches the agency, so its recorded
        // request shows the headers every request carries.
        QVERIFY2(bed.client->FetchServiceToken(&token, &error), qPrintable(error));
        QVERIFY(token.startsWith(u"svc-"_s));
        const FakeAgency::Request& r = bed.agency->requests().last();
        QCOMPARE(r.path, u"/cco/api/getToken"_s);
        // The accept and user-agent values are compared byte for byte; any change to the client's
        // fixed header text fails here.
        QCOMPARE(r.header("accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"_ba);
        QCOMPARE(r.header("user-agent"),
                 "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                 "Chrome/93.0.4577.63 Safari/537.36"_ba);
    }

    void certificateCheckOpensThePageAndItsButtonVerifies()
    {
        AgencyTestBed bed(fx.m_cert);
        // The commission number must travel as the untcod query of the first request.
        bed.env.settings->write(Keys::CommissionNo, u"Y123"_s);
        CertificateGuard guard(*bed.env.ctx, *bed.client);
        // A passing check stores a new token in the state and opens the verification page in the
        // browser hook.
        QVERIFY(guard.check());
        const QString token = bed.env.state.certificateToken;
        QVERIFY(!token.isEmpty());
        QCOMPARE(bed.agency->requests().first().query, u"untcod=Y123"_s);
        QCOMPARE(bed.opened.size(), 1);
        // The page address is the agency's base address, the checkPki path and the token just
        // stored.
        QCOMPARE(bed.opened.first().toString(),
                 bed.agency->baseUrl() + u"/sctstulist/checkPki?token="_s + token);

        QString error;
        // Right after the check the agency still reports the token as unchecked.
        QCOMPARE(bed.client->IsCertificateVerified(&error), std::optional<bool>(false));

        // The page's button, as the browser would press it.
        HttpOptions o;
        o.caFile = fx.caFile();
        HttpClient browser(o);
        const HttpReply page = browser.get(bed.opened.first());
        QVERIFY(page.text().contains(u"完成憑證驗證"_s));
        QVERIFY(browser.postForm(QUrl(bed.agency->baseUrl() + u"/sctstulist/checkPki/confirm"_s), {{u"token"_s, token}}).ok());
        QCOMPARE(bed.client->IsCertificateVerified(&error), std::optional<bool>(true));
    }

    void noBrowserShowsTheAddress()
    {
        AgencyTestBed bed(fx.m_cert);
        bed.browserWorks = false;
        CertificateGuard guard(*bed.env.ctx, *bed.client);
        // The check fails when the browser cannot be started, yet the token is still stored.
        QVERIFY(!guard.check());
        const QString token = bed.env.state.certificateToken;
        QVERIFY(!token.isEmpty());
        // Exactly one message is shown, carrying the same page address the browser would have
        // opened.
        QCOMPARE(bed.env.prompter.texts(),
                 QStringList{u"無法開啟瀏覽器,請以瀏覽器開啟下列網址完成憑證驗證:\n"_s + bed.agency->baseUrl() +
                             u"/sctstulist/checkPki?token="_s + token});
    }

    void emptyTokenMakesNoStatusRequest()
    {
        AgencyTestBed bed(fx.m_cert);
        QString error;
        QCOMPARE(bed.client->IsCertificateVerified(&error), std::optional<bool>(false));
        // With the empty token of a fresh env, the answer false comes without any request to the
        // agency.
        QVERIFY(bed.agency->requests().isEmpty());
    }

    void statusReplyWithoutATruthValueIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Each row lacks a JSON true or false under "checked": the member is missing, a string, a
        // number, or the body is not JSON.
        QTest::newRow("missing") << "{\"state\":true}"_ba;
        QTest::newRow("text") << "{\"checked\":\"true\"}"_ba;
        QTest::newRow("number") << "{\"checked\":1}"_ba;
        QTest::newRow("not JSON") << "<html>"_ba;
    }
    void statusReplyWithoutATruthValueIsAFailure()
    {
        QFETCH(QByteArray, reply);
        AgencyTestBed bed(fx.m_cert);
        bed.env.state.certificateToken = u"T1"_s;
        bed.agency->setReply(u"/sctstulist/getPkiStat/T1"_s, {200, reply, "application/json"});
        QString error;
        // An unreadable status is neither true nor false: nullopt with a reason in error.
        QCOMPARE(bed.client->IsCertificateVerified(&error), std::nullopt);
        QVERIFY(!error.isEmpty());

        // The guard reports it and stops.
        CertificateGuard guard(*bed.env.ctx, *bed.client);
        // The guard shows that same reason as its only message, fails, and keeps the token
        // unchanged.
        QVERIFY(!guard.pass(CertificateGuard::Operation::ImportWorkshops));
        QCOMPARE(bed.env.prompter.texts(), QStringList{error});
        QCOMPARE(bed.env.state.certificateToken, u"T1"_s);
    }

    void guardTable_data()
    {
        using Op = CertificateGuard::Operation;
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<bool>("helpEditing");
        // The token column drives the setup below: empty asks for no token, "no" and "yes" ask for
        // one and mark it unchecked or checked at the agency.
        QTest::addColumn<QString>("token"); // "" none, "no" not checked, "yes" checked
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("checksAgain");
        QTest::addColumn<bool>("tokenKept");

        // The text a failed new check shows when the agency answers 500 to the token request.
        const QString fail500 = u"網站 127.0.0.1 回應錯誤 500"_s;
        QTest::newRow("import, no token") << int(Op::ImportWorkshops) << QString() << false << "" << false
                                          << QStringList{VerifyFirst} << true << true;
        // Import forgets an unchecked token, while the upload, submission and download rows below
        // keep it; each unchecked row that checks again shows both VerifyAgain and the 500 text.
        QTest::newRow("import, not checked: token forgotten")
            << int(Op::ImportWorkshops) << QString() << false << "no" << false << QStringList{VerifyAgain, fail500}
            << true << false;
        QTest::newRow("import, checked") << int(Op::ImportWorkshops) << QString() << false << "yes" << true
                                         << QStringList{} << false << true;
        // A course id of spaces counts as no workshop, and the workshop test comes before any
        // token test.
        QTest::newRow("upload signs, no workshop") << int(Op::UploadSigns) << u"  "_s << false << "yes" << false
                                                   << QStringList{NoWorkshop} << false << true;
        QTest::newRow("upload signs, no token") << int(Op::UploadSigns) << u"113A"_s << false << "" << false
                                                << QStringList{VerifyFirst} << true << true;
        QTest::newRow("upload signs, not checked: token kept")
            << int(Op::UploadSigns) << u"113A"_s << false << "no" << false << QStringList{VerifyAgain, fail500} << true
            << true;
        QTest::newRow("upload signs, checked") << int(Op::UploadSigns) << u"113A"_s << false << "yes" << true
                                               << QStringList{} << false << true;
        // Help editing does not excuse a missing workshop: this row still fails with NoWorkshop.
        QTest::newRow("submission, no workshop") << int(Op::Submission) << QString() << true << "" << false
                                                 << QStringList{NoWorkshop} << false << true;
        QTest::newRow("submission, no token") << int(Op::Submission) << u"113A"_s << false << "" << false
                                              << QStringList{VerifyFirst} << true << true;
        // With help editing, a submission passes without a token or with an unchecked one, and no
        // new check is made.
        QTest::newRow("submission, no token, help editing") << int(Op::Submission) << u"113A"_s << true << "" << true
                                                            << QStringList{} << false << true;
        QTest::newRow("submission, not checked") << int(Op::Submission) << u"113A"_s << false << "no" << false
                                                 << QStringList{VerifyAgain, fail500} << true << true;
        QTest::newRow("submission, not checked, help editing")
            << int(Op::Submission) << u"113A"_s << true << "no" << true << QStringList{} << false << true;
        // Roll call shows the message but never starts a new check, so no 500 text follows
        // VerifyAgain.
        QTest::newRow("roll call, no token: no check") << int(Op::UploadRollCall) << QString() << false << "" << false
                                                       << QStringList{VerifyFirst} << false << true;
        QTest::newRow("roll call, not checked: no check")
            << int(Op::UploadRollCall) << QString() << false << "no" << false << QStringList{VerifyAgain} << false
            << true;
        QTest::newRow("roll call, checked") << int(Op::UploadRollCall) << QString() << false << "yes" << true
                                            << QStringList{} << false << true;
        QTest::newRow("download, no workshop") << int(Op::DownloadSigns) << QString() << false << "" << false
                                               << QStringList{NoWorkshop} << false << true;
        QTest::newRow("download, no token") << int(Op::DownloadSigns) << u"113A"_s << false << "" << false
                                            << QStringList{VerifyFirst} << true << true;
        QTest::newRow("download, not checked: token kept")
            << int(Op::DownloadSigns) << u"113A"_s << false << "no" << false << QStringList{VerifyAgain, fail500}
            << true << true;
    }
    void guardTable()
    {
        QFETCH(int, op);
        QFETCH(QString, courseId);
        QFETCH(bool, helpEditing);
        QFETCH(QString, token);
        QFETCH(bool, passes);
        QFETCH(QStringList, messages);
        QFETCH(bool, checksAgain);
        QFETCH(bool, tokenKept);

        AgencyTestBed bed(fx.m_cert);
        bed.env.state.helpEditing = helpEditing;
        // A real token from the agency, so the guard's status request reaches a known token.
        if (!token.isEmpty()) {
            // A token the stand-in handed out, checked or not.
            QVERIFY(bed.client->RequestCertificateToken(nullptr));
            bed.setTokenChecked(token == u"yes"_s);
            bed.opened.clear();
            // The setup's own requests and opened page are cleared, so the checks below see only
            // what the guard did.
            bed.agency->clearRequests();
        }
        // Kept to show whether the guard left the token alone or emptied it.
        const QString before = bed.env.state.certificateToken;
        // A new check after "not checked" fails here, so what the guard did to the old token shows.
        if (token == u"no"_s)
            bed.agency->setReply(u"/sctstulist/api/getCheckToken"_s, {500, "down", "text/plain"});

        CertificateGuard guard(*bed.env.ctx, *bed.client);
        // The operation arrives as an int from the data table and is cast back here.
        QCOMPARE(guard.pass(CertificateGuard::Operation(op), courseId), passes);
        QCOMPARE(bed.env.prompter.texts(), messages);
        // A new check shows as a request for a new certificate token, whether or not that request
        // succeeded.
        const bool checked = bed.agency->requestPaths().contains(u"/sctstulist/api/getCheckToken"_s);
        QCOMPARE(checked, checksAgain);
        if (token.isEmpty()) {
            // A successful new check opens the page.
            QCOMPARE(bed.opened.size(), checksAgain ? 1 : 0);
            // No status request is ever made without a token.
            QVERIFY(!bed.agency->requestPaths().join(u' ').contains(u"getPkiStat"_s));
        } else {
            // tokenKept false expects the guard to have emptied the token.
            QCOMPARE(bed.env.state.certificateToken, tokenKept ? before : QString());
        }
    }

    void workshopListRows()
    {
        AgencyTestBed bed(fx.m_cert);
        // Today is fixed so the age of each row's end date is known.
        bed.env.clock.set(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        // Dates are seven digits whose first three plus 1911 give the year: 1130501 becomes
        // 2024/05/01. The second workshop ended 2023/04/06, 400 days before today.
        bed.agency->setWorkshops(QJsonArray{
            QJsonObject{{u"clssno"_s, u"11300000001"_s}, {u"clsnam"_s, u"11300000001職場安全"_s},
                        {u"clssdt"_s, u"1130501"_s}, {u"clsedt"_s, u"1130503"_s}, {u"hours"_s, u"18"_s}},
            // Ended 400 days before today.
            QJsonObject{{u"clssno"_s, u"11200000009"_s}, {u"clsnam"_s, u"舊講習"_s}, {u"clssdt"_s, u"1120401"_s},
                        {u"clsedt"_s, u"1120406"_s}, {u"hours"_s, u"6"_s}},
            // The number inside the name stays.
            QJsonObject{{u"clssno"_s, u"11300000002"_s}, {u"clsnam"_s, u"第11300000002班"_s},
                        {u"clssdt"_s, u"1130601"_s}, {u"clsedt"_s, u"1130601"_s}, {u"hours"_s, 3}}});
        WorkshopImport import(*bed.env.ctx, *bed.client);
        QList<WorkshopListRow> rows;
        QVERIFY(import.List(&rows));
        // Exactly one request, to the list path ending in X001; this test writes no commission
        // number.
        QCOMPARE(bed.agency->requestPaths(), QStringList{u"/sctcls/api/list2/X001"_s});
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].filled);
        QCOMPARE(rows[0].clssno, u"11300000001"_s);
        // The leading workshop number is cut from the name; the third row shows a number inside
        // the name stays.
        QCOMPARE(rows[0].name, u"職場安全"_s);
        QCOMPARE(rows[0].start, u"2024/05/01"_s);
        QCOMPARE(rows[0].end, u"2024/05/03"_s);
        QCOMPARE(rows[0].hours, u"18"_s);
        // Each row keeps the raw reply text.
        QVERIFY(rows[0].replyText.startsWith("{\"status\""));
        // A row ended too long ago stays in the list, unfilled and with no workshop number.
        QVERIFY(!rows[1].filled);
        QCOMPARE(rows[1].clssno, QString());
        QCOMPARE(rows[2].name, u"第11300000002班"_s);
        // A numeric hours value comes out as text.
        QCOMPARE(rows[2].hours, u"3"_s);
        QVERIFY(bed.env.prompter.texts().isEmpty());
    }

    // The cut-off is 365 days: 2023/05/12 is 364 days before 2024/05/10 (filled) and 365 days
    // before 2024/05/11 (not filled).
    void rowOf364DaysAgoStillShows()
    {
        const QJsonObject w{{u"clssno"_s, u"A"_s}, {u"clsedt"_s, u"1120512"_s}};
        QVERIFY(WorkshopImport::RowFor(w, QDate(2024, 5, 10)).filled);  // 364 days
        QVERIFY(!WorkshopImport::RowFor(w, QDate(2024, 5, 11)).filled); // 365 days
    }

    void listFailureShowsTheNetworkMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << "oops"_ba;
        QTest::newRow("not JSON") << 200 << "<html></html>"_ba;
        // A valid JSON object is still a failure when its second member is not an array, whatever
        // the first member holds.
        QTest::newRow("second member no array") << 200 << "{\"data\":[],\"status\":\"x\"}"_ba;
    }
    void listFailureShowsTheNetworkMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setReply(u"/sctcls/api/list2/X001"_s, {status, body, "application/json"});
        WorkshopImport import(*bed.env.ctx, *bed.client);
        QList<WorkshopListRow> rows;
        QVERIFY(!import.List(&rows));
        // Every failure shows one network message, with its own title and the Error kind.
        QCOMPARE(bed.env.prompter.shown().size(), 1);
        const auto& shown = bed.env.prompter.shown().first();
        QCOMPARE(shown.text, u"無法連結至網站,請確認網路連線是否正常"_s);
        QCOMPARE(shown.title, u"網路連線錯誤"_s);
        QCOMPARE(shown.kind, Prompter::Kind::Error);
    }

    void listTimeOutShowsTheNetworkMessage()
    {
        AgencyTestBed bed(fx.m_cert);
        // A one-second time-out against a server that accepts and never answers, not even the TLS
        // handshake.
        bed.env.settings->write(Keys::NetTimeoutSeconds, u"1"_s);
        bed.env.settings->write(Keys::ServiceUrl, u"https://127.0.0.1:"_s + QString::number(fx.startSilentServer()) + u"/cco"_s);
        WorkshopImport import(*bed.env.ctx, *bed.client);
        QList<WorkshopListRow> rows;
        QVERIFY(!import.List(&rows));
        // silentCut still false proves the client's own time-out ended the request before the
        // fixture's 8-second cut.
        QVERIFY2(!fx.silentCut, AgencyFixture::SilentCutText);
        QCOMPARE(bed.env.prompter.texts(), QStringList{u"無法連結至網站,請確認網路連線是否正常"_s});
    }

    void jsonMemberOrder()
    {
        // Only top-level member names count, in text order: the nested object, the escaped quote
        // in a\"b (read as a"b) and the braces, comma and colon inside the string "}{,:" do not
        // split or add names.
        QCOMPARE(JsonMemberOrder(" {\"z\":1, \"a\\\"b\":{\"x\":[{\"y\":2}]}, \"m\" : \"}{,:\" ,\"b\":[]} "),
                 (QStringList{u"z"_s, u"a\"b"_s, u"m"_s, u"b"_s}));
        // A top-level array has no members, so the list is empty.
        QCOMPARE(JsonMemberOrder("[1,2]"), QStringList());
    }

    void packageUploadReplies_data()
    {
        using O = AgencyClient::PackageResult::Outcome;
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("goesOn");
        // The reply text is trimmed of spaces and CR LF before it is shown; text and empty-body
        // replies let the caller go on.
        QTest::newRow("text") << 200 << "  上傳成功 \r\n"_ba << int(O::Text) << QStringList{u"上傳成功"_s} << true;
        QTest::newRow("empty body") << 200 << ""_ba << int(O::EmptyBody) << QStringList{u"上傳資料時發生錯誤!!"_s}
                                    << true;
        // 404 and 500 each have their own fixed message and stop the caller.
        QTest::newRow("404") << 404 << "nope"_ba << int(O::NotFound) << QStringList{u"發生錯誤 : "_s} << false;
        QTest::newRow("500") << 500 << "boom"_ba << int(O::ServerError) << QStringList{u"發生錯誤:"_s} << false;
        // Any other status names the host and the code in its message.
        QTest::newRow("403 is said") << 403 << "no"_ba << int(O::OtherStatus)
                                     << QStringList{u"網站 127.0.0.1 回應錯誤 403,資料未上傳;請確認憑證驗證與連線網址後再試"_s}
                                     << false;
    }
    void packageUploadReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QStringList, shown);
        QFETCH(bool, goesOn);
        AgencyTestBed bed(fx.m_cert);
        // A token set directly is sent with the upload; the agency never checks it in this test.
        bed.env.state.certificateToken = u"PKI"_s;
        const QString zip = bed.env.root() + u"/11300000001.zip"_s;
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 50000 bytes give several progress calls, and the last one must reach 100 %.
        f.write(QByteArray(50000, 'x'));
        f.close();
        bed.agency->setReply(u"/sctstulist/api/clszip"_s, {status, body, "text/plain"});
        QStringList progress;
        // The hook turns each progress call into its text, so the test sees what a screen would
        // show.
        bed.client->uploadProgress = [&](qint64 sent, qint64 total) {
            progress.append(AgencyClient::UploadProgressText(sent, total));
        };
        const AgencyClient::PackageResult r = bed.client->UploadPackage(u"11300000001"_s, zip);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(AgencyClient::ReportPackageUpload(bed.env.prompter, r), goesOn);
        QCOMPARE(bed.env.prompter.texts(), shown);
        QCOMPARE(progress.last(), u"資料上傳進度 100 ％"_s);
        const FakeAgency::Request& req = bed.agency->requests().last();
        // The upload is always sent as multipart form data, whatever the status of the reply.
        QVERIFY(req.header("content-type").startsWith("multipart/form-data; boundary="));
    }

    void packageUploadSendsItsParts()
    {
        AgencyTestBed bed(fx.m_cert);
        bed.env.state.certificateToken = u"PKI-9"_s;
        const QString zip = bed.env.root() + u"/p.zip"_s;
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 data");
        f.close();
        const AgencyClient::PackageResult r = bed.client->UploadPackage(u"11300000001"_s, zip);
        QCOMPARE(int(r.outcome), int(AgencyClient::PackageResult::Outcome::Text));
        // An unverified-token answer is still plain text, so the outcome is Text; the client does
        // not judge its content.
        QCOMPARE(r.text, u"憑證未驗證"_s); // the stand-in's answer for an unknown token
        // The upload recorded by the agency shows each part: the key field, the token, the file
        // name without its folder, the file part's content type and the exact bytes.
        const FakeAgency::Upload& up = bed.agency->packageUploads().first();
        QCOMPARE(up.key, u"11300000001"_s);
        QCOMPARE(up.token, u"PKI-9"_s);
        QCOMPARE(up.fileName, u"p.zip"_s);
        QCOMPARE(up.contentType, "application/jpg"_ba);
        QCOMPARE(up.data, "PK\x03\x04 data"_ba);
    }

    void uploadProgressText_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << qint64(200) << u"資料上傳進度 0 ％"_s;
        // 1 of 200 is 0.5 % and 2 of 300 about 0.67 %; both show 1, and only 0 sent gives 0.
        QTest::newRow("rounds up") << qint64(1) << qint64(200) << u"資料上傳進度 1 ％"_s;
        QTest::newRow("rounds down") << qint64(2) << qint64(300) << u"資料上傳進度 1 ％"_s;
        QTest::newRow("end") << qint64(300) << qint64(300) << u"資料上傳進度 100 ％"_s;
    }
    void uploadProgressText()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(AgencyClient::UploadProgressText(sent, total), text);
    }

    void signPackageDownload()
    {
        AgencyTestBed bed(fx.m_cert);
        // The agency serves downloads from "downloads" under its own folder, which the test bed
        // put at root + "/agency".
        QDir().mkpath(bed.env.root() + u"/agency/downloads"_s);
        QFile f(bed.env.root() + u"/agency/downloads/11300000001.zip"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PKzip");
        f.close();
        const QString zip = bed.env.root() + u"/got.zip"_s;
        QString error;
        QVERIFY2(bed.client->DownloadSignPackage(u"11300000001"_s, zip, &error), qPrintable(error));
        QFile got(zip);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), "PKzip"_ba);
        got.close();
        // An unknown workshop number gets a 404 from the agency, given word for word in error.
        QVERIFY(!bed.client->DownloadSignPackage(u"11300000009"_s, zip, &error));
        QCOMPARE(error, u"網站 127.0.0.1 回應錯誤 404"_s);
        QVERIFY(got.open(QIODevice::ReadOnly));
        // The failed download leaves the earlier file at the target path untouched.
        QCOMPARE(got.readAll(), "PKzip"_ba); // a failed download replaces nothing
    }
};

// Adds TestAgency to the shared registry; the moc include follows because the class is declared in
// this .cpp file.
TOLVIN_TEST(TestAgency)
#include "tst_agency.moc"
