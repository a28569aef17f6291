// The HTTP client against the agency stand-in on 127.0.0.1: verified certificates, time-outs,
// encodings, progress, downloads and cookies.

#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "webservice/HttpClient.h"

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"

#include <QFile>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test talks to the fake agency in the fixture fx, and init restarts that agency before every
// test function and every data row, so the request indices used below count only the current
// test's requests.
class TestHttpClient : public AgencyTestCase
{
    Q_OBJECT


    HttpOptions trusted() const
    {
        // Trusts the fixture's CA file and allows ten seconds, so requests to the fake agency pass
        // certificate checks; tests that expect a certificate or file failure build their own
        // HttpOptions instead.
        HttpOptions o;
        o.caFile = fx.caFile();
        o.timeoutMs = 10000;
        return o;
    }
    QUrl url(const QString& path) const
    {
        // The path is appended as given, so it must begin with a slash; the port is read from the
        // running agency each time.
        return QUrl(u"https://127.0.0.1:"_s + QString::number(fx.agency->port()) + path);
    }

private slots:
    void init() { fx.startAgency(); }

    void getsAFileWithHeaders()
    {
        fx.agency->addFile(u"/daror/TolvinVer.txt"_s, "1.0.0.2\r\n");
        HttpOptions o = trusted();
        // Headers from the options apply to every request of this client, while the second
        // argument of get adds headers to this one request; both must reach the server, as the
        // recorded request shows below.
        o.headers = {{"User-Agent", "TolvinTest"}};
        HttpClient client(o);
        const HttpReply r = client.get(url(u"/daror/TolvinVer.txt"_s), {{"Cache-Control", "no-store"}});
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.status, 200);
        // The body comes back byte for byte, trailing CRLF included, and a successful reply
        // carries an empty message.
        QCOMPARE(r.body, "1.0.0.2\r\n"_ba);
        QCOMPARE(r.message(), QString());
        const FakeAgency::Request& seen = fx.agency->requests().last();
        // Header lookup on the recorded request uses lower-case names.
        QCOMPARE(seen.header("user-agent"), "TolvinTest"_ba);
        QCOMPARE(seen.header("cache-control"), "no-store"_ba);
    }

    void unknownCertificateIsRefusedNamingTheHost_data()
    {
        // Two ways to lack the agency's CA: no caFile at all, or a caFile holding an unrelated
        // certificate; both must end in a Certificate failure.
        QTest::addColumn<bool>("otherCa");
        QTest::newRow("system CAs only") << false;
        QTest::newRow("another CA file") << true;
    }
    void unknownCertificateIsRefusedNamingTheHost()
    {
        QFETCH(bool, otherCa);
        HttpOptions o;
        if (otherCa) {
            FakeCertificate other;
            QString error;
            QVERIFY2(fx.makeOtherCertificate(&other, &error), qPrintable(error));
            o.caFile = other.certFile;
        }
        HttpClient client(o);
        const HttpReply r = client.get(url(u"/cco/api/getToken"_s));
        QCOMPARE(r.failure, HttpReply::Failure::Certificate);
        // Only the start is compared: the message names the host, ends that sentence with a
        // newline, and may carry further detail after it.
        QVERIFY(r.message().startsWith(u"網站 127.0.0.1 的憑證驗證失敗,連線已中止;請確認連線網址或信任憑證檔設定\n"_s));
        QVERIFY(fx.agency->requests().isEmpty()); // nothing reached the server
    }

    void unreadableCaFileFailsBeforeAnyRequest()
    {
        HttpOptions o;
        // A caFile that cannot be read is reported as a File failure whose message ends with the
        // path, before any connection is made.
        o.caFile = fx.folder() + u"/missing.pem"_s;
        HttpClient client(o);
        const HttpReply r = client.get(url(u"/cco/api/getToken"_s));
        QCOMPARE(r.failure, HttpReply::Failure::File);
        QCOMPARE(r.message(), u"無法讀取信任憑證檔 "_s + o.caFile);
        QVERIFY(fx.agency->requests().isEmpty());
    }

    void silentServerTimesOut()
    {
        // The silent server accepts connections but never answers, so a 300 ms limit must end the
        // request as a Timeout rather than a Connection failure.
        const quint16 port = fx.startSilentServer();
        HttpOptions o = trusted();
        o.timeoutMs = 300;
        HttpClient client(o);
        QElapsedTimer t;
        t.start();
        const HttpReply r = client.get(QUrl(u"https://127.0.0.1:"_s + QString::number(port) + u"/cco/api/getToken"_s));
        QVERIFY2(!fx.silentCut, AgencyFixture::SilentCutText);
        QCOMPARE(r.failure, HttpReply::Failure::Timeout);
        QCOMPARE(r.message(), u"連線逾時: 127.0.0.1 沒有回應,請確認網路連線是否正常"_s);
        // Five seconds is far above the 300 ms limit: a client that ignored timeoutMs would wait
        // much longer, while a slow machine still passes.
        QVERIFY(t.elapsed() < 5000);
    }

    void refusedConnectionIsAConnectionFailure()
    {
        const quint16 port = fx.startSilentServer();
        // The port was bound a moment ago and is now closed, so the connection is refused at once
        // and must be told apart from a time-out.
        fx.silent->close(); // nothing listens there any more
        HttpClient client(trusted());
        const HttpReply r = client.get(QUrl(u"https://127.0.0.1:"_s + QString::number(port) + u"/"_s));
        QCOMPARE(r.failure, HttpReply::Failure::Connection);
        QVERIFY(r.message().startsWith(u"無法連線至 127.0.0.1,請確認網路連線是否正常\n"_s));
    }

    void timeOutComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        // Missing, zero and non-numeric values all fall back to 30000 ms, so zero never means no
        // limit; "5" is read as seconds and becomes 5000 ms.
        QTest::newRow("missing") << QString() << 30000;
        QTest::newRow("5") << u"5"_s << 5000;
        QTest::newRow("zero keeps a limit") << u"0"_s << 30000;
        QTest::newRow("not a number") << u"abc"_s << 30000;
    }
    void timeOutComesFromTheSettings()
    {
        QFETCH(QString, value);
        QFETCH(int, ms);
        QTemporaryDir dir;
        Settings s(dir.filePath(u"Tolvin.ini"_s));
        if (!value.isNull())
            QVERIFY(s.write(Keys::NetTimeoutSeconds, value));
        // The CA path is written with surrounding blanks to show that HttpOptionsFromSettings
        // trims it.
        QVERIFY(s.write(Keys::TrustedCaFile, u" /x/ca.pem "_s));
        const HttpOptions o = HttpOptionsFromSettings(s);
        QCOMPARE(o.timeoutMs, ms);
        QCOMPARE(o.caFile, u"/x/ca.pem"_s);
    }

    void formBodyEncoding()
    {
        // Space becomes '+', while '+', '&', '=' and '/' are percent-encoded so they cannot split
        // pairs; non-ASCII is encoded as UTF-8 bytes, e.g. 名 becomes %E5%90%8D, and pairs keep
        // their given order, joined by '&'.
        QCOMPARE(HttpClient::formBody({{u"a b"_s, u"x y+z&=/"_s}, {u"名"_s, u"值"_s}}),
                 "a+b=x+y%2Bz%26%3D%2F&%E5%90%8D=%E5%80%BC"_ba);
    }

    void formPostArrives()
    {
        HttpClient client(trusted());
        fx.agency->setReply(u"/echo"_s, {200, "done", "text/plain"});
        const HttpReply r = client.postForm(url(u"/cco/echo"_s), {{u"data"_s, u"[{\"a\":\"b c\"}]"_s}});
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const FakeAgency::Request& seen = fx.agency->requests().last();
        QCOMPARE(seen.method, "POST"_ba);
        QCOMPARE(seen.header("content-type"), "application/x-www-form-urlencoded"_ba);
        // The JSON text is encoded the same way: '[' becomes %5B, '{' %7B, '"' %22, ':' %3A and
        // the inner space '+'.
        QCOMPARE(seen.body, "data=%5B%7B%22a%22%3A%22b+c%22%7D%5D"_ba);
    }

    void multipartUploadWithProgress()
    {
        const QString file = fx.folder() + u"/pack.zip"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 200000 bytes are large enough for the upload to report progress as it goes.
        const QByteArray content(200000, 'z');
        f.write(content);
        f.close();
        HttpClient client(trusted());
        QList<qint64> steps;
        qint64 total = 0;
        // Text parts carry their value in the second member; the file part leaves it empty and
        // gives the path, the upload name and the content type in the last three.
        const HttpReply r = client.postMultipart(
            url(u"/cco/sctstulist/api/clszip"_s),
            {{u"clssno"_s, "11300000001", {}, {}, {}},
             {u"token"_s, "tok", {}, {}, {}},
             {u"uploadzip"_s, {}, file, u"pack.zip"_s, "application/jpg"}},
            [&](qint64 done, qint64 all) {
                steps.append(done);
                total = all;
            });
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(fx.agency->packageUploads().size(), 1);
        const FakeAgency::Upload& up = fx.agency->packageUploads().first();
        // The agency records the clssno field as the upload's key.
        QCOMPARE(up.key, u"11300000001"_s);
        QCOMPARE(up.token, u"tok"_s);
        QCOMPARE(up.fileName, u"pack.zip"_s);
        QCOMPARE(up.contentType, "application/jpg"_ba);
        QCOMPARE(up.data, content);
        QVERIFY(!steps.isEmpty());
        // The total exceeds the file size because the text parts and the multipart boundaries are
        // sent too, and the last progress step must reach that total.
        QVERIFY(total > content.size());
        QCOMPARE(steps.last(), total);
    }

    void downloadReplacesTheFileOnlyWhenComplete()
    {
        const QByteArray content(300000, 'q');
        fx.agency->addFile(u"/daror/Tolvin.zip"_s, content, "application/zip");
        const QString target = fx.folder() + u"/Tolvin.zip"_s;
        // Starting with no target file shows that a complete download creates it.
        QFile::remove(target);
        HttpClient client(trusted());
        qint64 last = 0;
        HttpReply r = client.download(url(u"/daror/Tolvin.zip"_s), target, {}, [&](qint64 done, qint64) { last = done; });
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // The last progress call must report the whole body, 300000 bytes.
        QCOMPARE(last, qint64(content.size()));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        f.close();

        // A 404 must not touch the file already at the target, so a failed download leaves the
        // earlier complete one in place.
        r = client.download(url(u"/daror/missing.zip"_s), target);
        QCOMPARE(r.failure, HttpReply::Failure::Status);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.message(), u"網站 127.0.0.1 回應錯誤 404"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content); // the good file stays
    }

    void cookiesAreKeptWithinTheRun()
    {
        // The options hold only a pointer to the jar, so the list must outlive every client built
        // from them.
        QList<QNetworkCookie> jar;
        HttpOptions o = trusted();
        o.cookies = &jar;
        {
            HttpClient first(o);
            QVERIFY(first.get(url(u"/cco/api/getToken"_s)).ok());
            QVERIFY(first.get(url(u"/cco/api/getToken"_s)).ok());
            // The second request, index 1, must send back the session cookie that the agency set
            // on the first.
            QVERIFY(fx.agency->requests().at(1).header("cookie").startsWith("AGENCYSESSION="));
        }
        // After the first client is gone the jar holds exactly one cookie, so the client writes
        // its cookies into the list.
        QCOMPARE(jar.size(), 1);
        HttpClient second(o);
        QVERIFY(second.get(url(u"/cco/api/getToken"_s)).ok());
        // A new client built from the same options sends the same cookie, so the session carries
        // over between clients.
        QCOMPARE(fx.agency->requests().at(2).header("cookie"), fx.agency->requests().at(1).header("cookie"));
    }
};

TOLVIN_TEST(TestHttpClient)
#include "tst_httpclient.moc"
