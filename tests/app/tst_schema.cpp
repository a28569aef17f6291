// The template database built from app/schema: tables, column order, identities, case rules,
// reference rows and the indexes the per-sign lookups rely on.

#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QStringList kTables = {
    u"Courses"_s, u"Course"_s, u"Booking"_s, u"PSIO"_s, u"PSPN"_s, u"sys_code"_s,
    u"SYS_Help"_s, u"TimeLog"_s, u"SCORES"_s, u"Seats"_s, u"TempCard"_s, u"LOG"_s,
    u"Users"_s, u"DBsConStr"_s, u"SMSLog"_s, u"Grouping"_s, u"報名資料"_s, u"sys_ini"_s,
};

QString quoted(const QString& table)
{
    return u"\""_s + table + u"\""_s;
}

// A uniquely named SQLite connection, removed when it goes out of scope. Declare it before any
// query on it so the queries are gone first.
class Connection final
{
public:
    Connection(const QString& path, bool readOnly)
    {
        static int serial = 0;
        m_name = u"tst_schema_%1"_s.arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Q_DISABLE_COPY_MOVE(Connection)

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isOpen() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

// Runs a statement with bound values; an inactive query means it failed (see lastError()).
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.exec();
    }
    return q;
}

QVariantList firstColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(db, sql, values);
    if (!q.isActive())
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QVariantList out;
    while (q.next())
        out << q.value(0);
    return out;
}

QString templatePath()
{
    return TestEnv::builtTemplatePath();
}

// A writable copy of the template in `dir`, so the built file stays untouched.
QString copyOfTemplate(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"SignIO.mdb"_s);
    if (!QFile::copy(templatePath(), path))
        return {};
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

} // namespace

class TestSchema final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!templatePath().isEmpty(), "TOLVIN_TEMPLATE is not set");
        QVERIFY2(QFile::exists(templatePath()), qPrintable(templatePath()));
    }

    void tableExists_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString& t : kTables)
            QTest::newRow(qPrintable(t)) << t;
    }
    void tableExists()
    {
        QFETCH(QString, table);
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        // sqlite_master compares names exactly, so this also checks the spelling's case.
        const QVariantList n = firstColumn(
            c.db(), u"select count(*) from sqlite_master where type = 'table' and name = ?"_s, {table});
        QCOMPARE(n.value(0).toInt(), 1);
    }

    void psioColumnOrder()
    {
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        const QSqlRecord rec = c.db().record(u"PSIO"_s);
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        // The sign file carries these columns by position.
        const QStringList expected = {u"DOOR"_s, u"IDNO"_s, u"IODATE"_s, u"IOTIME"_s, u"IOTYPE"_s,
                                      u"IOWay"_s, u"NET"_s, u"Web"_s, u"INDEX_KEY"_s, u"RID"_s,
                                      u"RID2"_s, u"SEATS"_s, u"NTP"_s};
        QCOMPARE(names, expected);
    }

    // RID is the row identity, grows with every insert and is never handed out twice, even
    // after the newest row is deleted.
    void ridAutoIncrements_data() { tableExists_data(); }
    void ridAutoIncrements()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = copyOfTemplate(dir);
        QVERIFY(!path.isEmpty());
        Connection c(path, false);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));

        const QString insert = u"insert into %1 default values"_s.arg(quoted(table));
        const QString maxRid = u"select max(RID) from %1"_s.arg(quoted(table));
        QVariantList rids;
        for (int i = 0; i < 2; ++i) {
            QSqlQuery q = run(c.db(), insert);
            QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
            rids << firstColumn(c.db(), maxRid).value(0);
        }
        QVERIFY(rids.at(0).toLongLong() > 0);
        QVERIFY(rids.at(1).toLongLong() > rids.at(0).toLongLong());

        QVERIFY(run(c.db(), u"delete from %1 where RID = ?"_s.arg(quoted(table)), {rids.at(1)}).isActive());
        QVERIFY(run(c.db(), insert).isActive());
        QVERIFY(firstColumn(c.db(), maxRid).value(0).toLongLong() > rids.at(1).toLongLong());
    }

    // Every text column of every table matches a value typed in another letter case.
    void textColumnsIgnoreCase_data() { tableExists_data(); }
    void textColumnsIgnoreCase()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = copyOfTemplate(dir);
        QVERIFY(!path.isEmpty());
        Connection c(path, false);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));

        QStringList textColumns;
        {
            QSqlQuery info = run(c.db(), u"pragma table_info(%1)"_s.arg(quoted(table)));
            QVERIFY2(info.isActive(), qPrintable(info.lastError().text()));
            while (info.next()) {
                const QString type = info.value(2).toString().toLower();
                if (type.startsWith(u"varchar"_s) || type == u"text"_s)
                    textColumns << info.value(1).toString();
            }
        }
        QVERIFY(!textColumns.isEmpty());

        QVERIFY(c.db().transaction());
        for (const QString& col : std::as_const(textColumns)) {
            QSqlQuery ins = run(c.db(), u"insert into %1 (%2) values (?)"_s.arg(quoted(table), col), {u"abc"_s});
            QVERIFY2(ins.isActive(), qPrintable(ins.lastError().text()));
            const QVariantList n = firstColumn(
                c.db(), u"select count(*) from %1 where %2 = ?"_s.arg(quoted(table), col), {u"ABC"_s});
            QVERIFY2(n.value(0).toInt() == 1, qPrintable(table + u"."_s + col));
        }
        QVERIFY(c.db().rollback());
    }

    void dbVersionRow()
    {
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        const QVariantList v = firstColumn(
            c.db(), u"select CODE_SEQ from sys_code where CODE_TYPE = ?"_s, {u"DBVersion"_s});
        QCOMPARE(v.size(), 1);
        QCOMPARE(v.at(0).toString(), u"20261212"_s);
    }

    void templateSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("late/early") << u"遲到早退分鐘認定X"_s << u"15"_s;
        QTest::newRow("full hour") << u"每小時須上滿分鐘數X"_s << u"45"_s;
        QTest::newRow("break limit") << u"課間休息分鐘限制"_s << u"30"_s;
    }
    void templateSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        const QVariantList v = firstColumn(
            c.db(), u"select ini3 from sys_ini where SystemName = ? and ini1 = ? and ini2 = ?"_s,
            {u"Tolvin"_s, u"Base"_s, key});
        QCOMPARE(v.size(), 1);
        QCOMPARE(v.at(0).toString(), value);
    }

    void helpRows_data()
    {
        QTest::addColumn<QString>("helpId");
        QTest::addColumn<QString>("screen");
        const QList<std::pair<QString, QString>> keys = {
            {u"簽到首頁"_s, u"簽到首頁"_s},
            {u"課程選定"_s, u"多筆瀏覽查詢"_s},
            {u"課程選定"_s, u"單筆明細"_s},
            {u"課程明細"_s, u"多筆瀏覽"_s},
            {u"課程明細"_s, u"單筆明細"_s},
            {u"報名資料"_s, u"多筆瀏覽"_s},
            {u"報名資料"_s, u"單筆明細"_s},
            {u"刷卡明細"_s, u"多筆瀏覽"_s},
            {u"列印作業"_s, u"列印作業"_s},
            {u"系統設定"_s, u"一般設定"_s},
            {u"系統設定"_s, u""_s}, // the untitled statement page
        };
        for (const auto& [id, screen] : keys)
            QTest::newRow(qPrintable(id + u"/"_s + screen)) << id << screen;
    }
    void helpRows()
    {
        QFETCH(QString, helpId);
        QFETCH(QString, screen);
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        QSqlQuery q = run(c.db(), u"select HelpText, HelpText2 from SYS_Help where helpID = ? and JobScreen = ?"_s,
                          {helpId, screen});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().trimmed().size() > 20);
        QVERIFY(q.value(1).toString().isEmpty());
        QVERIFY2(!q.next(), "one row per help key");
    }

    // The person layout titles real PSPN columns, and the identification settings find a column
    // by its title, so titles are unique and the ID and IDNO titles are the ones they expect.
    void personLayout()
    {
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        const QSqlRecord pspn = c.db().record(u"PSPN"_s);
        QSqlQuery q = run(c.db(), u"select CODE_SEQ, CODE_DESC from sys_code where CODE_TYPE = ?"_s,
                          {u"PSPN_DBGRID1"_s});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QHash<QString, QString> titleOf;
        QSet<QString> titles;
        while (q.next()) {
            const QString column = q.value(0).toString();
            const QString title = q.value(1).toString();
            QVERIFY2(pspn.contains(column), qPrintable(column));
            QVERIFY2(!titles.contains(title), qPrintable(title));
            titles.insert(title);
            titleOf.insert(column.toUpper(), title);
        }
        QCOMPARE(titleOf.value(u"ID"_s), u"身分證字號"_s);
        QCOMPARE(titleOf.value(u"NAME"_s), u"姓名"_s);
        QCOMPARE(titleOf.value(u"IDNO"_s), u"員工編號"_s);
        QCOMPARE(titleOf.value(u"CARDID"_s), u"卡片序號"_s);
        for (const QString& col : {u"STATUS"_s, u"DEPT"_s})
            QVERIFY2(titleOf.contains(col), qPrintable(col));
    }

    // A course's code is the subject code followed by "HH:MM", so subject codes have 4 characters.
    void subjectCodes()
    {
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        const QVariantList codes = firstColumn(
            c.db(), u"select CODE_SEQ from sys_code where CODE_TYPE = ? order by CODE_SEQ"_s, {u"課程科目X"_s});
        QVERIFY(codes.size() >= 10);
        QSet<QString> seen;
        for (const QVariant& v : codes) {
            QCOMPARE(v.toString().size(), 4);
            QVERIFY(!seen.contains(v.toString()));
            seen.insert(v.toString());
        }
    }

    // "<CourseId>%" selects every echelon of a workshop number; the full key only one echelon.
    void workshopKeyPrefix_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Booking") << u"Booking"_s;
        QTest::newRow("Course") << u"Course"_s;
    }
    void workshopKeyPrefix()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = copyOfTemplate(dir);
        QVERIFY(!path.isEmpty());
        Connection c(path, false);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        for (const QString& key : {u"1130000000100"_s, u"1130000000101"_s, u"1130000000200"_s}) {
            QSqlQuery ins = run(c.db(), u"insert into %1 (INDEX_KEY) values (?)"_s.arg(table), {key});
            QVERIFY2(ins.isActive(), qPrintable(ins.lastError().text()));
        }
        QCOMPARE(firstColumn(c.db(), u"select count(*) from %1 where INDEX_KEY like ?"_s.arg(table),
                             {u"11300000001%"_s}).value(0).toInt(), 2);
        QCOMPARE(firstColumn(c.db(), u"select count(*) from %1 where INDEX_KEY = ?"_s.arg(table),
                             {u"1130000000101"_s}).value(0).toInt(), 1);
    }

    // Lookups that run once per sign or per report row must search an index, not scan a table.
    void lookupsUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("duplicate sign")
            << u"select count(*) from PSIO where INDEX_KEY = ? and IDNO = ? and IODATE = ? and IOTYPE = ?"_s
            << QVariantList{u"11300000001A00109:00"_s, u"A123456789"_s, u"1130501"_s, u"0"_s};
        QTest::newRow("workshop signs")
            << u"select * from PSIO where INDEX_KEY like ?"_s << QVariantList{u"11300000001%"_s};
        QTest::newRow("person day")
            << u"select * from PSIO where IDNO = ? and IODATE = ?"_s << QVariantList{u"A123456789"_s, u"1130501"_s};
        QTest::newRow("roster by ID")
            << u"select NAME from Booking where INDEX_KEY = ? and ID = ?"_s
            << QVariantList{u"1130000000100"_s, u"A123456789"_s};
        QTest::newRow("roster by IDNO")
            << u"select ID from Booking where INDEX_KEY = ? and IDNO = ?"_s
            << QVariantList{u"1130000000100"_s, u"000123"_s};
        QTest::newRow("roster by card")
            << u"select ID from Booking where INDEX_KEY = ? and CARDID = ?"_s
            << QVariantList{u"1130000000100"_s, u"0012345678"_s};
        QTest::newRow("courses of a day")
            << u"select * from Course where INDEX_KEY = ? and DateStart = ?"_s
            << QVariantList{u"1130000000100"_s, u"2024/05/01"_s};
        QTest::newRow("code")
            << u"select CODE_DESC from sys_code where CODE_TYPE = ? and CODE_SEQ = ?"_s
            << QVariantList{u"PSPN_DBGRID1"_s, u"IDNO"_s};
        QTest::newRow("help")
            << u"select HelpText from SYS_Help where helpID = ? and JobScreen = ?"_s
            << QVariantList{u"簽到首頁"_s, u"簽到首頁"_s};
        QTest::newRow("person by ID") << u"select NAME from PSPN where ID = ?"_s << QVariantList{u"A123456789"_s};
    }
    void lookupsUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        Connection c(templatePath(), true);
        QVERIFY2(c.isOpen(), qPrintable(c.error()));
        QSqlQuery q = run(c.db(), u"explain query plan "_s + sql, values);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        QVERIFY(!plan.isEmpty());
        for (const QString& step : std::as_const(plan))
            QVERIFY2(step.contains(u"USING INDEX"_s) || step.contains(u"USING COVERING INDEX"_s),
                     qPrintable(step));
    }
};

TOLVIN_TEST(TestSchema)
#include "tst_schema.moc"
