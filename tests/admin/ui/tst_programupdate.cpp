/*
 * Checks the program update against a FakeAgency HTTPS server started on a free local port with a
 * certificate made for the run. Site ties one TestEnv to that server: it writes the trusted CA
 * file and the update address into the settings, builds the HttpClient and the ProgramUpdate from
 * them, and records messages, percentages and hand-overs through the update's callbacks. Packages
 * are zips whose first entry is an UpdateManifest list, signed with a key pair made once in
 * initTestCase whose public half the update trusts. Cases cover the version check, HTTP and
 * content failures, download and install, refused packages, the update screen opened from the
 * system menu and a full run of the built updater.
 */
#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdateManifest.h"
#include "admin/UpdateSignature.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TfmUpdate.h"
#include "app/DemoUpdate.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tools/fake-agency/FakeAgency.h"
#include "tools/fake-agency/FakeCertificate.h"
#include "webservice/HttpClient.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The update address ends in /daror, so these are the version text, the package and its signature
// the update requests below it.
const QString kVersionPath = u"/daror/TolvinVer.txt"_s;
const QString kPackagePath = u"/daror/TolvinUpdate.zip"_s;
const QString kSignaturePath = u"/daror/TolvinUpdate.zip.sig"_s;

using Entries = QList<QPair<QString, QByteArray>>;

// Builds the package bytes by writing a real zip into a temporary folder and reading it back; an
// empty array if either step fails, and the folder is removed on return.
QByteArray zipOf(const Entries& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.zip"_s);
    if (!WriteZipFile(path, entries))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two megabytes that do not compress, so the download comes in many pieces.
QByteArray noise()
{
    // 2 * 1024 * 1024 = 2097152 bytes, left uninitialized because fillRange then writes all of
    // them as 524288 32-bit words.
    QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator gen(14);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// The list a package carries.
QPair<QString, QByteArray> listOf(const QStringList& files, const QString& version = u"1.0.0.2"_s)
{
    UpdateManifest m;
    m.version = version;
    m.files = files;
    return {UpdateManifest::FileName, m.text()};
}

// A package as the update server hands it out: the updater and a file for the program folder,
// with their list.
Entries goodEntries()
{
    // The list comes first; screen() replaces entries[0] to give the list another version.
    return {listOf({ProgramUpdate::UpdaterName(), u"data.bin"_s}),
            {ProgramUpdate::UpdaterName(), QByteArray("#!/bin/sh\n")},
            {u"data.bin"_s, noise()}};
}

QByteArray signatureText(const QByteArray& privatePem, const QByteArray& package)
{
    QByteArray signature;
    QString error;
    // A signing failure leaves no case meaningful, so the whole run stops.
    if (!UpdateSignature::Sign(privatePem, package, &signature, &error))
        qFatal("signing: %s", qPrintable(error));
    return UpdateSignature::SignatureFileText(signature);
}

} // namespace

class TestProgramUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certDir;
    // Made in initTestCase inside m_certDir; each Site writes its certificate file as the trusted
    // CA.
    FakeCertificate m_cert;
    // The publisher's key pair, made for this run; the program under test trusts its public half.
    QByteArray m_privateKey;
    QByteArray m_publicKey;
    // The other private key signs the package in the "signed with another key" row, which the test
    // expects to be refused.
    QByteArray m_otherPrivateKey;
    QByteArray m_otherPublicKey;

    // A test environment whose update address points at a fresh stand-in.
    struct Site {
        TestEnv env;
        FakeAgency agency;
        QStringList lines;
        QList<int> percents;
        QStringList handedOver;
        HttpClient http;
        ProgramUpdate update;

        // Members are built in declaration order: env and agency exist before options() runs in
        // http's initializer, and options() writes the update address that update's initializer
        // then reads, so http and update must stay declared after them.
        Site(const TestProgramUpdate& test, const QString& running)
            : http(options(env, test.m_cert, agency)),
              update(http, env.prompter,
                     {env.paths->programFolder(), env.dataFolder(), env.settings->read(Keys::UpdateUrl), running})
        {
            // pauseMs 0 removes the pauses from the flow under test.
            update.trustedKey = test.m_publicKey;
            update.pauseMs = 0;
            // The callbacks keep `this`, so a Site is used where it was built and never copied.
            update.onMessage = [this](const QString& t) { lines.append(t); };
            update.onPercent = [this](int p) { percents.append(p); };
            update.onHandOver = [this](const QString& u) { handedOver.append(u); };
        }

        static HttpOptions options(TestEnv& env, const FakeCertificate& cert, FakeAgency& agency)
        {
            QString error;
            if (!agency.start(cert.certFile, cert.keyFile, 0, &error))
                qFatal("stand-in: %s", qPrintable(error));
            env.settings->write(Keys::TrustedCaFile, cert.certFile);
            env.settings->write(Keys::UpdateUrl, u"https://127.0.0.1:"_s + QString::number(agency.port()) + u"/daror"_s);
            // The options are read from the settings just written, so the client trusts the fake
            // certificate.
            return ProgramUpdate::HttpOptionsFor(*env.settings);
        }

        // Serves the package of `entries` and its signature made with `privatePem`.
        void serve(const Entries& entries, const QByteArray& privatePem)
        {
            // The signature is made over exactly the bytes served as the package.
            const QByteArray package = zipOf(entries);
            agency.addFile(kPackagePath, package, "application/zip");
            agency.addFile(kSignaturePath, signatureText(privatePem, package));
        }

        QString programFile(const QString& name) const { return QDir(env.paths->programFolder()).filePath(name); }
        // Unpacked files land in the data folder's UnZip subfolder.
        QString unpacked(const QString& name) const { return env.dataFolder() + u"/UnZip/"_s + name; }
    };

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(FakeCertificate::make(m_certDir.path(), &m_cert, &error), qPrintable(error));
        // Two independent pairs: the publisher's, and one whose signatures must be refused.
        QVERIFY2(UpdateSignature::MakeKeyPair(&m_privateKey, &m_publicKey, &error), qPrintable(error));
        QVERIFY2(UpdateSignature::MakeKeyPair(&m_otherPrivateKey, &m_otherPublicKey, &error), qPrintable(error));
    }

    void checkVersion_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("line");
        QTest::newRow("equal") << u"1.0.0.1"_s << QByteArray("1.0.0.1") << false << u"已經是最新版本"_s;
        QTest::newRow("server older") << u"1.0.10.0"_s << QByteArray("1.0.9.0") << false << u"已經是最新版本"_s;
        QTest::newRow("server newer by part numbers") << u"1.0.9.0"_s << QByteArray("1.0.10.0\r\n") << true
                                                      << u"最新版本:1.0.10.0"_s;
        QTest::newRow("server newer") << u"1.0.0.1"_s << QByteArray(" 1.0.1.0 ") << true << u"最新版本:1.0.1.0"_s;
    }

    void checkVersion()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, served);
        QFETCH(bool, newer);
        QFETCH(QString, line);
        Site site(*this, running);
        site.agency.addFile(kVersionPath, served);
        const auto result = site.update.checkVersion();
        QCOMPARE(result, newer ? ProgramUpdate::Check::Newer : ProgramUpdate::Check::UpToDate);
        // Every row gives exactly the progress line and the result line, with no prompt.
        QCOMPARE(site.lines, (QStringList{u"版本偵測中..."_s, line}));
        QVERIFY(site.env.prompter.shown().isEmpty());
        // The check fetches only the version file, and only once.
        QCOMPARE(site.agency.requests().size(), 1);
        const FakeAgency::Request& r = site.agency.requests().first();
        QCOMPARE(r.path, kVersionPath);
        // Caching is refused and the user agent starts with Mozilla.
        QCOMPARE(r.header("cache-control"), QByteArray("no-store"));
        QVERIFY(r.header("user-agent").startsWith("Mozilla"));
    }

    void errorStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("no such file");
        QTest::newRow("server error") << 500 << QByteArray("<h1>boom</h1>");
        QTest::newRow("unavailable") << 503 << QByteArray("maintenance");
    }

    // The status, the client's error text and the reply's body, then "網路連結失敗".
    void errorStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Site site(*this, u"1.0.0.1"_s);
        // The version path answers with the row's status and an HTML body.
        site.agency.setFileReply(kVersionPath, {status, body, "text/html"});
        QCOMPARE(site.update.checkVersion(), ProgramUpdate::Check::Failed);
        const QStringList texts = site.env.prompter.texts();
        // The prompter gets three texts in order: the status number, the client's error text
        // (checked only as non-empty), then the body as UTF-8.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QString::number(status));
        QVERIFY(!texts.at(1).isEmpty());
        QCOMPARE(texts.at(2), QString::fromUtf8(body));
        QCOMPARE(site.lines.last(), u"網路連結失敗"_s);
    }

    void notAVersion()
    {
        Site site(*this, u"1.0.0.1"_s);
        // A 200 reply whose body is not a version number still fails, with one prompt.
        site.agency.addFile(kVersionPath, "<html>login first</html>");
        QCOMPARE(site.update.checkVersion(), ProgramUpdate::Check::Failed);
        QCOMPARE(site.env.prompter.shown().size(), 1);
        QVERIFY(site.env.prompter.lastText().startsWith(u"版本檔內容不是版本號碼"_s));
        QCOMPARE(site.lines.last(), u"網路連結失敗"_s);
    }

    void serverUnreachable()
    {
        Site site(*this, u"1.0.0.1"_s);
        // Port 1 of this machine: nothing listens there.
        ProgramUpdate update(site.http, site.env.prompter,
                             {site.env.paths->programFolder(), site.env.dataFolder(), u"https://127.0.0.1:1/daror"_s,
                              u"1.0.0.1"_s});
        // A second ProgramUpdate aimed at port 1; the Site's own update is not called here, and
        // only its messages are routed into site.lines.
        update.onMessage = [&](const QString& t) { site.lines.append(t); };
        QCOMPARE(update.checkVersion(), ProgramUpdate::Check::Failed);
        QCOMPARE(site.env.prompter.shown().size(), 1);
        // The failure prompt must name the host that could not be reached.
        QVERIFY2(site.env.prompter.lastText().contains(u"127.0.0.1"_s), qPrintable(site.env.prompter.lastText()));
        QCOMPARE(site.lines.last(), u"網路連結失敗"_s);
    }

    void downloadAndInstall_data()
    {
        QTest::addColumn<bool>("knownLength");
        QTest::newRow("length known") << true;
        QTest::newRow("length unknown") << false;
    }

    // The package is unpacked, the updater put in the program folder and handed over to; the
    // percentage shows only when the reply's length is known.
    void downloadAndInstall()
    {
        QFETCH(bool, knownLength);
        Site site(*this, u"1.0.0.1"_s);
        site.serve(goodEntries(), m_privateKey);
        // With the length unknown to the client, no percentage may be reported.
        if (!knownLength)
            site.agency.setWithoutLength(kPackagePath);
        // Left from an earlier update: must not be installed with this one.
        QDir().mkpath(site.unpacked(u"previous"_s));
        // Leftovers in UnZip: stale.bin must be removed by the install, while the previous
        // subfolder and its file are kept.
        QVERIFY(WriteFileAtomically(site.unpacked(u"stale.bin"_s), "old"));
        QVERIFY(WriteFileAtomically(site.unpacked(u"previous/kept.bin"_s), "rollback copy"));

        // On failure the prompter's texts, joined with " | ", become the failure message.
        QVERIFY2(site.update.downloadAndInstall(), qPrintable(site.env.prompter.texts().join(u" | "_s)));
        QVERIFY(site.env.prompter.shown().isEmpty());
        QCOMPARE(site.agency.requests().last().header("cache-control"), QByteArray("no-store"));
        if (knownLength) {
            QVERIFY(!site.percents.isEmpty());
            QCOMPARE(site.percents.last(), 100);
            // Percentages never fall and end at 100 when the length is known.
            QVERIFY(std::is_sorted(site.percents.cbegin(), site.percents.cend()));
        } else {
            QVERIFY(site.percents.isEmpty());
        }
        QCOMPARE(site.lines, (QStringList{u"資料解壓作業"_s, u"系統程式複製作業"_s}));
        const QString updater = site.programFile(ProgramUpdate::UpdaterName());
        QCOMPARE(site.handedOver, QStringList{updater});
        // The updater is moved out of UnZip into the program folder, made executable, and is the
        // one path handed over.
        QVERIFY(QFileInfo(updater).isExecutable());
        QVERIFY(!QFileInfo::exists(site.unpacked(ProgramUpdate::UpdaterName())));
        // data.bin stays unpacked at its full 2097152 bytes.
        QCOMPARE(QFileInfo(site.unpacked(u"data.bin"_s)).size(), 2 * 1024 * 1024);
        QVERIFY(!QFileInfo::exists(site.unpacked(u"stale.bin"_s)));
        QVERIFY(QFileInfo::exists(site.unpacked(u"previous/kept.bin"_s)));
        // The downloaded package is deleted after installing.
        QVERIFY(!QFileInfo::exists(site.update.packagePath()));
    }

    void refusedPackage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("signing");
        QTest::addColumn<QString>("message");
        const QByteArray updater("#!/bin/sh\n");
        const QString updaterName = ProgramUpdate::UpdaterName();
        // Row messages are matched as the start of the one prompt shown.
        const QString unpackFailed = u"更新檔解壓失敗，未進行更新。"_s;
        const QString badSignature = u"更新檔的簽章不符，未進行更新"_s;
        const QString notAllowed = u"更新檔內容不符規定，未進行更新。"_s;
        // A 404 for the package, though its body still carries the zip: the download itself fails.
        QTest::newRow("download fails") << 404 << goodEntries() << u"publisher"_s << u"更新檔下載失敗，未進行更新。"_s;
        // "none" serves no signature file, so its download fails.
        QTest::newRow("no signature") << 200 << goodEntries() << u"none"_s
                                      << u"更新檔的簽章 TolvinUpdate.zip.sig 下載失敗，未進行更新。"_s;
        QTest::newRow("signed with another key") << 200 << goodEntries() << u"other"_s << badSignature;
        QTest::newRow("changed after signing") << 200 << goodEntries() << u"changed"_s << badSignature;
        QTest::newRow("signature is garbage") << 200 << goodEntries() << u"garbage"_s << badSignature;
        // An entry whose name climbs out of the unpack folder must make unpacking fail;
        // refusedPackage checks no evil.txt appears in the data folder.
        QTest::newRow("entry outside the folder")
            << 200
            << Entries{listOf({updaterName, u"../evil.txt"_s}), {updaterName, updater},
                                                {u"../evil.txt"_s, QByteArray("x")}}
            << u"publisher"_s << unpackFailed;
        // Tolvin.ini is both listed and present, yet the package is refused.
        QTest::newRow("replaces the settings file")
            << 200
            << Entries{listOf({updaterName, u"Tolvin.ini"_s}), {updaterName, updater},
                                                {u"Tolvin.ini"_s, QByteArray("[Base]\nDataBaseLocationPath=/\n")}}
            << u"publisher"_s << notAllowed;
        // A zip entry absent from the list is refused.
        QTest::newRow("file not on the list")
            << 200
            << Entries{listOf({updaterName}), {updaterName, updater},
                                                {u"Tolvin.ini"_s, QByteArray("[Base]\n")}}
            << u"publisher"_s << notAllowed;
        // A listed file absent from the zip is refused.
        QTest::newRow("listed file missing")
            << 200 << Entries{listOf({updaterName, u"a.dll"_s}), {updaterName, updater}}
            << u"publisher"_s << notAllowed;
        QTest::newRow("no list") << 200 << Entries{{updaterName, updater}} << u"publisher"_s
                                 << notAllowed;
        QTest::newRow("not newer than the running version")
            << 200
            << Entries{listOf({updaterName}, u"1.0.0.1"_s), {updaterName, updater}}
            << u"publisher"_s << notAllowed;
        // A package without the updater is refused.
        QTest::newRow("no updater") << 200
                                    << Entries{listOf({u"readme.txt"_s}),
                                                                        {u"readme.txt"_s, QByteArray("x")}}
                                    << u"publisher"_s << notAllowed;
    }

    // Nothing is installed or started after a failed download or a package that is refused; the
    // program folder's settings stay as they were.
    void refusedPackage()
    {
        QFETCH(int, status);
        QFETCH(Entries, entries);
        QFETCH(QString, signing);
        QFETCH(QString, message);
        Site site(*this, u"1.0.0.1"_s);
        QByteArray package = zipOf(entries);
        // The signature is taken over the unchanged package, before the "changed" row alters it.
        const QByteArray signature =
            signatureText(signing == u"other"_s ? m_otherPrivateKey : m_privateKey, package);
        // Flipping the lowest bit of the middle byte leaves the signature matching bytes that are
        // no longer served.
        if (signing == u"changed"_s)
            package[package.size() / 2] = char(package[package.size() / 2] ^ 1);
        site.agency.setFileReply(kPackagePath, {status, package, "application/zip"});
        // "garbage" serves text that is not base64 as the signature.
        if (signing == u"garbage"_s)
            site.agency.addFile(kSignaturePath, "not base64 at all!\n");
        else if (signing != u"none"_s)
            site.agency.addFile(kSignaturePath, signature);
        // The settings file as it was, or empty when it cannot be read, to compare after the
        // refusal.
        const QByteArray settingsBefore = [&] {
            QFile f(site.env.paths->iniFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Each row must fail with one prompt, no hand-over, no updater in the program folder or
        // UnZip, nothing outside the unpack folder, and no package or signature left on disk.
        QVERIFY(!site.update.downloadAndInstall());
        QCOMPARE(site.env.prompter.shown().size(), 1);
        QVERIFY2(site.env.prompter.lastText().startsWith(message), qPrintable(site.env.prompter.lastText()));
        QVERIFY(site.handedOver.isEmpty());
        QVERIFY(!QFileInfo::exists(site.programFile(ProgramUpdate::UpdaterName())));
        QVERIFY(!QFileInfo::exists(site.env.dataFolder() + u"/evil.txt"_s));
        QVERIFY(!QFileInfo::exists(site.unpacked(ProgramUpdate::UpdaterName())));
        QVERIFY(!QFileInfo::exists(site.unpacked(u"Tolvin.ini"_s)));
        QVERIFY(!QFileInfo::exists(site.update.packagePath()));
        QVERIFY(!QFileInfo::exists(site.update.signaturePath()));
        QFile ini(site.env.paths->iniFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), settingsBefore);
    }

    // The screen from the administration menu: caption with the running version, the newer
    // version found, "下載更新" downloading and handing over; geometry kept.
    void screen()
    {
        Site site(*this, FileVersionText());
        site.agency.addFile(kVersionPath, "99.0.0.0");
        Entries entries = goodEntries();
        entries[0] = listOf({ProgramUpdate::UpdaterName(), u"data.bin"_s}, u"99.0.0.0"_s);
        site.serve(entries, m_privateKey);
        TFmSysManager menu(*site.env.ctx);
        QStringList handedOver;
        QString caption;
        int left = 0;
        QTimer poll;
        // The callback sets the screen's pause, key and hand-over before polling starts, so the
        // download the click runs uses them.
        WhenModal<TfmUpdate>([&](TfmUpdate* screen) {
            screen->pauseMs = 0;
            screen->trustedKey = m_publicKey;
            screen->handOver = [&](const QString& updater) { handedOver.append(updater); };
            // The version query may still be running under this call: look again later rather
            // than wait here.
            QObject::connect(&poll, &QTimer::timeout, screen, [&, screen] {
                auto* line = screen->findChild<QLabel*>(u"LabelMessage"_s);
                auto* download = screen->findChild<QPushButton*>(u"BtnDownload"_s);
                // Until the label shows the newer version each tick returns, and the timer fires
                // again 20 ms later.
                if (line->text() != u"最新版本:99.0.0.0"_s)
                    return;
                poll.stop();
                caption = screen->windowTitle();
                QVERIFY(download->isVisible());
                // The click runs the download to its end before returning: the next lines already
                // expect the button hidden, the bar at 100 and the copy line.
                QTest::mouseClick(download, Qt::LeftButton);
                QVERIFY(!download->isVisible());
                QVERIFY(screen->findChild<QProgressBar*>(u"ProgressBar1"_s)->isVisible());
                QCOMPARE(screen->findChild<QProgressBar*>(u"ProgressBar1"_s)->value(), 100);
                QCOMPARE(line->text(), u"系統程式複製作業"_s);
                // Moved so the closing screen has a known position to store.
                screen->move(321, 333);
                // The kept position is the frame's, title bar included.
                left = screen->pos().x();
                // Closing the screen stores its position, which the check below reads from the
                // settings.
                screen->findChild<QPushButton*>(u"BtnClose"_s)->click();
            });
            poll.start(20);
        });
        // Queued with 0 ms so it runs once menu.exec() has started its loop; SysUpdate opens the
        // update screen, then the menu is closed so exec() returns.
        QTimer::singleShot(0, &menu, [&] {
            menu.findChild<QPushButton*>(u"SysUpdate"_s)->click();
            menu.close();
        });
        menu.exec();
        // The caption holds the running version after the fixed text.
        QCOMPARE(caption, u" 版本更新作業      使用中版本::"_s + FileVersionText());
        QCOMPARE(handedOver, QStringList{site.programFile(ProgramUpdate::UpdaterName())});
        QCOMPARE(site.env.settings->ReadSetting(u"FormSize"_s, u"fmUpdate_left"_s, {}, {}), QString::number(left));
        // Above 300 shows the moved position, x 321, is what was stored.
        QVERIFY(left > 300);
    }

    // What the demo offers, to the end: the newer version found, the package with the real
    // updater downloaded and handed over to, the files replaced and the program started again.
    void demoUpdateEndToEnd()
    {
        // The real updater is expected beside the test binary's parent folder; the case is skipped
        // when it was not built.
        const QString built = QCoreApplication::applicationDirPath() + u"/../"_s + ProgramUpdate::UpdaterName();
        if (!QFileInfo::exists(built))
            QSKIP("updater not built");
        Site site(*this, FileVersionText());
        const QString fixtures = site.env.root() + u"/agency"_s;
        QString error;
        const QString key = site.env.root() + u"/publisher.pem"_s;
        // Written to a file because WriteDemoUpdate takes the key as a path.
        QVERIFY(WriteFileAtomically(key, m_privateKey));
        QVERIFY2(WriteDemoUpdate(fixtures, built, key, &error), qPrintable(error));
        // The FakeAgency serves the files WriteDemoUpdate wrote.
        site.agency.setFixtureFolder(fixtures);
        QCOMPARE(site.update.checkVersion(), ProgramUpdate::Check::Newer);
        // The newest version reported is NextVersion of the running one.
        QCOMPARE(site.update.newestVersion(), NextVersion(FileVersionText()));

        const QString started = site.env.root() + u"/started"_s;
        const QString program = site.env.root() + u"/Tolvin.sh"_s;
        // A script that, when started again, writes the started marker file.
        QVERIFY(WriteFileAtomically(program, "#!/bin/sh\necho started > '" + started.toUtf8() + "'\n"));
        // Only the owner may read, write and run it.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess updater;
        // The hand-over starts the real updater with TOLVIN_PROGRAM naming the script and an
        // instance name carrying this process id.
        site.update.onHandOver = [&](const QString& path) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"TOLVIN_PROGRAM"_s, program);
            env.insert(u"TOLVIN_INSTANCE"_s, u"TolvinDemoUpdate-"_s + QString::number(QCoreApplication::applicationPid()));
            updater.setProcessEnvironment(env);
            updater.start(path, {});
        };
        QVERIFY(site.update.downloadAndInstall());
        // The updater must finish within 30 seconds with exit code 0.
        QVERIFY(updater.waitForFinished(30000));
        QCOMPARE(updater.exitCode(), 0);
        // The note file moved from UnZip into the program folder.
        QVERIFY(QFileInfo::exists(site.programFile(u"更新說明.txt"_s)));
        QVERIFY(!QFileInfo::exists(site.unpacked(u"更新說明.txt"_s)));
        // The marker appears only after the updater has run the script, so this keeps checking
        // until it does.
        QTRY_VERIFY(QFileInfo::exists(started));
    }

    void screenUpToDate()
    {
        Site site(*this, FileVersionText());
        site.agency.addFile(kVersionPath, FileVersionText().toUtf8());
        TfmUpdate screen(*site.env.ctx);
        // Before show() the caption has no version and the label holds its initial text.
        QCOMPARE(screen.windowTitle(), u"版本更新作業  "_s);
        QCOMPARE(screen.findChild<QLabel*>(u"LabelMessage"_s)->text(), u"訊息"_s);
        screen.show();
        // The check runs after show(), so QTRY waits for the up-to-date line; the download button
        // and bar then stay hidden.
        QTRY_COMPARE(screen.findChild<QLabel*>(u"LabelMessage"_s)->text(), u"已經是最新版本"_s);
        QVERIFY(!screen.findChild<QPushButton*>(u"BtnDownload"_s)->isVisible());
        QVERIFY(!screen.findChild<QProgressBar*>(u"ProgressBar1"_s)->isVisible());
    }
};

TOLVIN_TEST(TestProgramUpdate)
#include "tst_programupdate.moc"
