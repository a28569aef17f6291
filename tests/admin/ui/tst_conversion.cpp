/*
 * Tests the conversion that backs up the working SQLite database and rebuilds it from the
 * template, and the screens that start it. Each test builds a TestEnv and prepares the working
 * file: it adds rows, changes the schema, blocks the backup folder or holds a second connection
 * open. It then creates DatabaseConversion with the file set from filesOf, sometimes with a
 * progress callback, and calls run with the data module, a backup path and a backup-only flag.
 * Afterwards it checks the result's ok flag and message, file hashes, the reopened working
 * connection and table contents. The helpers open their own named connections and remove them once
 * the connection objects go out of scope, so no file stays held. The screen tests drive the
 * dialogs through object names and WhenModal handlers.
 */
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "admin/DatabaseConversion.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TfrmCopyTable.h"
#include "base/WorkingDatabase.h"
#include "app/ui/Screens.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/support/Builders.h"
#include "tests/support/PgServer.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened. Tests
// compare hashes taken before and after a run to prove the working file was not changed by a
// single byte.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a database file of the test's own making, then lets it go.
void runOn(const QString& path, const QStringList& statements)
{
    // A fixed connection name is used, so the QSqlDatabase copy must be destroyed when the inner
    // scope ends before removeDatabase runs; otherwise Qt reports the connection as still in use.
    const QString name = u"conversion-test-file"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        // On failure, QVERIFY records the failure and returns from runOn only, not from the test
        // that called it.
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + u" : "_s + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Opens the file read-only, so checking a backup cannot alter it. If the open fails, the returned
// QVariant is invalid, which reads as 0 or an empty string in the comparisons.
QVariant scalarOn(const QString& path, const QString& sql)
{
    const QString name = u"conversion-test-read"_s;
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open())
            v = QueryScalarOn(sql, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// The rebuild member of this file set is the scratch path that durability looks for among open
// connections.
DatabaseConversion::Files filesOf(const TestEnv& env)
{
    return DatabaseConversion::FilesFor(env.dataFolder(), env.paths->templateFile());
}

// This name is what ProposedBackupName gives for 2024-05-01 09:00:00, the clock time
// screenBackupOnly sets, so the screen's backup lands at this same path.
QString backupFileOf(const TestEnv& env)
{
    return env.dataFolder() + u"/Backup/20240501090000_SignIoBackup.mdb"_s;
}

QString templateVersion(const TestEnv& env)
{
    // Reads the version from the template connection; a converted database must end up reporting
    // this same value.
    return QueryScalarOn(DatabaseVersionQuery(), env.dm->ConSample()).toString();
}

// A working database as an older version of the program left it: old table names, the old key
// column, a column since removed, one not yet added, and a yes/no column that is now text.
void makeOlderDatabase(const QString& path)
{
    // Deleting first makes runOn create a fresh file holding only the tables below.
    QFile::remove(path);
    // The fixture has three workshops, one with a blank key. The first two PSIO rows share the
    // 15-character key '11300000001A001' on dates 1130501 and 1130502. The PSIO row with RID 30
    // uses a 13-character key, and the one with RID 40 already ends in a time. Record numbers are
    // 10 to 40. SYS_CODE has one row of each kind the conversion treats differently.
    runOn(path, {
        u"CREATE TABLE 課程基本資料 (識別碼 varchar(10), CourseId varchar(20), Echelon varchar(2), Course varchar(100),"
        " DateStart varchar(10), Bookin boolean, OldNote varchar(50))"_s,
        u"INSERT INTO 課程基本資料 VALUES ('1', '11300000001', '00', '舊講習', '2024/05/01', 1, '不要了')"_s,
        u"INSERT INTO 課程基本資料 VALUES ('  ', '11300000002', '00', '無鍵', '2024/05/02', 0, NULL)"_s,
        u"INSERT INTO 課程基本資料 VALUES ('3', '11300000003', '01', '第三', '2024/05/03', 0, NULL)"_s,
        u"CREATE TABLE Course (RID INTEGER PRIMARY KEY AUTOINCREMENT, INDEX_KEY varchar(25), CNo4 varchar(4),"
        " DateStart varchar(10), TimeStart varchar(5), Hours integer)"_s,
        u"INSERT INTO Course (INDEX_KEY, CNo4, DateStart, TimeStart, Hours) VALUES ('1130000000100', 'A001', '2024/05/01', '09:00', 3)"_s,
        u"CREATE TABLE 報名資料 (RID INTEGER PRIMARY KEY AUTOINCREMENT, INDEX_KEY varchar(25), ID varchar(10),"
        " NAME varchar(30), Score boolean, Retired varchar(10))"_s,
        u"INSERT INTO 報名資料 (INDEX_KEY, ID, NAME, Score) VALUES ('1130000000100', 'A123456789', '王小明', -1)"_s,
        u"INSERT INTO 報名資料 (INDEX_KEY, ID, NAME, Score) VALUES ('1130000000100', 'B223456789', '李小華', 0)"_s,
        u"CREATE TABLE PSIO (DOOR varchar(2), IDNO varchar(10), IODATE varchar(7), IOTIME varchar(6),"
        " IOTYPE varchar(1), INDEX_KEY varchar(25), RID INTEGER PRIMARY KEY AUTOINCREMENT)"_s,
        u"INSERT INTO PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, RID) VALUES ('A1', '1130501', '085500', '0', '11300000001A001', 10)"_s,
        u"INSERT INTO PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, RID) VALUES ('A1', '1130502', '085500', '0', '11300000001A001', 20)"_s,
        u"INSERT INTO PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, RID) VALUES ('A1', '1130501', '120000', '1', '1130000000100', 30)"_s,
        u"INSERT INTO PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, RID) VALUES ('A1', '1130501', '130000', '2', '11300000001A00113:00', 40)"_s,
        u"CREATE TABLE SYS_CODE (RID INTEGER PRIMARY KEY AUTOINCREMENT, TABLENAME varchar(50), CODE_TYPE varchar(50),"
        " CODE_SEQ varchar(50), CODE_DESC varchar(255), MARK varchar(50), Orders varchar(10), RW varchar(10))"_s,
        u"INSERT INTO SYS_CODE (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, Orders, RW) VALUES ('資料庫版本', 'DBVersion', '20000101', '資料庫版本', '01', '0000000')"_s,
        u"INSERT INTO SYS_CODE (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, MARK, Orders, RW) VALUES ('02', 'PSPN_DBGRID1', 'NAME', '學員姓名', '12', '02', '1000000')"_s,
        u"INSERT INTO SYS_CODE (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, Orders, RW) VALUES ('01', '自訂代碼', '01', '本站專用', '01', '1100000')"_s,
        u"CREATE TABLE SYS_Help (RID INTEGER PRIMARY KEY AUTOINCREMENT, helpID varchar(50), JobScreen varchar(50),"
        " HelpText text, HelpText2 text)"_s,
        u"INSERT INTO SYS_Help (helpID, JobScreen, HelpText, HelpText2) VALUES ('簽到首頁', '簽到首頁', '舊的系統說明', '本站的說明')"_s,
        u"INSERT INTO SYS_Help (helpID, JobScreen, HelpText, HelpText2) VALUES ('早已不存在', '舊畫面', '舊', '舊的自訂')"_s,
    });
}

} // namespace

// QtTest calls init before each private slot and runs the slots in the order they are declared.
class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // progressTexts only checks text and number formatting, so it is the one test that still
        // runs when working against the server.
        if (PgServer::workingOnServer() && QByteArray(QTest::currentTestFunction()) != "progressTexts")
            QSKIP("backup and rebuild of the SQLite file; the server's have tests of their own");
    }
    void progressTexts()
    {
        // A Rows stage for table PSIO at row 7 of 120.
        ConversionProgress p{ConversionProgress::Stage::Rows, u"PSIO"_s, 7, 120};
        QCOMPARE(p.tableText(), u"資料表：PSIO 轉換中 "_s);
        QCOMPARE(p.rowText(), u"120筆之 第 7      "_s);
        // The bar runs from 1 to total + 1, so 120 rows give the range 1..121 and the value is the
        // row number, 7.
        QCOMPARE(p.barMinimum(), 1);
        QCOMPARE(p.barMaximum(), 121);
        QCOMPARE(p.barValue(), 7);
        // Switching only the stage changes the texts; the table name and counts stay as they were.
        p.stage = ConversionProgress::Stage::Finished;
        QCOMPARE(p.tableText(), u"PSIO     Process finish  "_s);
        // Finished moves the bar to its maximum whatever the row value was.
        QCOMPARE(p.barValue(), p.barMaximum());
        // The networked database's backup counts rows of all tables; its indexes take a while.
        const ConversionProgress server{ConversionProgress::Stage::Backup, u"PSIO"_s, 2500, 10000};
        // Backup puts its own prefix before the table name, and the row text keeps the same count
        // format as Rows.
        QCOMPARE(server.tableText() + server.rowText(), u"資料庫備份中 PSIO10000筆之 第 2500      "_s);
        QCOMPARE(server.barValue(), 2500);
        // Without a table name the row text is empty even though counts are set.
        QCOMPARE((ConversionProgress{ConversionProgress::Stage::Backup, {}, 10, 100}.rowText()), QString());
        const ConversionProgress index{ConversionProgress::Stage::Index, u"IX_PSIO_Match"_s, 0, 0};
        QCOMPARE(index.tableText(), u"建立索引 IX_PSIO_Match"_s);
        // For Index with a count of 0 the maximum is 0, not the total + 1 that Rows gives.
        QCOMPARE(index.barMaximum(), 0);
        // The timestamp is written as year, month, day, hour, minute, second with zero padding:
        // 9:03:07 becomes 090307.
        QCOMPARE(DatabaseConversion::ProposedBackupName(QDateTime(QDate(2024, 5, 1), QTime(9, 3, 7))),
                 u"20240501090307_SignIoBackup.mdb"_s);
        // The folder is trimmed of surrounding spaces before it is joined to the name with a
        // slash.
        QCOMPARE(DatabaseConversion::BackupFilePath(u" /tmp/b  "_s, u"x.mdb"_s), u"/tmp/b/x.mdb"_s);
    }

    // A backup holds what another kiosk's connection still keeps in the WAL file, the working
    // database is left as it was, and the working connection is open afterwards.
    void backupOnly()
    {
        // Working database with one workshop and one sign, written through the kiosk's own
        // connection.
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        AddSign(*env.dm, key + u"A001"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        // A second connection keeps the WAL from being folded in when the kiosk's closes.
        const QString other = u"other-kiosk"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, other);
            db.setDatabaseName(env.workingDbPath());
            QVERIFY(db.open());
            // The second connection sees the first sign, which confirms both connections share the
            // file.
            QVERIFY(QueryScalarOn(u"select count(*) from PSIO"_s, db).toInt() == 1);
            // This sign is written while the other connection is open, so it stays in the WAL
            // file; the size check below proves that.
            AddSign(*env.dm, key + u"A001"_s, u"A2"_s, u"1130501"_s, u"090100"_s, u"0"_s);
            QVERIFY(QFileInfo(env.workingDbPath() + u"-wal"_s).size() > 0);

            // Hash taken before the backup; matching it afterwards shows the backup did not fold
            // the WAL into the main file.
            const QByteArray before = fileHash(env.workingDbPath());
            DatabaseConversion conversion(filesOf(env));
            // The last argument true asks for a backup only, with no rebuild.
            const auto result = conversion.run(*env.dm, backupFileOf(env), true);
            QVERIFY2(result.ok, qPrintable(result.message));
            QCOMPARE(result.message, u"備份完成"_s);
            QCOMPARE(fileHash(env.workingDbPath()), before);
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
        // Two signs in the backup prove it includes the row that was still only in the WAL.
        QCOMPARE(scalarOn(backupFileOf(env), u"select count(*) from PSIO"_s).toInt(), 2);
        // For a sound database, integrity_check returns the single value 'ok'.
        QCOMPARE(scalarOn(backupFileOf(env), u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        // A backup-only run never leaves the rebuild's scratch file behind.
        QVERIFY(!QFileInfo::exists(env.dataFolder() + u"/SignIOTemp.mdb"_s));
    }

    // An existing backup of the same name is replaced.
    void backupReplacesOlderFile()
    {
        TestEnv env;
        // A non-database file is put where the backup will go, to show it gets replaced and not
        // appended to or refused.
        QDir().mkpath(env.dataFolder() + u"/Backup"_s);
        QFile stale(backupFileOf(env));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not a database");
        stale.close();
        DatabaseConversion conversion(filesOf(env));
        QVERIFY(conversion.run(*env.dm, backupFileOf(env), true).ok);
        // A fresh TestEnv database has the template's version, so a backup that reads back that
        // version is a real copy of it.
        QCOMPARE(scalarOn(backupFileOf(env), DatabaseVersionQuery()).toString(), templateVersion(env));
    }

    void backupFailureConvertsNothing()
    {
        TestEnv env;
        // Marking the version as older makes a conversion due, so the failed backup is the only
        // thing stopping it.
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = 'older' where CODE_TYPE = 'DBVersion'"_s));
        // The connection is closed so the hash is taken of a file with no pending WAL content.
        env.dm->closeWorking();
        const QByteArray before = fileHash(env.workingDbPath());
        // The backup folder's place is taken by a file, so no backup can be written there.
        QFile blocker(env.dataFolder() + u"/Backup"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DatabaseConversion conversion(filesOf(env));
        // false asks for backup followed by conversion; the failing backup must stop the run
        // before any rebuild starts.
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.startsWith(u"資料庫備份失敗，未進行轉換"_s), qPrintable(result.message));
        QCOMPARE(fileHash(env.workingDbPath()), before);
        // Even on failure the working connection is reopened, and the version read through it is
        // unchanged.
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(DatabaseVersionQuery()).toString(), u"older"_s);
    }

    void blankBackupFolderRefused()
    {
        TestEnv env;
        DatabaseConversion conversion(filesOf(env));
        // The folder is only spaces, which is blank after trimming.
        const auto result = conversion.run(*env.dm, DatabaseConversion::BackupFilePath(u"  "_s, u"x.mdb"_s), true);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(u"備份目錄未設定"_s), qPrintable(result.message));
        // Checks that nothing was written under the bare name x.mdb in the current directory.
        QVERIFY(!QFileInfo::exists(u"x.mdb"_s));
        QVERIFY(env.dm->Con1().isOpen());
    }

    // Another program with the database open (its WAL file still there) keeps the rebuild from
    // replacing the file under it.
    void rebuildRefusedWhileDatabaseInUse()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        AddSign(*env.dm, key + u"A001"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        // The older version makes a rebuild due; the open second connection is the only thing that
        // should stop it.
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = 'older' where CODE_TYPE = 'DBVersion'"_s));
        const QString other = u"other-program"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, other);
            db.setDatabaseName(env.workingDbPath());
            QVERIFY(db.open());
            QVERIFY(QueryScalarOn(u"select count(*) from PSIO"_s, db).toInt() == 1);
            // Found before any work: nothing is backed up, copied or converted meanwhile, so
            // the other program's signs are never held up.
            QList<ConversionProgress::Stage> stages;
            // The callback records every progress stage reported, so an empty list proves the
            // refusal came before any step started.
            DatabaseConversion conversion(filesOf(env), [&](const ConversionProgress& p) { stages.append(p.stage); });
            const auto result = conversion.run(*env.dm, backupFileOf(env), false);
            QVERIFY(!result.ok);
            // The message must both give the reason and tell the user to close the other program
            // first.
            QVERIFY2(result.message.contains(u"資料庫正由其他程式使用中"_s), qPrintable(result.message));
            QVERIFY2(result.message.contains(u"請先關閉"_s), qPrintable(result.message));
            QCOMPARE(stages.size(), 0);
            QVERIFY(!QFileInfo::exists(backupFileOf(env)));
            QVERIFY(!QFileInfo::exists(env.dataFolder() + u"/SignIOTemp.mdb"_s));
            // The other program writes while the refusal is shown.
            QSqlQuery write(db);
            // The other program can still write after the refusal, which shows the run left no
            // lock or open transaction on the file.
            QVERIFY(write.exec(u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY) "
                               "values ('A2', '1130501', '090000', '0', 'X')"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(DatabaseVersionQuery()).toString(), u"older"_s);
        // One sign from the fixture and one from the other program make 2; the version is still
        // 'older', so nothing was converted.
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
    }

    // A site's own tables, which the template does not have, are carried over as they are (rows,
    // record numbers, indexes) and named in the result; the report's scratch tables are not.
    void siteTablesAreCarriedAndListed()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        // A site table with an AUTOINCREMENT key, a real column and its own index, all of which
        // must survive the rebuild.
        QVERIFY(dm.ExecSql(u"create table MyNotes (RID INTEGER PRIMARY KEY AUTOINCREMENT, Note varchar(50), "
                           "Amount real)"_s));
        QVERIFY(dm.ExecSql(u"create index IX_MyNotes_Note on MyNotes (Note)"_s));
        QVERIFY(dm.ExecSql(u"insert into MyNotes (RID, Note, Amount) values (7, '場地押金', 1500.5)"_s));
        QVERIFY(dm.ExecSql(u"insert into MyNotes (RID, Note, Amount) values (9, '便當, 40 份', NULL)"_s));
        // The table name holds a space and embedded double quotes, so the copy must quote
        // identifiers correctly.
        QVERIFY(dm.ExecSql(u"create table \"本站 \"\"名單\"\"\" (ID varchar(10), Kind varchar(5))"_s));
        QVERIFY(dm.ExecSql(u"insert into \"本站 \"\"名單\"\"\" values ('A123456789', 'VIP')"_s));
        // A report scratch table; it is dropped in the rebuild and not listed as a site table.
        QVERIFY(dm.ExecSql(u"create table IO_RPT200 (IDNO char(10))"_s));
        QVERIFY(dm.ExecSql(u"insert into IO_RPT200 values ('A1')"_s));
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(dm, backupFileOf(env), false);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Names come back unquoted, in this order.
        QCOMPARE(result.siteTables, (QStringList{u"MyNotes"_s, u"本站 \"名單\""_s}));
        // The message joins the names with '、'.
        QVERIFY2(result.message.contains(u"MyNotes、本站 \"名單\""_s), qPrintable(result.message));
        QVERIFY(dm.Con1().isOpen());
        // Record numbers 7 and 9 are kept as they were, and the comma inside the text does not
        // split the value.
        QCOMPARE(dm.QueryColumnList(u"Note"_s, u"select RID || ':' || Note as Note from MyNotes order by RID"_s),
                 (QStringList{u"7:場地押金"_s, u"9:便當, 40 份"_s}));
        QCOMPARE(dm.QueryScalar(u"select Amount from MyNotes where RID = 7"_s).toDouble(), 1500.5);
        QCOMPARE(dm.QueryScalar(u"select count(*) from sqlite_master where type = 'index' and name = 'IX_MyNotes_Note'"_s)
                     .toInt(),
                 1);
        QCOMPARE(dm.QueryScalar(u"select Kind from \"本站 \"\"名單\"\"\""_s).toString(), u"VIP"_s);
        QVERIFY(!dm.TableExists(u"IO_RPT200"_s));
        // New rows go on after the carried record numbers.
        QVERIFY(dm.ExecSql(u"insert into MyNotes (Note) values ('新')"_s));
        // With 9 as the highest carried RID, the next AUTOINCREMENT value is 10.
        QCOMPARE(dm.QueryScalar(u"select max(RID) from MyNotes"_s).toInt(), 10);
    }

    // The backup and the rebuilt database hold national IDs: they get the working database's
    // permissions, not those every new file gets.
    void backupKeepsThePermissions_data()
    {
        // Mode is an octal Unix permission value, and backupOnly picks which kind of run is
        // checked.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("backupOnly");
        QTest::newRow("owner only, backup") << 0600 << true;
        QTest::newRow("owner and group, backup") << 0640 << true;
        QTest::newRow("owner only, conversion") << 0600 << false;
    }
    void backupKeepsThePermissions()
    {
        QFETCH(int, mode);
        QFETCH(bool, backupOnly);
        TestEnv env;
        // Maps octal bits to QFile flags; for example 0640 gives ReadOwner, WriteOwner and
        // ReadGroup.
        const auto permissionsOf = [](int m) {
            QFile::Permissions p;
            const std::pair<int, QFile::Permission> bits[] = {
                {0400, QFile::ReadOwner}, {0200, QFile::WriteOwner}, {0100, QFile::ExeOwner},
                {0040, QFile::ReadGroup}, {0020, QFile::WriteGroup}, {0010, QFile::ExeGroup},
                {0004, QFile::ReadOther}, {0002, QFile::WriteOther}, {0001, QFile::ExeOther}};
            for (const auto& [bit, flag] : bits)
                if (m & bit)
                    p |= flag;
            return p;
        };
        // Masking with 0777 leaves out the ReadUser, WriteUser and ExeUser flags, which describe
        // the running user and not the file's mode.
        const QFile::Permissions mask = permissionsOf(0777);
        // The mode is set on the working file first, so the run has something other than the
        // default mode to copy.
        QVERIFY(QFile::setPermissions(env.workingDbPath(), permissionsOf(mode)));
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), backupOnly);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(QFileInfo(backupFileOf(env)).permissions() & mask, permissionsOf(mode));
        // In the conversion row this checks the rebuilt file that took the working file's place.
        QCOMPARE(QFileInfo(env.workingDbPath()).permissions() & mask, permissionsOf(mode));
    }

    void rebuildFromOlderSchema()
    {
        TestEnv env;
        // The kiosk connection is closed so the older database can replace the working file.
        env.dm->closeWorking();
        makeOlderDatabase(env.workingDbPath());
        QStringList tables;
        QStringList finished;
        QStringList rowTexts;
        // The callback collects each distinct table text seen in the Rows stage, every Finished
        // text, and the PSIO row texts with a value above 0.
        DatabaseConversion conversion(filesOf(env), [&](const ConversionProgress& p) {
            if (p.stage == ConversionProgress::Stage::Rows && !tables.contains(p.tableText()))
                tables.append(p.tableText());
            if (p.stage == ConversionProgress::Stage::Finished)
                finished.append(p.tableText());
            if (p.stage == ConversionProgress::Stage::Rows && p.table == u"PSIO"_s && p.value > 0)
                rowTexts.append(p.rowText());
        });
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY2(result.ok, qPrintable(result.message));
        // A full conversion with no site tables reports success with an empty message, unlike a
        // backup-only run.
        QVERIFY(result.message.isEmpty());
        QVERIFY(env.dm->Con1().isOpen());
        QVERIFY(!QFileInfo::exists(env.dataFolder() + u"/SignIOTemp.mdb"_s)); // renamed into place
        // The backup keeps the old layout, with its two roster rows under the old table name.
        QCOMPARE(scalarOn(backupFileOf(env), u"select count(*) from 報名資料"_s).toInt(), 2);

        // Steps in their order; tables the old database lacks are announced and skipped.
        QCOMPARE(tables.mid(0, 8), (QStringList{u"資料表：LOG 轉換中 "_s, u"資料表：Courses 轉換中 "_s,
                                                u"資料表：Course 轉換中 "_s, u"資料表：Booking 轉換中 "_s,
                                                u"資料表：TimeLog 轉換中 "_s, u"資料表：SYS_CODE 轉換中 "_s,
                                                u"資料表：SYS_Help 轉換中 "_s, u"資料表：PSIO 轉換中 "_s}));
        QVERIFY(finished.contains(u"PSIO     Process finish  "_s));
        // The four PSIO rows are reported one by one as 1 to 4 of 4; the value-0 report is
        // filtered out above.
        QCOMPARE(rowTexts, (QStringList{u"4筆之 第 1      "_s, u"4筆之 第 2      "_s, u"4筆之 第 3      "_s,
                                        u"4筆之 第 4      "_s}));

        TDM& dm = *env.dm;
        QCOMPARE(dm.QueryScalar(DatabaseVersionQuery()).toString(), templateVersion(env));
        // Workshops from "課程基本資料" keyed by "識別碼": the blank key is not carried, the
        // removed column is gone, the added one keeps its default, new record numbers in order.
        QCOMPARE(dm.QueryColumnList(u"CourseId"_s, u"select CourseId from Courses order by RID"_s),
                 (QStringList{u"11300000001"_s, u"11300000003"_s}));
        QCOMPARE(dm.QueryColumnList(u"RID"_s, u"select RID from Courses order by RID"_s), (QStringList{u"1"_s, u"2"_s}));
        // The boolean 1 is carried as 1.
        QCOMPARE(dm.QueryScalar(u"select Bookin from Courses where CourseId = '11300000001'"_s).toInt(), 1);
        // CourseContent has no source column, so it keeps the template's default, which reads as
        // null here.
        QVERIFY(dm.QueryScalar(u"select CourseContent from Courses where CourseId = '11300000001'"_s).isNull());
        QVERIFY(!FieldExistsOn(u":OldNote!"_s, u"Courses"_s, dm.Con1()));
        // The roster from "報名資料"; its yes/no Score is text now.
        QCOMPARE(dm.QueryColumnList(u"Score"_s, u"select Score from Booking order by RID"_s),
                 (QStringList{u"Y"_s, u"N"_s}));
        QCOMPARE(dm.QueryScalar(u"select NAME from Booking where ID = 'B223456789'"_s).toString(), u"李小華"_s);
        QCOMPARE(dm.QueryScalar(u"select Hours from Course"_s).toInt(), 3);
        // Signs: a 15-character key gets its course's start when there is such a course that day.
        QCOMPARE(dm.QueryColumnList(u"INDEX_KEY"_s, u"select INDEX_KEY from PSIO order by RID"_s),
                 (QStringList{u"11300000001A00109:00"_s, u"11300000001A001"_s, u"1130000000100"_s,
                              u"11300000001A00113:00"_s}));
        // The old record numbers 10, 20, 30 and 40 are renumbered 1 to 4.
        QCOMPARE(dm.QueryColumnList(u"RID"_s, u"select RID from PSIO order by RID"_s),
                 (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        // The template's indexes come along, the duplicate check's among them.
        QVERIFY(IndexExistsIn(u"IX_PSIO_Person_Day_Kind"_s, dm.Con1()));
        // Codes: RW "0000000" not carried; another RW replaces the template row's content but
        // the template's RW stays; a code the template lacks is added with its own RW.
        QCOMPARE(dm.QueryScalar(u"select count(*) from sys_code where CODE_TYPE = 'DBVersion'"_s).toInt(), 1);
        // The old row's description and MARK replace the template row's content.
        QCOMPARE(dm.QueryScalar(u"select CODE_DESC from sys_code where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s).toString(),
                 u"學員姓名"_s);
        QCOMPARE(dm.QueryScalar(u"select MARK from sys_code where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s).toString(),
                 u"12"_s);
        QCOMPARE(dm.QueryScalar(u"select RW from sys_code where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s),
                 QueryScalarOn(u"select RW from sys_code where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s,
                               dm.ConSample()));
        QCOMPARE(dm.QueryScalar(u"select RW from sys_code where CODE_TYPE = '自訂代碼'"_s).toString(), u"1100000"_s);
        // The only extra row compared with the template is the site's own code.
        QCOMPARE(dm.QueryScalar(u"select count(*) from sys_code"_s).toInt(),
                 QueryScalarOn(u"select count(*) from sys_code"_s, dm.ConSample()).toInt() + 1);
        // Help: only the site's own text comes along; rows the template lacks are dropped.
        QCOMPARE(dm.QueryScalar(u"select HelpText2 from SYS_Help where helpID = '簽到首頁' and JobScreen = '簽到首頁'"_s).toString(),
                 u"本站的說明"_s);
        QCOMPARE(dm.QueryScalar(u"select HelpText from SYS_Help where helpID = '簽到首頁' and JobScreen = '簽到首頁'"_s),
                 QueryScalarOn(u"select HelpText from SYS_Help where helpID = '簽到首頁' and JobScreen = '簽到首頁'"_s,
                               dm.ConSample()));
        QCOMPARE(dm.QueryScalar(u"select count(*) from SYS_Help where helpID = '早已不存在'"_s).toInt(), 0);
    }

    // A current database converts onto itself without losing a row, including the tables the
    // steps do not name and the roster next to the empty "報名資料" the template carries.
    void rebuildKeepsCurrentData()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        AddTrainees(*env.dm, key, 5);
        // This key already ends in the course time, so the rebuild must keep it unchanged.
        AddSign(*env.dm, key + u"A00109:00"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        // PSPN and TimeLog get rows so tables outside the roster steps are counted too.
        QVERIFY(env.dm->ExecSql(u"insert into PSPN (ID, NAME) values ('A123456789', '王小明')"_s));
        QVERIFY(env.dm->ExecSql(u"insert into TimeLog (TimeStr, STATUS) values ('1130501085900', 'OK')"_s));
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Each table must hold exactly the rows written above; five trainees go into Booking.
        for (const auto& [table, rows] : {std::pair{u"Booking"_s, 5}, {u"Courses"_s, 1}, {u"Course"_s, 1},
                                          {u"PSIO"_s, 1}, {u"PSPN"_s, 1}, {u"TimeLog"_s, 1}})
            QCOMPARE(env.dm->QueryScalar(u"select count(*) from "_s + table).toInt(), rows);
    }

    // Every connection the program opens keeps what it writes as promised: the working database
    // in WAL with every commit synced to disk (synchronous FULL = 2); the template with a rollback
    // journal, as it is copied as a file, and synced as well; the rebuild's scratch copy without
    // journal or syncing (it is thrown away on any failure and synced once before it takes the
    // working database's place); the working database on the rebuilt file as before.
    void durability_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("synchronous");
        QTest::newRow("working") << u"working"_s << u"wal"_s << 2;
        QTest::newRow("template") << u"template"_s << u"delete"_s << 2;
        QTest::newRow("rebuild") << u"rebuild"_s << u"off"_s << 0;
        QTest::newRow("working on the rebuilt file") << u"rebuilt"_s << u"wal"_s << 2;
    }
    void durability()
    {
        QFETCH(QString, connection);
        QFETCH(QString, journal);
        QFETCH(int, synchronous);
        TestEnv env;
        // Sentinel values that make a case fail visibly if the expected connection was never read.
        QString gotJournal = u"(not seen)"_s;
        int gotSynchronous = -1;
        const auto read = [&](const QSqlDatabase& db) {
            gotJournal = QueryScalarOn(u"PRAGMA journal_mode"_s, db).toString();
            gotSynchronous = QueryScalarOn(u"PRAGMA synchronous"_s, db).toInt();
        };
        if (connection == u"working"_s) {
            read(env.dm->Con1());
        } else if (connection == u"template"_s) {
            read(env.dm->ConSample());
        } else {
            // Connections are matched by file, via QFileInfo equality, because their names are not
            // known here.
            const QFileInfo scratch(filesOf(env).rebuild);
            DatabaseConversion conversion(filesOf(env), [&](const ConversionProgress& p) {
                // The scratch connection is only read during the Rows stage, while it is certain
                // to be open.
                if (connection != u"rebuild"_s || p.stage != ConversionProgress::Stage::Rows)
                    return;
                // Every registered connection is checked without opening any (the false argument),
                // and only open ones on the scratch file are read.
                for (const QString& name : QSqlDatabase::connectionNames()) {
                    const QSqlDatabase db = QSqlDatabase::database(name, false);
                    if (db.isOpen() && QFileInfo(db.databaseName()) == scratch)
                        read(db);
                }
            });
            const auto result = conversion.run(*env.dm, backupFileOf(env), false);
            QVERIFY2(result.ok, qPrintable(result.message));
            // After the run, the kiosk connection points at the rebuilt file.
            if (connection == u"rebuilt"_s)
                read(env.dm->Con1());
        }
        QCOMPARE(gotJournal, journal);
        QCOMPARE(gotSynchronous, synchronous);
    }

    void interruptedRebuildKeepsDatabase_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        // The expected text names the table and the row number at which the rebuild stopped.
        QTest::newRow("code column the template lacks") << u"code"_s << u"SYS_CODE"_s << u"資料表：SYS_CODE 第 2 筆\n"_s;
        // With the template missing there is no table to name, so the failure's table is empty.
        QTest::newRow("template missing") << u"template"_s << QString() << u"找不到範本資料庫"_s;
        QTest::newRow("sign refused by the new table") << u"sign"_s << u"PSIO"_s << u"資料表：PSIO 第 2 筆\n"_s;
    }

    void interruptedRebuildKeepsDatabase()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, table);
        QFETCH(QString, where);
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        AddSign(*env.dm, key + u"A001"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        AddSign(*env.dm, key + u"A001"_s, u"A2"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        if (spoil == u"code"_s) {
            // The extra column does not exist in the template's SYS_CODE, so copying this row must
            // fail.
            QVERIFY(env.dm->ExecSql(u"alter table sys_code add column Extra varchar(10)"_s));
            QVERIFY(env.dm->ExecSql(u"insert into sys_code (CODE_TYPE, CODE_SEQ, RW) values ('X', '1', '1000000')"_s));
        } else if (spoil == u"template"_s) {
            QVERIFY(QFile::remove(env.paths->templateFile()));
        } else {
            // The template's sign table refuses a second sign of the same person and time.
            runOn(env.paths->templateFile(), {u"CREATE UNIQUE INDEX IX_Test ON PSIO (IDNO, IOTIME)"_s});
            // Both signs already share the time 085900; giving both the same IDNO makes the second
            // row, number 2, break the index.
            QVERIFY(env.dm->ExecSql(u"update PSIO set IDNO = 'A1'"_s));
        }
        env.dm->closeWorking();
        const QByteArray before = fileHash(env.workingDbPath());
        // A non-empty hash confirms the file was readable, so the later comparison means
        // something.
        QVERIFY(!before.isEmpty());

        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY(!result.ok);
        // The message starts with the common failure text and is followed by the case's location.
        QVERIFY2(result.message.startsWith(u"資料庫轉換失敗，資料庫維持原狀。\n"_s + where),
                 qPrintable(result.message));
        QCOMPARE(conversion.failure().table, table);
        QCOMPARE(fileHash(env.workingDbPath()), before);
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
        // The backup is written before the rebuild starts, so it exists even though the rebuild
        // failed.
        QVERIFY(QFileInfo::exists(backupFileOf(env))); // the backup was made first
    }

    void screenBackupOnly()
    {
        TestEnv env;
        // A fixed clock makes the proposed backup name the one backupFileOf expects.
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)));
        TfrmCopyTable screen(*env.ctx);
        screen.show();
        auto* path = screen.findChild<QLineEdit*>(u"EditBackupPath"_s);
        auto* name = screen.findChild<QLineEdit*>(u"EditBackupName"_s);
        auto* tick = screen.findChild<QCheckBox*>(u"CheckBackupOnly"_s);
        auto* start = screen.findChild<QPushButton*>(u"BtnStart"_s);
        QCOMPARE(screen.windowTitle(), u"資料庫資料表轉換作業"_s);
        // The folder comes from the saved setting.
        QCOMPARE(path->text(), env.settings->read(Keys::BackupLocationPath));
        QCOMPARE(name->text(), u"20240501090000_SignIoBackup.mdb"_s);
        // The backup-only box starts ticked, and ticking or unticking it switches the button text
        // between backup and backup-plus-conversion.
        QVERIFY(tick->isChecked());
        QCOMPARE(start->text(), u"開始備份"_s);
        tick->click();
        QCOMPARE(start->text(), u"開始備份轉換"_s);
        tick->click();
        QCOMPARE(start->text(), u"開始備份"_s);
        QTest::mouseClick(start, Qt::LeftButton);
        // The prompter holds exactly the single message shown, the same text a backup-only run
        // returns.
        QCOMPARE(env.prompter.texts(), QStringList{u"備份完成"_s});
        // After a successful backup the dialog closes as accepted.
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo::exists(backupFileOf(env)));
        QVERIFY(env.dm->Con1().isOpen());
    }

    // The administration menu's "資料庫備份" opens the conversion screen.
    void menuOpensConversion()
    {
        TestEnv env;
        TFmSysManager menu(*env.ctx);
        bool opened = false;
        // The handler runs when the conversion dialog opens modally, marks it seen and cancels it
        // so its exec returns.
        WhenModal<TfrmCopyTable>([&](TfrmCopyTable* screen) {
            opened = true;
            screen->findChild<QPushButton*>(u"BtnCancel"_s)->click();
        });
        // The single-shot timer fires once the menu's exec loop is running. It clicks the menu
        // button and then closes the menu so exec returns.
        QTimer::singleShot(0, &menu, [&] { menu.findChild<QPushButton*>(u"SysBackup"_s)->click(); menu.close(); });
        menu.exec();
        QVERIFY(opened);
    }

    // An older database at start: the message, then the conversion screen; converting there
    // brings the database to the template's version with its signs.
    void versionMismatchAtStartConverts()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        AddSign(*env.dm, key + u"A001"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        // With the version marked older, activating the kiosk form shows the mismatch message and
        // opens the conversion dialog.
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = 'older' where CODE_TYPE = 'DBVersion'"_s));
        Screens screens(*env.ctx);
        bool converted = false;
        // The handler unticks backup-only, starts the run and reads whether the dialog accepted.
        // It rejects on failure so the modal dialog still closes.
        WhenModal<TfrmCopyTable>([&](TfrmCopyTable* screen) {
            screen->findChild<QCheckBox*>(u"CheckBackupOnly"_s)->setChecked(false);
            QTest::mouseClick(screen->findChild<QPushButton*>(u"BtnStart"_s), Qt::LeftButton);
            converted = screen->result() == QDialog::Accepted;
            if (!converted)
                screen->reject();
        });
        screens.fmTolvin->FormActivate();
        QVERIFY(env.prompter.texts().contains(u"資料庫版本不一致 必須先執行資料庫備份轉換作業"_s));
        QVERIFY2(converted, qPrintable(env.prompter.texts().join(u" | "_s)));
        QCOMPARE(env.dm->QueryScalar(DatabaseVersionQuery()).toString(), templateVersion(env));
        // The one sign written before the conversion is still there afterwards.
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        // The saved setting is updated to the new version as well.
        QCOMPARE(env.settings->read(Keys::DbVersion), templateVersion(env));
    }
};

TOLVIN_TEST(TestConversion)
#include "tst_conversion.moc"
