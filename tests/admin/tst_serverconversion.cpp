// Backup and conversion of the networked working database: the server written into a SQLite
// file (consistent while kiosks sign, brought back with the copy to an empty server), and the
// server upgraded in place in one transaction.

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "admin/DatabaseConversion.h"
#include "base/NetDatabase.h"
#include "base/WorkingDatabase.h"
#include "tests/support/Builders.h"
#include "tests/support/PgServer.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A named connection of the test's own, closed with its scope.
class Connection final
{
public:
    Connection(const QString& name, const QString& target, bool server) : m_name(name)
    {
        ok = server ? OpenPostgresConnection(name, target, &error) : OpenSqliteConnection(name, target, &error);
    }
    ~Connection() { CloseConnection(m_name); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool ok = false;
    QString error;

private:
    QString m_name;
};

qint64 count(const QString& sql, const QSqlDatabase& db, const SqlArgs& args = {})
{
    return QueryScalarOn(sql, db, args).toLongLong();
}

QString backupFileOf(const TestEnv& env)
{
    return env.dataFolder() + u"/Backup/20240501090000_SignIoBackup.mdb"_s;
}

DatabaseConversion::Files filesOf(const TestEnv& env)
{
    return DatabaseConversion::FilesFor(env.dataFolder(), env.paths->templateFile());
}

// A site with a workshop, its roster and signs, a table and a column beyond the template.
void makeSite(TestEnv& env, int signs)
{
    const QString key = AddWorkshop(*env.dm);
    AddCourse(*env.dm, key);
    AddTrainees(*env.dm, key, 20);
    for (int i = 0; i < signs; ++i)
        AddSign(*env.dm, key + u"A00109:00"_s, u"A1000000%1"_s.arg(i % 20, 2, 10, QChar(u'0')), u"1130501"_s,
                u"09%1"_s.arg(i, 4, 10, QChar(u'0')), QString::number(i % 2));
    QVERIFY(env.dm->ExecSql(u"delete from PSIO where RID = 2"_s));
    QVERIFY(env.dm->ExecSql(u"update PSIO set NET = null, SEATS = ? where RID = 3"_s, {u"A'1"_s}));
    QVERIFY(env.dm->ExecSql(u"alter table PSIO add column Remark citext"_s));
    QVERIFY(env.dm->ExecSql(u"update PSIO set Remark = ? where RID = 4"_s, {u"補登"_s}));
    QVERIFY(env.dm->ExecSql(u"create table IO_RPT900 (RID serial primary key, IDNO citext, Hours integer, Ok boolean)"_s));
    QVERIFY(env.dm->ExecSql(u"insert into IO_RPT900 (IDNO, Hours, Ok) values ('A1', 3, true), ('A2', null, false)"_s));
}

// Every row of a table as text, in RID order.
QStringList rowsOf(const QString& table, const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(u"select * from "_s + table + u" order by RID"_s))
        return {u"(unreadable)"_s};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values.append(q.value(i).isNull() ? u"<null>"_s : q.value(i).toString());
        out.append(values.join(u'|'));
    }
    return out;
}

// The code and help rows by content, without their record numbers.
QStringList codeAndHelpRows(const QSqlDatabase& db)
{
    QStringList out = QueryColumnListOn({},
                                        u"select coalesce(TABLENAME, '') || '|' || CODE_TYPE || '|' || CODE_SEQ || '|' "
                                        "|| coalesce(CODE_DESC, '') || '|' || coalesce(MARK, '') || '|' || "
                                        "coalesce(Orders, '') || '|' || coalesce(RW, '') from sys_code"_s,
                                        db);
    out += QueryColumnListOn({},
                             u"select helpID || '|' || JobScreen || '|' || coalesce(HelpText, '') || '|' || "
                             "coalesce(HelpText2, '') from SYS_Help"_s,
                             db);
    out.sort();
    return out;
}

// The server as an older program version left it: an older version row, a table, a column and
// an index the template has since gained, the roster counter's triggers missing, and the site's
// own code and help rows.
void makeOlderServer(TestEnv& env)
{
    TDM& dm = *env.dm;
    QVERIFY(dm.ExecSql(u"update sys_code set CODE_SEQ = '19990101' where CODE_TYPE = 'DBVersion'"_s));
    QVERIFY(dm.ExecSql(u"drop table TempCard"_s));
    QVERIFY(dm.ExecSql(u"alter table Courses drop column CourseContent"_s));
    QVERIFY(dm.ExecSql(u"drop index IX_PSIO_Match"_s));
    QVERIFY(dm.ExecSql(u"drop index IX_PSIO_Person_Day_Kind"_s));
    QVERIFY(dm.ExecSql(u"update sys_code set CODE_DESC = '學員姓名', MARK = '12', RW = '1000000' "
                       "where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s));
    QVERIFY(dm.ExecSql(u"insert into sys_code (TABLENAME, CODE_TYPE, CODE_SEQ, CODE_DESC, Orders, RW) "
                       "values ('01', '自訂代碼', '01', '本站專用', '01', '1100000')"_s));
    QVERIFY(dm.ExecSql(u"insert into sys_code (CODE_TYPE, CODE_SEQ, CODE_DESC, RW) "
                       "values ('過時代碼', '01', '舊的', '0000000')"_s));
    QVERIFY(dm.ExecSql(u"update SYS_Help set HelpText = '舊的系統說明', HelpText2 = '本站的說明' "
                       "where helpID = '簽到首頁' and JobScreen = '簽到首頁'"_s));
    QVERIFY(dm.ExecSql(u"insert into SYS_Help (helpID, JobScreen, HelpText, HelpText2) "
                       "values ('早已不存在', '舊畫面', '舊', '舊的自訂')"_s));
}

QString templateVersion(const TestEnv& env)
{
    return QueryScalarOn(DatabaseVersionQuery(), env.dm->ConSample()).toString();
}

} // namespace

class TestServerConversion final : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (!PgServer::workingOnServer())
            QSKIP("needs the working database on the test server (the postgres run)");
    }

    // The backup reads one snapshot: signs another kiosk stores meanwhile are not in the file,
    // and every table of the file holds exactly the rows of that moment.
    void backupIsConsistentSnapshot()
    {
        TestEnv env;
        makeSite(env, 40);
        const QSqlDatabase pg = env.dm->Con1();
        const QStringList tables = NetDatabaseTables(pg);
        QMap<QString, qint64> before;
        for (const QString& t : tables)
            before.insert(t.toLower(), count(u"select count(*) from \""_s + t + u'"', pg));

        Connection kiosk(u"other-kiosk"_s, env.settings->read(Keys::NetDBConnection), true);
        QVERIFY2(kiosk.ok, qPrintable(kiosk.error));
        bool signed_ = false;
        QStringList texts;
        DatabaseConversion conversion(filesOf(env), [&](const ConversionProgress& p) {
            if (!signed_ && !p.table.isEmpty()) {
                for (int i = 0; i < 5; ++i)
                    signed_ = ExecSqlQuiet(u"insert into PSIO (IDNO, IODATE, IOTYPE) values ('B1', '1130502', '0')"_s,
                                           kiosk.db());
            }
            if (p.table == u"PSIO"_s && !texts.contains(p.tableText() + p.rowText()))
                texts.append(p.tableText() + p.rowText());
        });
        const auto result = conversion.run(*env.dm, backupFileOf(env), true);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, u"備份完成"_s);
        QVERIFY(signed_);
        qint64 total = 0;
        for (qint64 n : before)
            total += n;
        QVERIFY2(texts.first().startsWith(u"資料庫備份中 PSIO"_s + QString::number(total) + u"筆之 第 "_s),
                 qPrintable(texts.join(u" / "_s)));
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(count(u"select count(*) from PSIO"_s, pg), before.value(u"psio"_s) + 5);
        QCOMPARE(QDir(env.dataFolder() + u"/Backup"_s).entryList(QDir::Files),
                 QStringList{u"20240501090000_SignIoBackup.mdb"_s}); // renamed into place, nothing beside

        Connection file(u"backup-file"_s, backupFileOf(env), false);
        QVERIFY2(file.ok, qPrintable(file.error));
        QCOMPARE(QueryScalarOn(u"PRAGMA integrity_check"_s, file.db()).toString(), u"ok"_s);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(count(u"select count(*) from "_s + it.key(), file.db()), it.value());
        QCOMPARE(count(u"select count(*) from PSIO where IDNO = 'B1'"_s, file.db()), 0);
        // Rows as the server has them: the template's own rows are not added to them.
        QCOMPARE(rowsOf(u"sys_code"_s, file.db()), rowsOf(u"sys_code"_s, pg));
        QCOMPARE(QueryScalarOn(u"select Remark from PSIO where RID = 4"_s, file.db()).toString(), u"補登"_s);
        QCOMPARE(QueryScalarOn(u"select N from RosterStamp"_s, file.db()), QueryScalarOn(u"select N from RosterStamp"_s, pg));
    }

    // The backup file goes back into an empty server database with the copy of a site's file:
    // the same tables, the same counts, the same signs.
    void backupRoundTrip()
    {
        TestEnv env;
        makeSite(env, 30);
        const QSqlDatabase pg = env.dm->Con1();
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), true);
        QVERIFY2(result.ok, qPrintable(result.message));

        QString error;
        const QString fresh = PgServer::freshSchema(&error);
        QVERIFY2(!fresh.isEmpty(), qPrintable(error));
        Connection target(u"round-trip"_s, fresh, true);
        Connection file(u"round-trip-file"_s, backupFileOf(env), false);
        QVERIFY2(target.ok && file.ok, qPrintable(target.error + file.error));
        TableCounts counts;
        QVERIFY2(CopyToNetDatabase(file.db(), env.dm->ConSample(), target.db(), &error, &counts), qPrintable(error));
        QStringList source = NetDatabaseTables(pg);
        QStringList copied = NetDatabaseTables(target.db());
        QCOMPARE(copied, source);
        for (const QString& t : source)
            QCOMPARE(count(u"select count(*) from \""_s + t + u'"', target.db()),
                     count(u"select count(*) from \""_s + t + u'"', pg));
        QCOMPARE(rowsOf(u"PSIO"_s, target.db()), rowsOf(u"PSIO"_s, pg));
        QCOMPARE(rowsOf(u"IO_RPT900"_s, target.db()), rowsOf(u"IO_RPT900"_s, pg));
        QCOMPARE(rowsOf(u"Booking"_s, target.db()), rowsOf(u"Booking"_s, pg));
    }

    // A backup that cannot be completed leaves no file, says why, and converts nothing.
    void backupFailureLeavesNoFile_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backup folder taken by a file") << u"folder"_s << u"Backup 不是資料夾，請改用其他位置"_s;
        QTest::newRow("row refused by the file") << u"row"_s << u"disk is full"_s;
    }
    void backupFailureLeavesNoFile()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, reason);
        TestEnv env;
        makeSite(env, 3);
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = 'older' where CODE_TYPE = 'DBVersion'"_s));
        if (spoil == u"folder"_s) {
            QFile blocker(env.dataFolder() + u"/Backup"_s);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            // The file starts as the template's copy, which now refuses signs.
            QVERIFY(RefusingTrigger(u"refuse"_s, u"PSIO"_s).install(env.dm->ConSample(), u"disk is full"_s));
        }
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.startsWith(u"資料庫備份失敗，未進行轉換，資料庫維持原狀。\n"_s + backupFileOf(env)),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
        QVERIFY(!QFileInfo::exists(backupFileOf(env)));
        if (spoil == u"row"_s)
            QCOMPARE(QDir(env.dataFolder() + u"/Backup"_s).entryList(QDir::Files), QStringList());
        QCOMPARE(env.dm->QueryScalar(DatabaseVersionQuery()).toString(), u"older"_s);
    }

    // An older server is backed up and converted in place: rows kept, what the template gained
    // added, codes and help merged exactly as the file conversion merges them, the version set,
    // and the next opening finds no mismatch.
    void conversionUpgradesServer()
    {
        TestEnv env;
        makeSite(env, 10);
        makeOlderServer(env);
        TDM& dm = *env.dm;
        const QSqlDatabase pg = dm.Con1();
        const QStringList signs = rowsOf(u"PSIO"_s, pg);
        const QStringList roster = rowsOf(u"Booking"_s, pg);
        QVERIFY(OpenWorkingDatabase(*env.ctx).versionMismatch);
        QVERIFY(dm.ExecSql(u"drop trigger tr_booking_stamp on Booking"_s));

        QStringList steps;
        DatabaseConversion conversion(filesOf(env), [&](const ConversionProgress& p) {
            if ((p.stage == ConversionProgress::Stage::Rows || p.stage == ConversionProgress::Stage::Index)
                && !steps.contains(p.tableText()))
                steps.append(p.tableText());
        });
        const auto result = conversion.run(dm, backupFileOf(env), false);
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(result.message.isEmpty());
        QVERIFY(steps.contains(u"資料表：TempCard 轉換中 "_s));
        QVERIFY(steps.contains(u"資料表：sys_code 轉換中 "_s));
        QVERIFY(steps.contains(u"建立索引 IX_PSIO_Match"_s));
        QVERIFY(steps.contains(u"建立索引 IX_PSIO_Person_Day_Kind"_s));
        QVERIFY(!steps.contains(u"建立索引 IX_PSIO_Person_Date"_s)); // the server has it

        QCOMPARE(dm.QueryScalar(DatabaseVersionQuery()).toString(), templateVersion(env));
        QCOMPARE(rowsOf(u"PSIO"_s, pg), signs);
        QCOMPARE(rowsOf(u"Booking"_s, pg), roster);
        QCOMPARE(count(u"select count(*) from IO_RPT900"_s, pg), 2);
        QVERIFY(TableExistsIn(u"TempCard"_s, pg));
        QCOMPARE(ColumnSizeOn(u"TempCard"_s, u"CARDID"_s, pg), 10);
        QVERIFY(FieldExistsOn(u":CourseContent!"_s, u"Courses"_s, pg));
        QVERIFY(IndexExistsIn(u"IX_PSIO_Match"_s, pg));
        QVERIFY(IndexExistsIn(u"IX_PSIO_Person_Day_Kind"_s, pg));
        QVERIFY(HasRosterStamp(pg));
        QVERIFY(ExecSqlQuiet(u"insert into TempCard (CARDID) values ('c1')"_s, pg));
        QCOMPARE(count(u"select count(*) from TempCard where CARDID = 'C1'"_s, pg), 1); // case-insensitive

        // Codes and help (the full rules are compared with the file conversion below): RW
        // "0000000" rows gone, the site's content and own codes kept, the site's help text carried.
        QCOMPARE(QueryColumnListOn({}, u"select CODE_TYPE from sys_code where CODE_SEQ = '01' and CODE_TYPE in "
                                       "('過時代碼', '自訂代碼')"_s,
                                   pg),
                 QStringList{u"自訂代碼"_s});
        QCOMPARE(dm.QueryScalar(u"select CODE_DESC from sys_code where CODE_SEQ = 'NAME' and CODE_TYPE = 'PSPN_DBGRID1'"_s)
                     .toString(),
                 u"學員姓名"_s);
        QCOMPARE(dm.QueryColumnList({}, u"select HelpText2 from SYS_Help where HelpText2 <> ''"_s),
                 QStringList{u"本站的說明"_s});
        const qint64 added = count(u"select max(RID) from sys_code"_s, pg);
        QVERIFY(ExecSqlQuiet(u"insert into sys_code (CODE_TYPE) values ('new')"_s, pg)); // the key goes on
        QCOMPARE(count(u"select RID from sys_code where CODE_TYPE = 'new'"_s, pg), added + 1);
        QVERIFY(ExecSqlQuiet(u"delete from sys_code where CODE_TYPE = 'new'"_s, pg));

        // The same old rows converted as a file give the same code and help rows: the backup
        // holds the server as it was.
        const QString folder = env.root() + u"/file-site"_s;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(backupFileOf(env), folder + u"/SignIO.mdb"_s));
        {
            DatabaseConversion fileConversion(DatabaseConversion::FilesFor(folder, env.paths->templateFile()));
            QVERIFY2(fileConversion.rebuild(), qPrintable(fileConversion.failure().reason));
        }
        Connection rebuilt(u"rebuilt-file"_s, folder + u"/SignIO.mdb"_s, false);
        QVERIFY2(rebuilt.ok, qPrintable(rebuilt.error));
        QCOMPARE(codeAndHelpRows(pg), codeAndHelpRows(rebuilt.db()));

        env.prompter.clear();
        const auto opened = OpenWorkingDatabase(*env.ctx);
        QVERIFY(opened.opened);
        QVERIFY(!opened.versionMismatch);
        QCOMPARE(env.prompter.texts(), QStringList());
    }

    // A column whose type the template changed takes the new type as in the file conversion:
    // yes/no becomes "Y"/"N" text, another change starts at the default; the rest stays.
    void retypedColumnsConverted()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        QVERIFY(dm.ExecSql(u"update sys_code set CODE_SEQ = '19990101' where CODE_TYPE = 'DBVersion'"_s));
        QVERIFY(dm.ExecSql(u"alter table Seats alter column SEATS type boolean using null"_s));
        QVERIFY(dm.ExecSql(u"alter table Seats alter column RowNo type text"_s));
        QVERIFY(dm.ExecSql(u"insert into Seats (NAME, SEATS, RowNo, ColNo) values ('a', true, 'x', 1), "
                           "('b', false, '2', 2), ('c', null, null, 3)"_s));
        const auto result = DatabaseConversion(filesOf(env)).run(dm, backupFileOf(env), false);
        QVERIFY2(result.ok, qPrintable(result.message));
        const QSqlDatabase pg = dm.Con1();
        QCOMPARE(dm.QueryColumnList({}, u"select NAME || ' ' || SEATS || ' ' || coalesce(RowNo, -1) || ' ' || ColNo "
                                        "from Seats order by NAME"_s),
                 (QStringList{u"a Y -1 1"_s, u"b N -1 2"_s, u"c N -1 3"_s}));
        QCOMPARE(QueryScalarOn(u"select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                               "'seats'::regclass and attname = 'seats'"_s,
                               pg)
                     .toString(),
                 u"citext"_s);
        QCOMPARE(ColumnSizeOn(u"Seats"_s, u"SEATS"_s, pg), 20);
        QVERIFY(FieldExistsOn(u":RowNo!"_s, u"Seats"_s, pg)); // its written name kept
        QVERIFY(ExecSqlQuiet(u"insert into Seats (RowNo) values (?)"_s, pg, {7}));
        QCOMPARE(dm.QueryScalar(u"select count(*) from Seats where SEATS = 'y'"_s).toInt(), 1); // case-insensitive
    }

    // A statement that fails half-way rolls the whole conversion back: no new table, no new
    // column, the old version and codes; the backup made before stays. A server that a newer
    // program converted is not taken back to this program's older version.
    void failedConversionChangesNothing_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("statement refused") << u"19990101"_s << u"資料表：sys_code\n"_s;
        QTest::newRow("server newer") << u"29991231"_s
                                      << u"網路資料庫的版本 29991231 比本程式的 %1 新，請先更新本程式（系統管理 → "
                                         "版本更新偵測）"_s;
    }
    void failedConversionChangesNothing()
    {
        QFETCH(QString, version);
        QFETCH(QString, message);
        TestEnv env;
        makeSite(env, 3);
        makeOlderServer(env);
        const QSqlDatabase pg = env.dm->Con1();
        QVERIFY(env.dm->ExecSql(u"update sys_code set CODE_SEQ = ? where CODE_TYPE = 'DBVersion'"_s, {version}));
        QVERIFY(env.dm->ExecSql(u"drop trigger tr_booking_stamp on Booking"_s));
        const QStringList codes = rowsOf(u"sys_code"_s, pg);
        if (version == u"19990101"_s)
            QVERIFY(RefusingTrigger(u"refuse"_s, u"sys_code"_s).install(pg, u"disk is full"_s));
        DatabaseConversion conversion(filesOf(env));
        const auto result = conversion.run(*env.dm, backupFileOf(env), false);
        QVERIFY(!result.ok);
        if (message.contains(u"%1"_s))
            message = message.arg(templateVersion(env));
        QVERIFY2(result.message.startsWith(u"資料庫轉換失敗，資料庫維持原狀。\n"_s + message),
                 qPrintable(result.message));
        QVERIFY(QFileInfo::exists(backupFileOf(env)));
        QCOMPARE(env.dm->QueryScalar(DatabaseVersionQuery()).toString(), version);
        QVERIFY(!TableExistsIn(u"TempCard"_s, pg));
        QVERIFY(!FieldExistsOn(u":CourseContent!"_s, u"Courses"_s, pg));
        QVERIFY(!IndexExistsIn(u"IX_PSIO_Match"_s, pg));
        QVERIFY(!HasRosterStamp(pg));
        QCOMPARE(rowsOf(u"sys_code"_s, pg), codes);
    }
};

TOLVIN_TEST(TestServerConversion)
#include "tst_serverconversion.moc"
