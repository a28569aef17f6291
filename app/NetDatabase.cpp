/*
 * Copies a SQLite database into PostgreSQL. CopyWorkingDatabaseToNet opens both ends, and
 * CopyToNetDatabase checks that the target is PostgreSQL and empty. Inside one transaction,
 * copyAll adds citext, translates and runs each schema statement, then copies the rows of each
 * table, moves its serial on and compares row counts, and finally installs the roster stamp.
 * PrepareNetDatabase fills a new database from the template under a transaction-scoped advisory
 * lock, so kiosks starting together create it once. ForEachNetRow reads large results through a
 * cursor in batches.
 */
#include "app/NetDatabase.h"

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "app/WorkingDatabase.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Any fixed number: the lock that lets one kiosk create the schema while the others wait.
constexpr qint64 SchemaLockKey = 0x546f6c76696e;

// Stores the text when a slot is given and returns false, so callers can write "return fail(...)".
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The SQLite value in the type of the PostgreSQL column (SQLite keeps yes/no as 0/1 and lets any
// column hold text).
QVariant asColumnType(const QVariant& value, QMetaType type)
{
    // Null stays null. In numeric columns blank text becomes null, and a value that will not
    // convert passes through unchanged for the server to judge. Every other type goes as text.
    if (value.isNull())
        return {};
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        if (value.toString().trimmed().isEmpty())
            return {};
        QVariant v = value;
        return v.convert(type) ? v : value;
    }
    default:
        return value.toString();
    }
}

qint64 countRows(const QString& table, const QSqlDatabase& db)
{
    // The table name is concatenated, not bound, as in all statements here.
    return QueryScalarOn(u"select count(*) from "_s + table, db).toLongLong();
}

// Copies the rows of one table in batches of multi-row inserts.
bool copyRows(const QString& table, const QSqlDatabase& source, const QSqlDatabase& target, QString* error)
{
    // "where 1 = 0" returns no rows but gives the target's column types.
    QSqlQuery probe(target);
    if (!probe.exec(u"select * from "_s + table + u" where 1 = 0"_s))
        return fail(error, table + u"：" + probe.lastError().text());
    const QSqlRecord targetRecord = probe.record();
    QSqlQuery read(source);
    read.setForwardOnly(true);
    // Rows are read in rowid order, so they arrive in the source's insertion order.
    if (!read.exec(u"select * from "_s + table + u" order by rowid"_s))
        return fail(error, table + u"：" + read.lastError().text());
    const QSqlRecord rec = read.record();
    QStringList columns;
    QList<QMetaType> types;
    // Columns match by name. A source column missing on the target stops the copy, while
    // target-only columns take their defaults.
    for (int i = 0; i < rec.count(); ++i) {
        const int at = targetRecord.indexOf(rec.fieldName(i));
        if (at < 0)
            return fail(error, table + u"：目標資料庫沒有欄位 "_s + rec.fieldName(i));
        columns.append(rec.fieldName(i));
        types.append(targetRecord.field(at).metaType());
    }
    const QString head = u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values "_s;
    const QString oneRow = u'(' + QStringList(columns.size(), u"?"_s).join(u',') + u')';
    // Keeps each statement near 2000 bound values: 7 columns give batches of 285 rows (1995
    // values). A table with more than 2000 columns still sends one row at a time.
    const int batch = qMax(1, 2000 / int(columns.size()));
    SqlArgs args;
    int rows = 0;
    // Sends exactly the rows gathered; args and the count are reset even on failure. With nothing
    // gathered it returns true, which makes the final call safe.
    const auto flush = [&]() {
        if (rows == 0)
            return true;
        const QString sql = head + QStringList(rows, oneRow).join(u',');
        QString why;
        const bool ok = ExecSqlQuiet(sql, target, args, &why);
        args.clear();
        rows = 0;
        return ok || fail(error, table + u"：" + why);
    };
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            args.append(asColumnType(read.value(i), types.at(i)));
        if (++rows == batch && !flush())
            return false;
    }
    return flush();
}

// Serial keys continue after the copied rows.
bool continueSerial(const QString& table, const QSqlDatabase& target, QString* error)
{
    QSqlQuery probe(target);
    if (!probe.exec(u"select * from "_s + table + u" where 1 = 0"_s))
        return fail(error, table + u"：" + probe.lastError().text());
    // Only tables with an RID column have a sequence to move.
    if (probe.record().indexOf(u"RID"_s) < 0)
        return true; // a table without the auto-increment key
    QString why;
    // A null sequence with no error means RID is not serial, so there is nothing to do.
    if (QueryScalarOn(u"select pg_get_serial_sequence(?, 'rid')"_s, target, {table}, &why).isNull())
        return why.isEmpty() || fail(error, why);
    // With false, the next nextval returns max(RID)+1, and an empty table starts at 1.
    if (!ExecSqlQuiet(u"select setval(pg_get_serial_sequence(?, 'rid'), coalesce((select max(RID) from "_s + table
                          + u"), 0) + 1, false)"_s,
                      target, {table}, &why))
        return fail(error, table + u"：" + why);
    return true;
}

// Schema and rows, inside the caller's transaction.
bool copyAll(const QSqlDatabase& source, const QSqlDatabase& target, QString* error, TableCounts* counts)
{
    QString why;
    if (!ExecSqlQuiet(u"create extension if not exists citext"_s, target, {}, &why))
        return fail(error, u"無法建立 citext 擴充功能，請由資料庫管理者執行 create extension citext："_s + why);
    QSqlQuery schema(source);
    // Column 2 holds each object's SQL, which is translated; column 0 names it in the error.
    if (!schema.exec(SqliteSchemaQuery()))
        return fail(error, schema.lastError().text());
    QStringList tables;
    while (schema.next()) {
        const PostgresTable t = TranslateToPostgres(schema.value(2).toString());
        if (t.statements.isEmpty())
            return fail(error, u"無法轉換資料表 "_s + schema.value(0).toString());
        for (const QString& statement : t.statements)
            if (!ExecSqlQuiet(statement, target, {}, &why))
                return fail(error, t.name + u"：" + why);
        // Indexes are created but have no rows to copy.
        if (!t.isIndex)
            tables.append(t.name);
    }
    for (const QString& table : tables) {
        if (!copyRows(table, source, target, error) || !continueSerial(table, target, error))
            return false;
        // A count mismatch fails, and the caller's transaction rolls back all tables.
        const qint64 from = countRows(table, source);
        const qint64 to = countRows(table, target);
        if (from != to)
            return fail(error, table + u" 筆數不符：來源 "_s + QString::number(from) + u" 筆，目標 "_s
                                   + QString::number(to) + u" 筆"_s);
        if (counts)
            counts->append({table, to});
    }
    // The roster stamp is installed after every table is filled.
    return InstallRosterStamp(target, error);
}

bool inTransaction(QSqlDatabase target, QString* error, const std::function<bool()>& work)
{
    // work only commits when it returns true. A message work already set is kept; otherwise the
    // database's error is used. Every failure rolls back.
    if (!target.transaction())
        return fail(error, target.lastError().text());
    if (work() && target.commit())
        return true;
    if (error && error->isEmpty())
        *error = target.lastError().text();
    target.rollback();
    return false;
}

} // namespace

bool NetDatabaseIsEmpty(const QSqlDatabase& db)
{
    // Only the current schema counts; tables in other schemas do not make the database non-empty.
    return QueryScalarOn(u"select count(*) from pg_tables where schemaname = current_schema()"_s, db).toLongLong() == 0;
}

bool CopyToNetDatabase(const QSqlDatabase& source, const QSqlDatabase& target, QString* error, TableCounts* counts)
{
    // Refuses a non-PostgreSQL target before its catalogue is queried.
    if (EngineOf(target) != SqlEngine::Postgres)
        return fail(error, u"目標不是網路資料庫"_s);
    if (!NetDatabaseIsEmpty(target))
        return fail(error, u"目標網路資料庫已有資料表，只能複製到空的資料庫"_s);
    return inTransaction(target, error, [&] { return copyAll(source, target, error, counts); });
}

bool PrepareNetDatabase(const QSqlDatabase& templateDb, const QSqlDatabase& target, QString* error)
{
    if (!NetDatabaseIsEmpty(target)) {
        // A database made before the server kept the roster's counter gets it now. Without it the
        // kiosks still work, only slower (they reread the roster after every commit), so a user
        // who may not add triggers is not stopped here.
        if (!HasRosterStamp(target))
            (void)inTransaction(target, nullptr, [&] {
                // The lock is taken, then the stamp checked again, so two kiosks do not both
                // install it. Failure is ignored and the result stays true.
                return LockNetSchema(target) && (HasRosterStamp(target) || InstallRosterStamp(target));
            });
        return true;
    }
    // The advisory lock lasts until commit or rollback; a kiosk that waited for it finds the
    // tables and skips the copy.
    return inTransaction(target, error, [&] {
        if (!LockNetSchema(target, error))
            return false;
        // Another kiosk may have created it while this one waited for the lock.
        return !NetDatabaseIsEmpty(target) || copyAll(templateDb, target, error, nullptr);
    });
}

bool CopyWorkingDatabaseToNet(const Settings& settings, TableCounts* counts, QString* error)
{
    // A per-call number keeps connection names unique, so copies run at once do not share a
    // connection. Both are closed whatever the result.
    static QAtomicInt serial;
    const QString n = QString::number(serial.fetchAndAddRelaxed(1));
    const QString sourceName = u"CopySource#"_s + n;
    const QString targetName = u"CopyTarget#"_s + n;
    bool ok = OpenSqliteConnection(sourceName, WorkingConnectionString(settings.read(Keys::DataBaseLocationPath)), error)
              && OpenPostgresConnection(targetName, settings.read(Keys::NetDBConnection), error)
              && CopyToNetDatabase(QSqlDatabase::database(sourceName, false), QSqlDatabase::database(targetName, false),
                                   error, counts);
    CloseConnection(sourceName);
    CloseConnection(targetName);
    return ok;
}

QString CopyReportText(const TableCounts& counts)
{
    // The total adds every table; only tables with rows are listed.
    qint64 total = 0;
    QStringList tables;
    for (const auto& [table, n] : counts) {
        total += n;
        if (n > 0)
            tables.append(table + u' ' + QString::number(n) + u" 筆"_s);
    }
    return u"已複製到網路資料庫，共 "_s + QString::number(total) + u" 筆："_s + tables.join(u"、"_s);
}

bool LockNetSchema(const QSqlDatabase& db, QString* error)
{
    // pg_advisory_xact_lock holds until the surrounding transaction ends, so the caller must be
    // inside one.
    return ExecSqlQuiet(u"select pg_advisory_xact_lock(?)"_s, db, {SchemaLockKey}, error);
}

bool CopyTableToNet(const QString& table, const QSqlDatabase& source, const QSqlDatabase& target, QString* error)
{
    // Neither a transaction of its own nor a count check; the caller supplies both if needed.
    return copyRows(table, source, target, error) && continueSerial(table, target, error);
}

QStringList NetDatabaseTables(const QSqlDatabase& db)
{
    return QueryColumnListOn({}, u"select tablename from pg_tables where schemaname = current_schema() "
                                 "order by tablename"_s,
                             db);
}

bool ForEachNetRow(const QSqlDatabase& db, const QString& select, int batch,
                   const std::function<bool(const QSqlQuery&)>& each, QString* error)
{
    QString why;
    // PostgreSQL allows such a cursor only inside a transaction block. Its name is fixed, so one
    // read at a time per connection.
    if (!ExecSqlQuiet(u"declare tolvin_rows no scroll cursor for "_s + select, db, {}, &why))
        return fail(error, why);
    // A batch below 1 is raised to 1.
    const QString fetch = u"fetch forward "_s + QString::number(qMax(1, batch)) + u" from tolvin_rows"_s;
    bool ok = true;
    for (bool more = true; ok && more;) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(fetch)) {
            ok = fail(error, q.lastError().text());
            break;
        }
        // The loop ends when a fetch returns no rows or each returns false.
        more = false;
        while (ok && q.next()) {
            more = true;
            ok = each(q);
        }
    }
    // The cursor goes with the transaction as well; closed here so a caller may read again.
    if (!ExecSqlQuiet(u"close tolvin_rows"_s, db, {}, &why) && ok)
        return fail(error, why);
    return ok;
}
