// The networked working database: the schema translated from the template, the connection text
// (never a password), opening an empty server database as a working database, the version
// comparison there, and moving a site's SQLite database to the server.

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "base/NetDatabase.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TfrmCopyTable.h"
#include "base/AppPaths.h"
#include "base/WorkingDatabase.h"
#include "tests/support/Builders.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUrl>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {

// A connection of the test's own to a fresh schema on the test server.
class ServerSchema final
{
public:
    ServerSchema()
    {
        text = PgServer::freshSchema(&error);
        name = u"netdb-test-"_s + QString::number(++s_count);
        if (!text.isEmpty() && !OpenPostgresConnection(name, text, &error))
            text.clear();
    }
    ~ServerSchema() { CloseConnection(name); }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    bool ok() const { return !text.isEmpty(); }

    QString text;
    QString name;
    QString error;

private:
    static inline int s_count = 0;
};

#define REQUIRE_SERVER(schema)                                                                             \
    if (PgServer::connectionText().isEmpty())                                                              \
        QSKIP("no PostgreSQL test server");                                                                \
    QVERIFY2((schema).ok(), qPrintable((schema).error))

// The options libpq reads from a connection text, by keyword.
QMap<QString, QString> libpqOptions(const QString& text, QString* error)
{
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(text.toUtf8().constData(), &parseError);
    QMap<QString, QString> given;
    if (!parsed) {
        *error = QString::fromUtf8(parseError);
        PQfreemem(parseError);
        return given;
    }
    for (const PQconninfoOption* o = parsed; o->keyword; ++o)
        if (o->val)
            given.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(parsed);
    return given;
}

qint64 count(const QString& sql, const QSqlDatabase& db, const SqlArgs& args = {})
{
    return QueryScalarOn(sql, db, args).toLongLong();
}

} // namespace

class TestNetDb final : public QObject
{
    Q_OBJECT

private slots:
    void translate_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("auto-increment and text without case")
            << u"CREATE TABLE TimeLog (\n  RID     INTEGER PRIMARY KEY AUTOINCREMENT,\n  TimeStr varchar(12) "
               "COLLATE NOCASE,\n  STATUS  text COLLATE NOCASE\n)"_s
            << u"CREATE TABLE \"timelog\" (\n  \"rid\" serial PRIMARY KEY,\n  \"timestr\" citext,\n  \"status\" citext\n)\n"
               "COMMENT ON COLUMN \"timelog\".\"rid\" IS 'RID'\n"
               "COMMENT ON COLUMN \"timelog\".\"timestr\" IS 'TimeStr varchar(12)'\n"
               "COMMENT ON COLUMN \"timelog\".\"status\" IS 'STATUS'"_s;
        QTest::newRow("yes/no, numbers, quoted name")
            << u"CREATE TABLE \"Grouping\" (RID INTEGER PRIMARY KEY AUTOINCREMENT, Bookin boolean NOT NULL "
               "DEFAULT 0, Score boolean NOT NULL DEFAULT 1, Hours integer, HOURS2 real)"_s
            << u"CREATE TABLE \"Grouping\" (\n  \"rid\" serial PRIMARY KEY,\n  \"bookin\" boolean NOT NULL DEFAULT false,\n"
               "  \"score\" boolean NOT NULL DEFAULT true,\n  \"hours\" integer,\n  \"hours2\" double precision\n)\n"
               "COMMENT ON COLUMN \"Grouping\".\"rid\" IS 'RID'\nCOMMENT ON COLUMN \"Grouping\".\"bookin\" IS 'Bookin'\n"
               "COMMENT ON COLUMN \"Grouping\".\"score\" IS 'Score'\nCOMMENT ON COLUMN \"Grouping\".\"hours\" IS 'Hours'\n"
               "COMMENT ON COLUMN \"Grouping\".\"hours2\" IS 'HOURS2'"_s;
        QTest::newRow("text of a width without case")
            << u"CREATE TABLE T (cos1 char(5), Memo varchar(20))"_s
            << u"CREATE TABLE \"t\" (\n  \"cos1\" text,\n  \"memo\" text\n)\n"
               "COMMENT ON COLUMN \"t\".\"cos1\" IS 'cos1 varchar(5)'\n"
               "COMMENT ON COLUMN \"t\".\"memo\" IS 'Memo varchar(20)'"_s;
        QTest::newRow("comment between columns")
            << u"CREATE TABLE T (\n  A text COLLATE NOCASE,\n  -- why, with a comma\n  B varchar(5)  COLLATE NOCASE\n)"_s
            << u"CREATE TABLE \"t\" (\n  \"a\" citext,\n  \"b\" citext\n)\nCOMMENT ON COLUMN \"t\".\"a\" IS 'A'\n"
               "COMMENT ON COLUMN \"t\".\"b\" IS 'B varchar(5)'"_s;
        QTest::newRow("letters beyond A to Z kept") << u"CREATE TABLE 報名資料 (姓名 text)"_s
                                                    << u"CREATE TABLE \"報名資料\" (\n  \"姓名\" text\n)\n"
                                                       "COMMENT ON COLUMN \"報名資料\".\"姓名\" IS '姓名'"_s;
        QTest::newRow("quote in a column name")
            << u"CREATE TABLE T (\"x'; create table injected(a int); select '\" text)"_s << QString();
        QTest::newRow("quote in a table name") << u"CREATE TABLE \"t'x\" (a text)"_s << QString();
        QTest::newRow("index as it is") << u"CREATE INDEX IX_PSIO_Person_Date ON PSIO (IDNO, IODATE)"_s
                                        << u"CREATE INDEX IX_PSIO_Person_Date ON PSIO (IDNO, IODATE)"_s;
        QTest::newRow("not understood") << u"CREATE TABLE X (a)"_s << QString();
    }
    void translate()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QCOMPARE(TranslateToPostgres(sqlite).statements.join(u'\n'), postgres);
    }

    // The options are compared as libpq reads them back, which is what the server gets.
    void connectOptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("options"); // empty: refused
        QTest::addColumn<QString>("error");       // the start of the refusal
        const QString pgpass = u"連線字串不可含密碼：請將密碼放在 .pgpass 檔（或 PGPASSFILE 指定的檔案）"_s;
        const QString format = u"網路資料庫連線字串格式不正確"_s;
        const QStringList limits{u"connect_timeout=2"_s, u"keepalives_idle=5"_s, u"keepalives_interval=2"_s,
                                 u"keepalives_count=2"_s, u"tcp_user_timeout=2000"_s};
        QTest::newRow("time-out added") << u" host=db1 port=5432 dbname=tolvin user=kiosk "_s
                                        << QStringList{u"host=db1"_s, u"port=5432"_s, u"dbname=tolvin"_s,
                                                       u"user=kiosk"_s} + limits
                                        << QString();
        QTest::newRow("own time-out kept")
            << u"host=db1 connect_timeout=9 sslmode=require"_s
            << QStringList{u"host=db1"_s, u"connect_timeout=9"_s, u"sslmode=require"_s} + limits.mid(1) << QString();
        QTest::newRow("quoted value") << u"host=db1 application_name='a b\\'c' user=k"_s
                                      << QStringList{u"host=db1"_s, u"application_name=a b'c"_s, u"user=k"_s}
                                             + limits
                                      << QString();
        QTest::newRow("address") << u"postgresql://kiosk@db1/tolvin?sslmode=verify-full"_s
                                 << QStringList{u"user=kiosk"_s, u"host=db1"_s, u"dbname=tolvin"_s,
                                                u"sslmode=verify-full"_s} + limits
                                 << QString();
        QTest::newRow("password") << u"host=db1 user=kiosk password=secret"_s << QStringList() << pgpass;
        QTest::newRow("password spaced") << u"host=db1 password = 'a b'"_s << QStringList() << pgpass;
        QTest::newRow("password after a quote") << u"user=k application_name='x'password=p"_s << QStringList()
                                                << pgpass;
        QTest::newRow("password after a semicolon") << u"user=k;password=p"_s << QStringList() << pgpass;
        QTest::newRow("empty password") << u"host=db1 password=''"_s << QStringList() << pgpass;
        QTest::newRow("password file") << u"host=db1 passfile=/tmp/other"_s << QStringList() << pgpass;
        QTest::newRow("password in address") << u"postgresql://kiosk:secret@db1/tolvin"_s << QStringList() << pgpass;
        QTest::newRow("password in query") << u"postgres://db1/tolvin?user=k&password=s"_s << QStringList() << pgpass;
        QTest::newRow("password file in query") << u"postgresql://db1/tolvin?passfile=%2Ftmp%2Fp"_s << QStringList()
                                                << pgpass;
        QTest::newRow("unknown keyword") << u"host=db1 PASSWORD=x"_s << QStringList() << format;
        QTest::newRow("broken address") << u"postgresql://db1/tolvin?nonsense=1"_s << QStringList() << format;
        QTest::newRow("empty") << u"  "_s << QStringList()
                               << u"網路資料庫連線字串未設定，請於系統設定輸入（例如 host=伺服器 port=5432 dbname=tolvin user=kiosk）"_s;
    }
    void connectOptions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QString why;
        const QString out = NetDbConnectOptions(text, &why);
        QVERIFY2(why.startsWith(error) && (why.isEmpty() == error.isEmpty()), qPrintable(why));
        if (options.isEmpty()) {
            QCOMPARE(out, QString());
            return;
        }
        // As the driver hands it to libpq: behind a blank, every ';' a blank.
        QString why2;
        const QMap<QString, QString> parsed = libpqOptions(u' ' + QString(out).replace(u';', u' '), &why2);
        QVERIFY2(!parsed.isEmpty(), qPrintable(why2));
        QStringList got;
        for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
            got.append(it.key() + u'=' + it.value());
        got.sort();
        options.sort();
        QCOMPARE(got, options);
    }

    // An address in the postgresql:// form reaches the server like the keyword form.
    void addressConnects()
    {
        if (PgServer::connectionText().isEmpty())
            QSKIP("no PostgreSQL test server");
        QString why;
        const QMap<QString, QString> given = libpqOptions(PgServer::connectionText(), &why);
        QVERIFY2(!given.isEmpty(), qPrintable(why));
        const QString address = u"postgresql://"_s + given.value(u"user"_s) + u"@"_s
                                + QString::fromUtf8(QUrl::toPercentEncoding(given.value(u"host"_s))) + u':'
                                + given.value(u"port"_s) + u'/' + given.value(u"dbname"_s)
                                + u"?application_name=tolvin-address"_s;
        QString error;
        QVERIFY2(OpenPostgresConnection(u"address-test"_s, address, &error), qPrintable(error));
        const QString name =
            QueryScalarOn(u"select current_setting('application_name')"_s, QSqlDatabase::database(u"address-test"_s, false))
                .toString();
        CloseConnection(u"address-test"_s);
        QCOMPARE(name, u"tolvin-address"_s);
    }

    // An empty server database becomes a working database like a new file: the template's
    // tables, its code, help and version rows, text compared without regard to case.
    void openCreatesWorkingDatabase()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env(false);
        env.settings->write(Keys::UseNetDB, u"True"_s);
        env.settings->write(Keys::NetDBConnection, server.text);
        int conversions = 0;
        const auto r = OpenWorkingDatabase(*env.ctx, [&] { ++conversions; });
        QVERIFY2(r.opened, qPrintable(r.error));
        QVERIFY(!r.versionMismatch);
        QCOMPARE(conversions, 0);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(EngineOf(env.dm->Con1()), SqlEngine::Postgres);
        QVERIFY(!QFileInfo::exists(env.workingDbPath())); // no file made beside it

        const QSqlDatabase pg = server.db();
        for (const QString& table : {u"sys_code"_s, u"SYS_Help"_s, u"sys_ini"_s})
            QCOMPARE(count(u"select count(*) from "_s + table, pg),
                     count(u"select count(*) from "_s + table, env.dm->ConSample()));
        QCOMPARE(QueryScalarOn(DatabaseVersionQuery(), pg).toString(),
                 QueryScalarOn(DatabaseVersionQuery(), env.dm->ConSample()).toString());
        QCOMPARE(env.settings->read(Keys::DbVersion), QueryScalarOn(DatabaseVersionQuery(), pg).toString());
        QCOMPARE(ColumnSizeOn(u"PSIO"_s, u"IODATE"_s, pg), 7);
        QCOMPARE(ColumnSizeOn(u"Booking"_s, u"NAME"_s, pg), 30);
        // Field names as the program writes them, though the server folds them to lower case.
        QCOMPARE(TableColumns(u"booking"_s, pg).fieldName(1), u"INDEX_KEY"_s);
        QVERIFY(FieldExistsOn(u":IDNO!"_s, u"Booking"_s, pg));
        const QString aliased = u"select *, upper(NAME) as UpperName from Booking"_s;
        QSqlQuery named(pg);
        QVERIFY(named.exec(aliased));
        const QSqlRecord written = WrittenNames(named.record(), aliased, pg);
        QCOMPARE(written.fieldName(written.indexOf(u"index_key"_s)), u"INDEX_KEY"_s);
        QCOMPARE(written.fieldName(written.count() - 1), u"UpperName"_s);

        const QString key = AddWorkshop(*env.dm);
        AddPerson(*env.dm, key, {.id = u"A123456789"_s, .name = u"Wang Abc"_s, .idno = u"a0001"_s, .cardId = {}});
        AddPerson(*env.dm, key, {.id = u"B123456789"_s, .name = u"Lin"_s, .idno = u"a0002"_s, .cardId = {}});
        QCOMPARE(count(u"select count(*) from Booking where NAME = ?"_s, pg, {u"WANG ABC"_s}), 1);
        QCOMPARE(count(u"select count(*) from Booking where NAME like ?"_s, pg, {u"wang%"_s}), 1);
        QCOMPARE(count(u"select count(*) from Booking where IDNO = ? and INDEX_KEY like ?"_s, pg,
                       {u"A0001"_s, QString(key.left(5).toLower() + u'%')}),
                 1);
        QCOMPARE(QueryColumnListOn(u"RID"_s, u"select RID from Booking order by RID"_s, pg),
                 (QStringList{u"1"_s, u"2"_s}));

        // The roster's change counter moves once per statement that changes identifiers, never
        // with signs, so kiosks keep their roster in memory while others sign.
        const auto stamp = [&] { return count(u"select N from RosterStamp where ID = 1"_s, pg); };
        QVERIFY(HasRosterStamp(pg));
        const qint64 before = stamp();
        QVERIFY(ExecSqlQuiet(u"update Booking set ID = upper(ID)"_s, pg));
        QCOMPARE(stamp(), before + 1);
        QVERIFY(ExecSqlQuiet(u"update Booking set NAME = NAME"_s, pg));
        QVERIFY(ExecSqlQuiet(u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY) values ('a0001', "
                             "'1130501', '090000', '0', ?)"_s,
                             pg, {key}));
        QCOMPARE(stamp(), before + 1);
        QVERIFY(ExecSqlQuiet(u"insert into PSPN (ID, NAME) values ('C123456789', 'Chen')"_s, pg));
        QCOMPARE(stamp(), before + 2);

        // A database made before the server kept the counter gets it at the next activation,
        // which finds the tables and keeps the rows.
        QVERIFY(ExecSqlQuiet(u"drop trigger tr_booking_stamp on Booking"_s, pg));
        QVERIFY(!HasRosterStamp(pg));
        env.prompter.clear();
        QVERIFY(OpenWorkingDatabase(*env.ctx).opened);
        QVERIFY(HasRosterStamp(pg));
        QCOMPARE(count(u"select count(*) from Booking"_s, pg), 2);
        QCOMPARE(count(u"select count(*) from sys_code where CODE_TYPE = 'DBVersion'"_s, pg), 1);
        QCOMPARE(env.prompter.texts(), QStringList());
    }

    void versionMismatchOnServer()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env(false);
        env.settings->write(Keys::UseNetDB, u"True"_s);
        env.settings->write(Keys::NetDBConnection, server.text);
        QVERIFY(OpenWorkingDatabase(*env.ctx).opened);
        QVERIFY(ExecSqlQuiet(u"update sys_code set CODE_SEQ = ? where CODE_TYPE = 'DBVersion'"_s, server.db(),
                             {u"19990101"_s}));
        const QString key = AddWorkshop(*env.dm);
        AddSign(*env.dm, key + u"A001"_s, u"A1"_s, u"1130501"_s, u"085900"_s, u"0"_s);
        // The conversion screen that the mismatch opens converts the server, after a backup file.
        int conversions = 0;
        bool converted = false;
        QString source;
        const auto r = OpenWorkingDatabase(*env.ctx, [&] {
            ++conversions;
            TfrmCopyTable screen(*env.ctx);
            screen.show();
            source = screen.findChild<QLabel*>(u"LabelSource"_s)->text();
            screen.findChild<QCheckBox*>(u"CheckBackupOnly"_s)->setChecked(false);
            QTest::mouseClick(screen.findChild<QPushButton*>(u"BtnStart"_s), Qt::LeftButton);
            converted = screen.result() == QDialog::Accepted;
        });
        QVERIFY(r.opened);
        QVERIFY(r.versionMismatch);
        QCOMPARE(conversions, 1);
        QCOMPARE(env.prompter.texts(), QStringList{u"資料庫版本不一致 必須先執行資料庫備份轉換作業"_s});
        QVERIFY(converted);
        QCOMPARE(source, u"資料來源：網路資料庫"_s);
        const QString version = QueryScalarOn(DatabaseVersionQuery(), env.dm->ConSample()).toString();
        QCOMPARE(QueryScalarOn(DatabaseVersionQuery(), server.db()).toString(), version);
        QCOMPARE(env.settings->read(Keys::DbVersion), version);
        QCOMPARE(count(u"select count(*) from PSIO"_s, server.db()), 1);
        const QStringList backups = QDir(QDir::fromNativeSeparators(env.settings->read(Keys::BackupLocationPath)))
                                        .entryList({u"*_SignIoBackup.mdb"_s}, QDir::Files);
        QCOMPARE(backups.size(), 1);

        env.prompter.clear();
        const auto again = OpenWorkingDatabase(*env.ctx, [&] { ++conversions; });
        QVERIFY(!again.versionMismatch);
        QCOMPARE(conversions, 1);
        QCOMPARE(env.prompter.texts(), QStringList());
    }

    void unreachableOrRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server") << u"host=/nonexistent-tolvin-socket port=5432 dbname=x user=y"_s
                                   << u"無法連線網路資料庫，請檢查伺服器與連線字串："_s;
        QTest::newRow("password") << u"host=db1 password=x"_s << u"連線字串不可含密碼"_s;
        QTest::newRow("empty") << QString() << u"網路資料庫連線字串未設定"_s;
    }
    void unreachableOrRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestEnv env(false);
        env.settings->write(Keys::UseNetDB, u"True"_s);
        env.settings->write(Keys::NetDBConnection, text);
        const auto r = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!r.opened);
        QCOMPARE(env.prompter.shown().size(), 1);
        QVERIFY2(env.prompter.lastText().startsWith(message), qPrintable(env.prompter.lastText()));
        QVERIFY(!env.dm->Con1().isOpen());
    }

    // A site's SQLite database carried to the server: every table, every row, the same RIDs, and
    // new rows numbered after them.
    void copyToServer()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env;
        if (EngineOf(env.dm->Con1()) != SqlEngine::Sqlite)
            QSKIP("the source of the copy is a SQLite file");
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        AddTrainees(*env.dm, key, 25);
        for (int i = 0; i < 40; ++i)
            AddSign(*env.dm, u"11300000001A00109:00"_s, u"A1000000%1"_s.arg(i % 25, 2, 10, QChar(u'0')),
                    u"1130501"_s, u"09%1"_s.arg(i, 4, 10, QChar(u'0')), QString::number(i % 2));
        QVERIFY(env.dm->ExecSql(u"delete from PSIO where RID in (3, 7)"_s));
        QVERIFY(env.dm->ExecSql(u"insert into PSIO (IDNO, IODATE, IOTYPE, RID2, SEATS) values (?, ?, ?, ?, ?)"_s,
                                {u"x'1"_s, u"1130502"_s, u"9"_s, QVariant(QMetaType::fromType<int>()), u""_s}));

        TableCounts counts;
        QString error;
        QVERIFY2(CopyToNetDatabase(env.dm->Con1(), env.dm->ConSample(), server.db(), &error, &counts), qPrintable(error));
        const QSqlDatabase pg = server.db();
        QCOMPARE(counts.size(), count(u"select count(*) from sqlite_master where type = 'table' and name not like "
                                      "'sqlite_%'"_s,
                                      env.dm->Con1()));
        for (const auto& [table, n] : counts)
            QCOMPARE(n, count(u"select count(*) from "_s + table, env.dm->Con1()));

        const QString rows = u"select RID, DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, Web, INDEX_KEY, "
                             "RID2, SEATS, NTP from PSIO order by RID"_s;
        QSqlQuery a(env.dm->Con1());
        QSqlQuery b(pg);
        QVERIFY(a.exec(rows));
        QVERIFY(b.exec(rows));
        int compared = 0;
        while (a.next()) {
            QVERIFY(b.next());
            for (int c = 0; c < a.record().count(); ++c) {
                // A NULL reads as its type's empty value on one engine and as "" on the other.
                const bool same = b.value(c).isNull() == a.value(c).isNull()
                                  && (a.value(c).isNull() || b.value(c).toString() == a.value(c).toString());
                QVERIFY2(same,
                         qPrintable(a.record().fieldName(c) + u' ' + a.value(c).toString() + u'/'
                                    + b.value(c).toString()));
            }
            ++compared;
        }
        QVERIFY(!b.next());
        QCOMPARE(compared, 39);
        QCOMPARE(QueryScalarOn(u"select Bookin from Courses"_s, pg).toBool(), true);
        QVERIFY(HasRosterStamp(pg)); // the roster's counter is kept from the start

        const qint64 last = count(u"select max(RID) from PSIO"_s, pg);
        QVERIFY(ExecSqlQuiet(u"insert into PSIO (IDNO) values (?)"_s, pg, {u"new"_s}));
        QCOMPARE(count(u"select RID from PSIO where IDNO = ?"_s, pg, {u"new"_s}), last + 1);

        // Only into an empty database.
        QVERIFY(!CopyToNetDatabase(env.dm->Con1(), env.dm->ConSample(), pg, &error));
        QCOMPARE(error, u"目標網路資料庫已有資料表，只能複製到空的資料庫"_s);
    }

    // The administration menu's command and `Tolvin --copy-to-netdb` copy the data folder's
    // "SignIO.mdb" to the server the settings name; a second copy finds it filled and changes
    // nothing.
    void copyCommands_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("administration menu") << true;
        QTest::newRow("command line") << false;
    }
    void copyCommands()
    {
        QFETCH(bool, fromMenu);
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env;
        if (EngineOf(env.dm->Con1()) != SqlEngine::Sqlite)
            QSKIP("the source of the copy is a SQLite file");
        const QString key = AddWorkshop(*env.dm);
        AddTrainees(*env.dm, key, 3);
        AddSign(*env.dm, key, u"A100000001"_s, u"1130501"_s, u"090000"_s, u"0"_s);
        env.settings->write(Keys::NetDBConnection, server.text);
        const qint64 all = [&] {
            qint64 n = 0;
            for (const QString& t : QueryColumnListOn(u"name"_s, u"select name from sqlite_master where type = 'table' "
                                                                  "and name not like 'sqlite_%'"_s,
                                                      env.dm->Con1()))
                n += count(u"select count(*) from \""_s + t + u'"', env.dm->Con1());
            return n;
        }();
        const QString expected = u"已複製到網路資料庫，共 "_s + QString::number(all) + u" 筆："_s;

        const auto run = [&]() -> QString {
            if (fromMenu) {
                TFmSysManager menu(*env.ctx);
                menu.show();
                env.prompter.setNextAnswer(0);
                QTest::mouseClick(menu.findChild<QPushButton*>(u"SysCopyToNetDb"_s), Qt::LeftButton);
                return env.prompter.lastText();
            }
            QProcess tolvin;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"TOLVIN_HOME"_s, env.paths->programFolder());
            tolvin.setProcessEnvironment(environment);
            tolvin.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"../Tolvin"_s), {u"--copy-to-netdb"_s});
            if (!tolvin.waitForFinished(60000))
                return u"did not end"_s;
            return QString::fromUtf8(tolvin.exitCode() == 0 ? tolvin.readAllStandardOutput()
                                                            : tolvin.readAllStandardError())
                .trimmed();
        };
        const QString first = run();
        QVERIFY2(first.startsWith(expected), qPrintable(first));
        QVERIFY(first.contains(u"PSIO 1 筆"_s));
        QVERIFY(first.contains(u"Booking 3 筆"_s));
        QCOMPARE(count(u"select count(*) from PSIO"_s, server.db()), 1);
        if (fromMenu)
            QCOMPARE(env.prompter.shown().first().text, u"將本機資料庫複製到網路資料庫？"_s);

        QCOMPARE(run(), u"複製到網路資料庫失敗，網路資料庫未變更：目標網路資料庫已有資料表，只能複製到空的資料庫"_s);
        QCOMPARE(count(u"select count(*) from Booking"_s, server.db()), 3);
    }

    // Two kiosk processes sign the same people at the same second: each person's sign is stored
    // once, and for every person one kiosk confirms it and the other shows the repeat.
    void twoKiosksRace()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env(false);
        env.settings->write(Keys::UseNetDB, u"True"_s);
        env.settings->write(Keys::NetDBConnection, server.text);
        QVERIFY(OpenWorkingDatabase(*env.ctx).opened);
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        const QStringList ids = AddTrainees(*env.dm, key, 120);
        QFile entries(env.root() + u"/entries.txt"_s);
        QVERIFY(entries.open(QIODevice::WriteOnly));
        for (const QString& id : ids)
            entries.write(id.right(5).toUtf8() + '\n');
        entries.close();
        const QString start = env.root() + u"/start"_s;
        // The kiosks log in as the kiosk role, as on a site.
        env.settings->write(Keys::NetDBConnection, server.text + u" user="_s + KioskRole);

        QProcess kiosks[2];
        for (QProcess& k : kiosks) {
            k.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"tolvin_kioskrace"_s),
                    {env.paths->programFolder(), start, entries.fileName()});
            QVERIFY(k.waitForReadyRead(60000));
            QCOMPARE(k.readLine().trimmed(), QByteArray("ready"));
        }
        QFile(start).open(QIODevice::WriteOnly);
        QMap<QByteArray, int> results;
        for (QProcess& k : kiosks) {
            QVERIFY(k.waitForFinished(120000));
            QCOMPARE(k.exitCode(), 0);
            for (const QByteArray& line : k.readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    ++results[line.split(' ').value(2)];
        }
        QCOMPARE(results.value("ok"), 120);
        QCOMPARE(results.value("dup"), 120);
        QCOMPARE(results.value("err"), 0);
        const QSqlDatabase pg = server.db();
        QCOMPARE(count(u"select count(*) from PSIO where IOTYPE = '0'"_s, pg), 120);
        QCOMPARE(count(u"select count(*) from (select IDNO from PSIO group by IDNO having count(*) > 1) x"_s, pg), 0);
    }

    // A copy that fails half-way leaves the server database as it was.
    void failedCopyLeavesNothing()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env;
        if (EngineOf(env.dm->Con1()) != SqlEngine::Sqlite)
            QSKIP("the source of the copy is a SQLite file");
        AddWorkshop(*env.dm);
        QVERIFY(env.dm->ExecSql(u"create table ZZ_Odd (a)"_s));
        QString error;
        QVERIFY(!CopyToNetDatabase(env.dm->Con1(), env.dm->ConSample(), server.db(), &error));
        QVERIFY2(error.startsWith(u"無法轉換資料表 ZZ_Odd："_s), qPrintable(error));
        QVERIFY(NetDatabaseIsEmpty(server.db()));
    }

    // Names in a site's file never become statements of their own on the server: a table or
    // column the template lacks refuses the copy, and nothing is left behind.
    void copyRefusesForeignNames_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        const QString sneak = u"x'; create table injected_by_copy(a int); select '"_s;
        QTest::newRow("column") << u"alter table LOG add column \""_s + sneak + u"\" text"_s
                                << u"LOG：範本沒有欄位 "_s + sneak;
        QTest::newRow("table") << u"create table \"IO_"_s + sneak + u"\" (a text)"_s
                               << u"無法轉換資料表 IO_"_s + sneak + u"："_s;
        QTest::newRow("column of a work table")
            << u"create table IO_RPT200 (IDNO text, \""_s + sneak + u"\" text)"_s << u"無法轉換資料表 IO_RPT200："_s;
        QTest::newRow("type of a work table")
            << u"create table IO_RPT200 (IDNO text default (lower('A')))"_s
            << u"無法轉換資料表 IO_RPT200："_s;
    }
    void copyRefusesForeignNames()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        ServerSchema server;
        REQUIRE_SERVER(server);
        TestEnv env;
        if (EngineOf(env.dm->Con1()) != SqlEngine::Sqlite)
            QSKIP("the source of the copy is a SQLite file");
        AddWorkshop(*env.dm);
        QString why;
        QVERIFY2(ExecSqlQuiet(change, env.dm->Con1(), {}, &why), qPrintable(why));
        QString error;
        QVERIFY(!CopyToNetDatabase(env.dm->Con1(), env.dm->ConSample(), server.db(), &error));
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
        QVERIFY(QueryScalarOn(u"select to_regclass('injected_by_copy') is null"_s, server.db()).toBool());
        QVERIFY(NetDatabaseIsEmpty(server.db()));
    }

    // A text holding two statements runs neither on the server.
    void oneStatementPerCall()
    {
        ServerSchema server;
        REQUIRE_SERVER(server);
        QString error;
        QVERIFY(!ExecOneStatement(u"select 1; create table injected_two (a int)"_s, server.db(), &error));
        QVERIFY2(!error.isEmpty(), "the refusal says why");
        QVERIFY(QueryScalarOn(u"select to_regclass('injected_two') is null"_s, server.db()).toBool());
        QVERIFY2(ExecOneStatement(u"create table one_alone (a int)"_s, server.db(), &error), qPrintable(error));
        QVERIFY(NetDatabaseTables(server.db()).contains(u"one_alone"_s));
    }
};

TOLVIN_TEST(TestNetDb)
#include "tst_netdb.moc"
