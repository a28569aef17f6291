#include "Fun/SettingKeys.h"
#include "base/Constants.h"
#include "app/SingleInstance.h"
#include "base/WorkingDatabase.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesFoldersAndDatabase()
    {
        TestEnv env(false);
        QVERIFY(!QFileInfo::exists(env.dataFolder()));
        int conversions = 0;
        const auto r = OpenWorkingDatabase(*env.ctx, [&] { ++conversions; });
        QVERIFY2(r.opened, qPrintable(r.error));
        for (const QString& sub : {u""_s, u"/Backup"_s, u"/CSV"_s, u"/查核資料檔案"_s})
            QVERIFY2(QFileInfo(env.dataFolder() + sub).isDir(), qPrintable(sub));
        QVERIFY(QFileInfo::exists(env.workingDbPath()));
        QVERIFY(env.dm->TableExists(u"PSIO"_s));
        QCOMPARE(conversions, 0);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // A data folder that cannot be created is said as such, in Chinese, naming the folder; it is
    // not reported as a missing database file.
    void dataFolderThatCannotBeCreated()
    {
        TestEnv env(false);
        QFile blocker(env.root() + u"/blocker"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = env.root() + u"/blocker/data"_s;
        env.settings->write(Keys::DataBaseLocationPath, QDir::toNativeSeparators(folder));
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!r.opened);
        QCOMPARE(env.prompter.shown().size(), 1);
        const QString text = env.prompter.lastText();
        QVERIFY2(text.startsWith(u"資料庫資料夾無法建立："_s), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(env.root() + u"/blocker"_s) + u" 不是資料夾"_s), qPrintable(text));
        QVERIFY(!text.contains(u"找不到資料庫檔案"_s));
    }

    // A working database that is no database: Chinese cause first, the engine's text after it.
    void notADatabaseIsExplained()
    {
        TestEnv env(false);
        QVERIFY(QDir().mkpath(env.dataFolder()));
        QFile bad(env.workingDbPath());
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
        bad.close();
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!r.opened);
        const QString text = env.prompter.lastText();
        QVERIFY2(text.startsWith(u"資料庫無法開啟 "_s + QDir::toNativeSeparators(env.workingDbPath())
                                 + u"：這個檔案不是資料庫或已損毀"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(u"\nfile is not a database"_s), qPrintable(text));
    }

    void existingDatabaseIsKept()
    {
        TestEnv env;
        QVERIFY(env.dm->ExecSql(u"insert into PSIO (IDNO, IODATE) values ('A1', '1130501')"_s));
        env.dm->closeWorking();
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(r.opened);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
    }

    // The version keys are rewritten at every activation, trailing blanks included.
    void versionKeysWritten()
    {
        TestEnv env(false);
        OpenWorkingDatabase(*env.ctx);
        const QString version = env.dm->QueryScalar(DatabaseVersionQuery()).toString();
        QVERIFY(!version.isEmpty());
        QCOMPARE(env.settings->ReadSetting(u"Base"_s, u"DB Version "_s, {}, u"missing"_s), version);
        QCOMPARE(env.settings->read(Keys::ExeVersion), QStringLiteral(TOLVIN_VERSION_TEXT));
        QVERIFY(!env.settings->read(Keys::ExeDateTime).isEmpty());
        env.settings->write(Keys::DbVersion, u"old"_s);
        OpenWorkingDatabase(*env.ctx);
        QCOMPARE(env.settings->read(Keys::DbVersion), version);
    }

    // A different version leads to the message and the conversion, at every activation.
    void versionMismatch()
    {
        TestEnv env;
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = 'older' where CODE_TYPE = 'DBVersion'"_s));
        int conversions = 0;
        for (int round = 1; round <= 2; ++round) {
            const auto r = OpenWorkingDatabase(*env.ctx, [&] { ++conversions; });
            QVERIFY(r.versionMismatch);
            QCOMPARE(conversions, round);
            QCOMPARE(env.prompter.lastText(), u"資料庫版本不一致 必須先執行資料庫備份轉換作業"_s);
        }
    }

    void missingTemplateAndDatabase()
    {
        TestEnv env(false);
        QFile::remove(env.paths->templateFile());
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!r.opened);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(env.prompter.shown().size(), 1);
        QVERIFY(!QFileInfo::exists(env.workingDbPath())); // never an empty database in its place
    }

    void networkDatabaseNotConfigured()
    {
        TestEnv env(false);
        env.settings->write(Keys::UseNetDB, u"True"_s);
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!r.opened);
        QVERIFY(env.prompter.lastText().startsWith(u"網路資料庫連線字串未設定"_s));
    }

    void singleInstanceLock()
    {
        const QString name = u"TolvinTest-"_s + QString::number(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(first.acquire());
        SingleInstance second(name);
        QVERIFY(!second.acquire());
    }

    // A second start of the real program ends at once without a window.
    void secondProcessEndsAtOnce()
    {
        const QString exe = QCoreApplication::applicationDirPath() + u"/../Tolvin"_s;
        if (!QFileInfo::exists(exe))
            QSKIP("program not built");
        const QString name = u"TolvinProc-"_s + QString::number(QCoreApplication::applicationPid());
        SingleInstance holder(name); // stands in for the running first instance
        QVERIFY(holder.acquire());
        TestEnv env(false);
        QProcess p;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(u"TOLVIN_INSTANCE"_s, name);
        pe.insert(u"TOLVIN_HOME"_s, env.paths->programFolder());
        pe.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(pe);
        QElapsedTimer t;
        t.start();
        p.start(exe, {});
        QVERIFY(p.waitForFinished(5000));
        QVERIFY(t.elapsed() < 1000);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(env.dataFolder())); // it did nothing
    }
};

TOLVIN_TEST(TestStartup)
#include "tst_startup.moc"
