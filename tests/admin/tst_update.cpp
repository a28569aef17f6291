/*
 * Tests the self-update path from start to finish: comparing version texts, parsing the file list
 * a package carries, deciding which names an update may write, checking package signatures, and
 * the installer that moves unpacked files into the program folder. Helpers build throwaway trees
 * under a QTemporaryDir, so each test starts from an empty folder. The installer tests lay out a
 * program folder, an unpack folder under data and a list written by writeList, then call install
 * and check both folders afterwards. The last two tests run the built signing tool and updater
 * from the folder above the test binary, and skip when these are absent.
 */
#include "Fun/Files.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdateInstaller.h"
#include "admin/UpdateManifest.h"
#include "base/UpdateOutcome.h"
#include "admin/UpdatePackage.h"
#include "admin/UpdateSignature.h"
#include "admin/VersionCompare.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders first, so callers can name a file in a folder that does not exist
// yet, such as unpack + "/media/new.wav". A failed open records a test failure through QVERIFY and
// writes nothing.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The list a package carries, written into the unpack folder as the program leaves it.
void writeList(const QString& unpack, const QStringList& files, const QString& version = u"1.0.0.2"_s)
{
    // The list is built and serialised by UpdateManifest itself, so the installer reads back the
    // same text format that Parse accepts. Callers that pass no version get 1.0.0.2.
    UpdateManifest m;
    m.version = version;
    m.files = files;
    writeFile(unpack + u'/' + UpdateManifest::FileName, m.text());
}

// A program folder with its settings file, and the data folder with an unpack folder.
struct Site {
    // dir must stay declared first, because the path members are initialised from it in
    // declaration order. The folders themselves exist only once a file is written into them.
    QTemporaryDir dir;
    QString program = dir.filePath(u"program"_s);
    QString data = dir.filePath(u"data"_s);
    // unpack sits inside data, matching the data/UnZip layout that the other installer tests build
    // by hand.
    QString unpack = data + u"/UnZip"_s;
};

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    // sign is the expected sign of CompareVersions(a, b). Parts compare as numbers, so 9 < 10 in
    // the third part. Missing parts count as 0 and leading zeros are ignored. Text that is not a
    // version, and an empty text, rank below a real version.
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("equal") << u"1.0.0.1"_s << u"1.0.0.1"_s << 0;
        QTest::newRow("older build") << u"1.0.0.1"_s << u"1.0.0.2"_s << -1;
        QTest::newRow("newer minor") << u"1.2.0.0"_s << u"1.1.9.9"_s << 1;
        QTest::newRow("parts as numbers") << u"1.0.9.0"_s << u"1.0.10.0"_s << -1;
        QTest::newRow("parts as numbers, other way") << u"1.0.10.0"_s << u"1.0.9.0"_s << 1;
        QTest::newRow("missing parts are 0") << u"1.0"_s << u"1.0.0.0"_s << 0;
        QTest::newRow("leading zeros") << u"1.0.010.0"_s << u"1.0.10.0"_s << 0;
        QTest::newRow("not a version is older") << u"<html>"_s << u"1.0.0.0"_s << -1;
        QTest::newRow("empty is older") << u"1.0.0.0"_s << QString() << 1;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int r = CompareVersions(a, b);
        // Only the sign is checked, so the comparer may return any magnitude: r = 7 gives 1 - 0 =
        // 1, and r = -3 gives 0 - 1 = -1.
        QCOMPARE((r > 0) - (r < 0), sign);
    }

    // The updater's work: replaced files are kept, new ones added, and the unpack folder
    // emptied of what was installed.
    void installerReplacesAndKeeps()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        const QString unpack = dir.filePath(u"data/UnZip"_s);
        writeFile(program + u"/Tolvin.bin"_s, "old program");
        // The old program is executable, and the check after install expects the new copy to be
        // executable as well.
        QFile::setPermissions(program + u"/Tolvin.bin"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(program + u"/keep.txt"_s, "untouched");
        writeFile(unpack + u"/Tolvin.bin"_s, "new program");
        writeFile(unpack + u"/media/new.wav"_s, "sound");
        // This file is left over from an earlier run; the installer is expected to empty the
        // previous folder before it keeps the old copies from this run.
        writeFile(unpack + u"/previous/stale.txt"_s, "from the update before");
        // The list also names the updater, which is not in the unpack folder. installed() and the
        // successful install show that this name is passed over rather than treated as a missing
        // file.
        writeList(unpack, {u"Tolvin.bin"_s, u"media/new.wav"_s, ProgramUpdate::UpdaterName()});

        // The arguments are the unpack folder, the program folder and the data folder, in the same
        // order as in the other installer tests.
        UpdateInstaller installer(unpack, program, dir.filePath(u"data"_s));
        QString error;
        QVERIFY2(installer.install(&error), qPrintable(error));
        // installed() holds only the files actually put in place, in list order.
        QCOMPARE(installer.installed(), (QStringList{u"Tolvin.bin"_s, u"media/new.wav"_s}));
        QCOMPARE(readFile(program + u"/Tolvin.bin"_s), QByteArray("new program"));
        QVERIFY(QFile::permissions(program + u"/Tolvin.bin"_s) & QFile::ExeOwner);
        QCOMPARE(readFile(program + u"/media/new.wav"_s), QByteArray("sound"));
        QCOMPARE(readFile(program + u"/keep.txt"_s), QByteArray("untouched"));
        // The replaced file's old content is kept under unpack/previous, and the unpack folder
        // loses the installed copy and the list.
        QCOMPARE(readFile(unpack + u"/previous/Tolvin.bin"_s), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(unpack + u"/previous/stale.txt"_s));
        QVERIFY(!QFileInfo::exists(unpack + u"/Tolvin.bin"_s));
        QVERIFY(!QFileInfo::exists(unpack + u'/' + UpdateManifest::FileName));
        // No .update-new copy may be left beside the replaced file once install returns.
        QVERIFY(!QFileInfo::exists(program + u"/Tolvin.bin.update-new"_s));
    }

    // allowed is what IsProgramFile must return. The settings file is refused only at the top of
    // the program folder, in any case and with a trailing dot or blank. A name is also refused if
    // it climbs out with .., starts with ., is absolute, carries a drive, uses a backslash, is
    // empty, has an empty part, ends in a folder, holds a control character, lies in the data
    // folder or passes through a link that leads elsewhere.
    void programFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("program") << u"Tolvin"_s << true;
        QTest::newRow("in a sub-folder") << u"sounds/TolvinOK.wav"_s << true;
        QTest::newRow("template") << u"SampleSignIO.mdb"_s << true;
        QTest::newRow("a settings file elsewhere is no settings file") << u"doc/Tolvin.ini"_s << true;
        QTest::newRow("settings file") << u"Tolvin.ini"_s << false;
        QTest::newRow("settings file, other case") << u"tolvin.INI"_s << false;
        QTest::newRow("settings file, trailing dot") << u"Tolvin.ini."_s << false;
        QTest::newRow("settings file, trailing blank") << u"Tolvin.ini "_s << false;
        QTest::newRow("parent") << u"../x"_s << false;
        QTest::newRow("parent inside") << u"a/../../x"_s << false;
        QTest::newRow("dot") << u"./Tolvin"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("drive") << u"C:/Windows/x.dll"_s << false;
        QTest::newRow("backslash") << u"..\\x"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("empty part") << u"a//b"_s << false;
        QTest::newRow("folder only") << u"sounds/"_s << false;
        QTest::newRow("control character") << u"a\nb"_s << false;
        QTest::newRow("data folder inside the program folder") << u"data/SignIO.mdb"_s << false;
        QTest::newRow("through a link out of the program folder") << u"outside/x.dll"_s << false;
    }

    // What an update may replace: program files only, never the settings file, the data folder or
    // anything outside the program folder.
    void programFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        // data is made inside the program folder so that the data-folder check is tested apart
        // from the outside check. outside is a symbolic link to a sibling folder.
        QDir().mkpath(program + u"/data"_s);
        QDir().mkpath(dir.filePath(u"elsewhere"_s));
        QVERIFY(QFile::link(dir.filePath(u"elsewhere"_s), program + u"/outside"_s));
        QString why;
        // The reason text must be set exactly when the name is refused.
        QCOMPARE(UpdateManifest::IsProgramFile(name, program, program + u"/data"_s, &why), allowed);
        QCOMPARE(why.isEmpty(), allowed);
    }

    // A list is made of lines. Version and file lines, # comments, blank lines and CR LF endings
    // are accepted, and file names may hold blanks. A list is rejected when it has no version or
    // no file line, two version lines, a version that is not numeric, a file named twice ignoring
    // case (a and A), or any other keyword. An empty expected version and file list mean that
    // Parse fails.
    void listText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain") << QByteArray("version 1.2.0.0\nfile runUpdate\nfile a b/c.txt\n") << u"1.2.0.0"_s
                               << QStringList{u"runUpdate"_s, u"a b/c.txt"_s};
        QTest::newRow("CR LF, comments, blank lines")
            << QByteArray("# made by signUpdate\r\n\r\nfile runUpdate\r\nversion 2.0\r\n") << u"2.0"_s
            << QStringList{u"runUpdate"_s};
        QTest::newRow("no version") << QByteArray("file runUpdate\n") << QString() << QStringList();
        QTest::newRow("no files") << QByteArray("version 1.0.0.2\n") << QString() << QStringList();
        QTest::newRow("version twice") << QByteArray("version 1.0\nversion 2.0\nfile a\n") << QString() << QStringList();
        QTest::newRow("not a version") << QByteArray("version latest\nfile a\n") << QString() << QStringList();
        QTest::newRow("file twice") << QByteArray("version 1.0\nfile a\nfile A\n") << QString() << QStringList();
        QTest::newRow("unknown line") << QByteArray("version 1.0\nfile a\ndelete b\n") << QString() << QStringList();
    }

    void listText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, version);
        QFETCH(QStringList, files);
        UpdateManifest m;
        QString error;
        // Parse must succeed exactly when a version is expected. On failure it must leave m with
        // no version and no files, and it must set error.
        QCOMPARE(UpdateManifest::Parse(text, &m, &error), !version.isEmpty());
        QCOMPARE(m.version, version);
        QCOMPARE(m.files, files);
        QCOMPARE(error.isEmpty(), !version.isEmpty());
    }

    // tamper names one change made after signing: a byte changed or added in the package, a key
    // pair other than the checking one, a signature one byte short, or no signature at all.
    void signature_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as signed") << u""_s << true;
        QTest::newRow("one byte changed") << u"byte"_s << false;
        QTest::newRow("one byte more") << u"longer"_s << false;
        QTest::newRow("signed with another key") << u"other key"_s << false;
        QTest::newRow("signature cut short") << u"short"_s << false;
        QTest::newRow("no signature") << u"none"_s << false;
    }

    // Only the package signed with the trusted key's private half, unchanged, is accepted.
    void signature()
    {
        QFETCH(QString, tamper);
        QFETCH(bool, accepted);
        QByteArray privatePem, publicPem, otherPrivate, otherPublic;
        QString error;
        // Fresh key pairs are made for each row, so the test rests on no stored key. The second
        // pair only signs in the other key row.
        QVERIFY2(UpdateSignature::MakeKeyPair(&privatePem, &publicPem, &error), qPrintable(error));
        QVERIFY(UpdateSignature::MakeKeyPair(&otherPrivate, &otherPublic, &error));
        // The package is written to a file below. Byte 50000, in the middle, is the one the byte
        // row changes.
        QByteArray package(100000, 'p');
        QByteArray signature;
        QVERIFY(UpdateSignature::Sign(tamper == u"other key"_s ? otherPrivate : privatePem, package, &signature, &error));
        // A signature is 64 bytes long; the short row cuts it to 63.
        QCOMPARE(signature.size(), 64);
        if (tamper == u"byte"_s)
            package[50000] = 'q';
        if (tamper == u"longer"_s)
            package.append('p');
        if (tamper == u"short"_s)
            signature.chop(1);
        if (tamper == u"none"_s)
            signature.clear();
        QTemporaryDir dir;
        writeFile(dir.filePath(u"p.zip"_s), package);
        // The signature goes through the text form of a signature file and back, the way a
        // published package carries it, so this round trip is part of what is checked.
        const QByteArray fromFile =
            UpdateSignature::SignatureFromFileText(UpdateSignature::SignatureFileText(signature));
        error.clear();
        // Each row checks with the first pair's public half, and error is set exactly when
        // VerifyFile refuses.
        QCOMPARE(UpdateSignature::VerifyFile(publicPem, dir.filePath(u"p.zip"_s), fromFile, &error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    // The key the build put into the program is a public key that checks signatures.
    void builtInKey()
    {
        QVERIFY(UpdateSignature::BuiltInKey().contains("BEGIN PUBLIC KEY"));
        QString error;
        // An all-zero 64-byte signature over one byte must be refused with the signature-mismatch
        // message. This shows that the built-in key was taken as a key and used to check, rather
        // than failing earlier.
        QVERIFY(!UpdateSignature::Verify(UpdateSignature::BuiltInKey(), "x", QByteArray(64, '\0'), &error));
        QVERIFY2(error.startsWith(u"簽章不符"_s), qPrintable(error));
    }

    // The updater installs nothing when the list names a file it may not touch, and nothing that
    // is not on the list.
    void installerKeepsToTheList_data()
    {
        // installs says whether install succeeds. A refused or missing listed name stops the whole
        // install, so even the allowed Tolvin.bin stays old.
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("installs");
        QTest::newRow("settings file listed") << QStringList{u"Tolvin.bin"_s, u"Tolvin.ini"_s} << false;
        QTest::newRow("outside listed") << QStringList{u"Tolvin.bin"_s, u"../data/SignIO.mdb"_s} << false;
        QTest::newRow("listed file missing") << QStringList{u"Tolvin.bin"_s, u"gone.dll"_s} << false;
        QTest::newRow("unlisted file left alone") << QStringList{u"Tolvin.bin"_s} << true;
    }

    void installerKeepsToTheList()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, installs);
        Site site;
        // The program folder's own settings file and the data folder's database must come through
        // every row unchanged.
        writeFile(site.program + u"/Tolvin.ini"_s, "[Base]\nComputerNo=07\n");
        writeFile(site.program + u"/Tolvin.bin"_s, "old program");
        writeFile(site.data + u"/SignIO.mdb"_s, "the signs");
        writeFile(site.unpack + u"/Tolvin.bin"_s, "new program");
        writeFile(site.unpack + u"/Tolvin.ini"_s, "[Base]\nComputerNo=99\n");
        // unpack + "/../data" resolves to data/data/SignIO.mdb. The listed name ../data/SignIO.mdb
        // therefore exists relative to the unpack folder, and the refusal can only come from the
        // name check.
        writeFile(site.unpack + u"/../data/SignIO.mdb"_s, "wiped");
        // This file is present in the unpack folder but never listed, and it must not reach the
        // program folder in any row.
        writeFile(site.unpack + u"/extra.dll"_s, "not listed");
        writeList(site.unpack, listed);

        UpdateInstaller installer(site.unpack, site.program, site.data);
        QString error;
        QCOMPARE(installer.install(&error), installs);
        QCOMPARE(error.isEmpty(), installs);
        QCOMPARE(readFile(site.program + u"/Tolvin.bin"_s), installs ? QByteArray("new program") : QByteArray("old program"));
        QCOMPARE(readFile(site.program + u"/Tolvin.ini"_s), QByteArray("[Base]\nComputerNo=07\n"));
        QCOMPARE(readFile(site.data + u"/SignIO.mdb"_s), QByteArray("the signs"));
        QVERIFY(!QFileInfo::exists(site.program + u"/extra.dll"_s));
    }

    // The note the updater leaves on failure is told once.
    void failureNote()
    {
        Site site;
        // With nothing recorded yet, the notice is empty.
        QVERIFY(UpdateOutcome::TakeFailureNotice(site.unpack).isEmpty());
        // The notice built from a recorded failure starts with a fixed sentence, then gives the
        // reason, and names runUpdate.log.
        UpdateOutcome::RecordFailure(site.unpack, u"無法取代 Tolvin"_s);
        const QString notice = UpdateOutcome::TakeFailureNotice(site.unpack);
        QVERIFY2(notice.startsWith(u"上次的版本更新沒有完成，程式仍是原來的版本。\n原因：無法取代 Tolvin\n"_s), qPrintable(notice));
        QVERIFY(notice.contains(u"runUpdate.log"_s));
        // The notice was already taken once, so a second read returns nothing.
        QVERIFY(UpdateOutcome::TakeFailureNotice(site.unpack).isEmpty());
        UpdateOutcome::RecordFailure(site.unpack, u"x"_s);
        // A success recorded after a failure discards the notice that has not been taken yet.
        UpdateOutcome::RecordSuccess(site.unpack);
        QVERIFY(UpdateOutcome::TakeFailureNotice(site.unpack).isEmpty());
    }

    // A file that cannot be put in place undoes the files already replaced.
    void installerRollsBack()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        const QString unpack = dir.filePath(u"data/UnZip"_s);
        writeFile(program + u"/a.txt"_s, "old a");
        // install cannot put a file where a folder stands, so b.txt is the entry that fails.
        QDir().mkpath(program + u"/b.txt"); // a folder where the package has a file
        writeFile(unpack + u"/a.txt"_s, "new a");
        writeFile(unpack + u"/b.txt"_s, "new b");
        // Its name sorts before the others. Whichever order the installer follows, this new file
        // must not remain after the rollback.
        writeFile(unpack + u"/0new.txt"_s, "added");
        writeList(unpack, {u"a.txt"_s, u"b.txt"_s, u"0new.txt"_s});

        UpdateInstaller installer(unpack, program, dir.filePath(u"data"_s));
        QString error;
        // The error names the failing file. a.txt gets its old content back, and the unpack folder
        // keeps its files.
        QVERIFY(!installer.install(&error));
        QVERIFY2(error.contains(u"b.txt"_s), qPrintable(error));
        QCOMPARE(readFile(program + u"/a.txt"_s), QByteArray("old a"));
        QVERIFY(!QFileInfo::exists(program + u"/0new.txt"_s));
        QVERIFY(QFileInfo::exists(unpack + u"/a.txt"_s)); // still there for another try
    }

    // The real updater program in a temporary program folder: it waits for no running program,
    // replaces the file, keeps the old copy and starts the program again.
    // The signing tool as a site uses it: a key pair, then a package of files from a folder
    // whose signature the public half accepts; a package naming the settings file is refused.
    void signingTool()
    {
        // The tool is looked for in the folder above the test binary, and the test is skipped when
        // it has not been built.
        const QString tool = QCoreApplication::applicationDirPath() + u"/../signUpdate"_s;
        if (!QFileInfo::exists(tool))
            QSKIP("signing tool not built");
        QTemporaryDir dir;
        // Runs the tool and returns its exit code, or -1 when it has not finished within 30
        // seconds.
        const auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(tool, args);
            if (!p.waitForFinished(30000))
                return -1;
            return p.exitCode();
        };
        const QString privatePem = dir.filePath(u"private.pem"_s);
        const QString publicPem = dir.filePath(u"public.pem"_s);
        // --make-key writes the private half and the public half to the two given paths.
        QCOMPARE(run({u"--make-key"_s, privatePem, publicPem}), 0);
        QVERIFY(run({u"--make-key"_s, privatePem, publicPem}) != 0); // never overwrites a key
        const QString from = dir.filePath(u"program"_s);
        writeFile(from + u"/runUpdate"_s, "#!/bin/sh\n");
        writeFile(from + u"/sounds/TolvinOK.wav"_s, "RIFF");
        writeFile(from + u"/Tolvin.ini"_s, "[Base]\n");
        const QString out = dir.filePath(u"publish"_s);
        // The names after the options are read from the --from folder and packed into --out. The
        // published folder holds the version, package and signature files, under the names given
        // by UpdateVersionName, UpdatePackageName and UpdateSignatureName.
        QCOMPARE(run({u"--key"_s, privatePem, u"--version"_s, u"1.2.0.0"_s, u"--from"_s, from, u"--out"_s, out,
                      u"runUpdate"_s, u"sounds/TolvinOK.wav"_s}),
                 0);
        QCOMPARE(readFile(out + u'/' + UpdateVersionName()).trimmed(), QByteArray("1.2.0.0"));
        QString error;
        QVERIFY2(UpdateSignature::VerifyFile(readFile(publicPem), out + u'/' + UpdatePackageName(),
                                             UpdateSignature::SignatureFromFileText(readFile(out + u'/' + UpdateSignatureName())),
                                             &error),
                 qPrintable(error));
        const QString refused = dir.filePath(u"refused"_s);
        // Naming the settings file makes the tool fail, and it writes no package.
        QVERIFY(run({u"--key"_s, privatePem, u"--version"_s, u"1.2.0.0"_s, u"--from"_s, from, u"--out"_s, refused,
                     u"runUpdate"_s, u"Tolvin.ini"_s}) != 0);
        QVERIFY(!QFileInfo::exists(refused + u'/' + UpdatePackageName()));
    }

    // settingsListed adds Tolvin.ini to the list, which must make the updater refuse the whole
    // package.
    void updaterProgram_data()
    {
        QTest::addColumn<bool>("settingsListed");
        QTest::newRow("program files") << false;
        QTest::newRow("settings file listed") << true;
    }

    // The real updater program in a temporary program folder: it waits for no running program,
    // replaces the listed files, keeps the old copies and starts the program again. A package
    // that lists the settings file changes nothing and leaves a note for the next start.
    void updaterProgram()
    {
        QFETCH(bool, settingsListed);
        // The built updater is copied into the program folder below, so it runs from beside the
        // program it updates.
        const QString built = QCoreApplication::applicationDirPath() + u"/../runUpdate"_s;
        if (!QFileInfo::exists(built))
            QSKIP("updater not built");
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        const QString data = dir.filePath(u"data"_s);
        QDir().mkpath(program);
        QVERIFY(QFile::copy(built, program + u"/runUpdate"_s));
        // The settings file points the updater at the data folder through DataBaseLocationPath, in
        // native separators. The file must come out byte for byte unchanged in both rows.
        const QByteArray ini = u"[Base]\nDataBaseLocationPath="_s.toUtf8() + QDir::toNativeSeparators(data).toUtf8() + "\n";
        writeFile(program + u"/Tolvin.ini"_s, ini);
        writeFile(program + u"/SampleSignIO.mdb"_s, "old template");
        writeFile(data + u"/UnZip/SampleSignIO.mdb"_s, "new template");
        // The package carries a settings file that points elsewhere, and this file must never be
        // installed.
        writeFile(data + u"/UnZip/Tolvin.ini"_s, "[Base]\nDataBaseLocationPath=/\n");
        QStringList listed{u"SampleSignIO.mdb"_s, u"runUpdate"_s};
        if (settingsListed)
            listed.append(u"Tolvin.ini"_s);
        writeList(data + u"/UnZip"_s, listed);
        // Stands in for the program: notes that it was started.
        const QString started = dir.filePath(u"started"_s);
        // The path is written inside single quotes in the script, so a temporary path with blanks
        // still works.
        writeFile(program + u"/Tolvin"_s, "#!/bin/sh\necho started > '" + started.toUtf8() + "'\n");
        QFile::setPermissions(program + u"/Tolvin"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TOLVIN_INSTANCE gets a name unique to this test process, and the TOLVIN_PROGRAM value
        // from the surrounding environment is dropped before the updater starts.
        env.insert(u"TOLVIN_INSTANCE"_s, u"TolvinUpdateTest-"_s + QString::number(QCoreApplication::applicationPid()));
        env.remove(u"TOLVIN_PROGRAM"_s);
        p.setProcessEnvironment(env);
        p.start(program + u"/runUpdate"_s, {});
        QVERIFY(p.waitForFinished(30000));
        // The exit code is 1 when the package is refused and 0 after a full install.
        QCOMPARE(p.exitCode(), settingsListed ? 1 : 0);
        QCOMPARE(readFile(program + u"/Tolvin.ini"_s), ini);
        // The updater restarts the program in both rows. QTRY_VERIFY waits for the script's file,
        // since the script may run after the updater has exited.
        QTRY_VERIFY(QFileInfo::exists(started));
        // Taking the notice also clears it. It holds the refusal reason, naming the settings file,
        // or nothing after a success.
        const QString notice = UpdateOutcome::TakeFailureNotice(data + u"/UnZip"_s);
        if (settingsListed) {
            QCOMPARE(readFile(program + u"/SampleSignIO.mdb"_s), QByteArray("old template"));
            QVERIFY2(notice.contains(u"Tolvin.ini"_s), qPrintable(notice));
        } else {
            QCOMPARE(readFile(program + u"/SampleSignIO.mdb"_s), QByteArray("new template"));
            QCOMPARE(readFile(data + u"/UnZip/previous/SampleSignIO.mdb"_s), QByteArray("old template"));
            // The log in the unpack folder names each installed file.
            QVERIFY(readFile(data + u"/UnZip/runUpdate.log"_s).contains("SampleSignIO.mdb"));
            QVERIFY(notice.isEmpty());
        }
    }
};

TOLVIN_TEST(TestUpdate)
#include "tst_update.moc"
