#include "Fun/Files.h"
#include "admin/UpdateInstaller.h"
#include "admin/VersionCompare.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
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
        QFile::setPermissions(program + u"/Tolvin.bin"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(program + u"/keep.txt"_s, "untouched");
        writeFile(unpack + u"/Tolvin.bin"_s, "new program");
        writeFile(unpack + u"/media/new.wav"_s, "sound");
        writeFile(unpack + u"/previous/stale.txt"_s, "from the update before");

        UpdateInstaller installer(unpack, program);
        QString error;
        QVERIFY2(installer.install(&error), qPrintable(error));
        QCOMPARE(installer.installed(), (QStringList{u"Tolvin.bin"_s, u"media/new.wav"_s}));
        QCOMPARE(readFile(program + u"/Tolvin.bin"_s), QByteArray("new program"));
        QVERIFY(QFile::permissions(program + u"/Tolvin.bin"_s) & QFile::ExeOwner);
        QCOMPARE(readFile(program + u"/media/new.wav"_s), QByteArray("sound"));
        QCOMPARE(readFile(program + u"/keep.txt"_s), QByteArray("untouched"));
        QCOMPARE(readFile(unpack + u"/previous/Tolvin.bin"_s), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(unpack + u"/previous/stale.txt"_s));
        QVERIFY(!QFileInfo::exists(unpack + u"/Tolvin.bin"_s));
        QVERIFY(!QFileInfo::exists(program + u"/Tolvin.bin.update-new"_s));
    }

    // A file that cannot be put in place undoes the files already replaced.
    void installerRollsBack()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        const QString unpack = dir.filePath(u"data/UnZip"_s);
        writeFile(program + u"/a.txt"_s, "old a");
        QDir().mkpath(program + u"/b.txt"); // a folder where the package has a file
        writeFile(unpack + u"/a.txt"_s, "new a");
        writeFile(unpack + u"/b.txt"_s, "new b");
        writeFile(unpack + u"/0new.txt"_s, "added");

        UpdateInstaller installer(unpack, program);
        QString error;
        QVERIFY(!installer.install(&error));
        QVERIFY2(error.contains(u"b.txt"_s), qPrintable(error));
        QCOMPARE(readFile(program + u"/a.txt"_s), QByteArray("old a"));
        QVERIFY(!QFileInfo::exists(program + u"/0new.txt"_s));
        QVERIFY(QFileInfo::exists(unpack + u"/a.txt"_s)); // still there for another try
    }

    // The real updater program in a temporary program folder: it waits for no running program,
    // replaces the file, keeps the old copy and starts the program again.
    void updaterProgram()
    {
        const QString built = QCoreApplication::applicationDirPath() + u"/../runUpdate"_s;
        if (!QFileInfo::exists(built))
            QSKIP("updater not built");
        QTemporaryDir dir;
        const QString program = dir.filePath(u"program"_s);
        const QString data = dir.filePath(u"data"_s);
        QDir().mkpath(program);
        QVERIFY(QFile::copy(built, program + u"/runUpdate"_s));
        writeFile(program + u"/Tolvin.ini"_s,
                  u"[Base]\nDataBaseLocationPath="_s.toUtf8() + QDir::toNativeSeparators(data).toUtf8() + "\n");
        writeFile(program + u"/SampleSignIO.mdb"_s, "old template");
        writeFile(data + u"/UnZip/SampleSignIO.mdb"_s, "new template");
        // Stands in for the program: notes that it was started.
        const QString started = dir.filePath(u"started"_s);
        writeFile(program + u"/Tolvin"_s, "#!/bin/sh\necho started > '" + started.toUtf8() + "'\n");
        QFile::setPermissions(program + u"/Tolvin"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TOLVIN_INSTANCE"_s, u"TolvinUpdateTest-"_s + QString::number(QCoreApplication::applicationPid()));
        env.remove(u"TOLVIN_PROGRAM"_s);
        p.setProcessEnvironment(env);
        p.start(program + u"/runUpdate"_s, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(readFile(program + u"/SampleSignIO.mdb"_s), QByteArray("new template"));
        QCOMPARE(readFile(data + u"/UnZip/previous/SampleSignIO.mdb"_s), QByteArray("old template"));
        QTRY_VERIFY(QFileInfo::exists(started));
        QVERIFY(readFile(data + u"/UnZip/runUpdate.log"_s).contains("SampleSignIO.mdb"));
    }
};

TOLVIN_TEST(TestUpdate)
#include "tst_update.moc"
