#include "base/NetDatabase.h"

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "base/WorkingDatabase.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Any fixed number: the lock that lets one kiosk create the schema while the others wait.
constexpr qint64 SchemaLockKey = 0x546f6c76696e;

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

// A table of the template in a SQLite statement: quoted, SQLite ignores the letter case.
QString sqliteName(const QString& table)
{
    return table.startsWith(u'"') ? table : u'"' + table + u'"';
}

qint64 countRows(const QString& quotedTable, const QSqlDatabase& db)
{
    return QueryScalarOn(u"select count(*) from "_s + quotedTable, db).toLongLong();
}

// Copies the rows of one table in batches of multi-row inserts. `table` is the template's name;
// every column of the source must be one the server's table has.
bool copyRows(const QString& table, const QSqlDatabase& source, const QSqlDatabase& target, QString* error)
{
    QSqlQuery probe(target);
    if (!probe.exec(u"select * from "_s + ServerIdentifier(table) + u" where 1 = 0"_s))
        return fail(error, table + u"：" + probe.lastError().text());
    const QSqlRecord targetRecord = probe.record();
    QSqlQuery read(source);
    read.setForwardOnly(true);
    if (!read.exec(u"select * from "_s + sqliteName(table) + u" order by rowid"_s))
        return fail(error, table + u"：" + read.lastError().text());
    const QSqlRecord rec = read.record();
    QStringList columns;
    QList<QMetaType> types;
    for (int i = 0; i < rec.count(); ++i) {
        const int at = targetRecord.indexOf(rec.fieldName(i));
        if (at < 0)
            return fail(error, table + u"：範本沒有欄位 "_s + rec.fieldName(i) + u"，請先以資料庫備份轉換作業轉換本機資料庫"_s);
        // The server's own name of the column, never the file's text.
        columns.append(ServerIdentifier(u'"' + targetRecord.fieldName(at) + u'"'));
        types.append(targetRecord.field(at).metaType());
    }
    const QString head = u"insert into "_s + ServerIdentifier(table) + u" ("_s + columns.join(u", "_s) + u") values "_s;
    const QString oneRow = u'(' + QStringList(columns.size(), u"?"_s).join(u',') + u')';
    const int batch = qMax(1, 2000 / int(columns.size()));
    SqlArgs args;
    int rows = 0;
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
    const QString onServer = ServerIdentifier(table);
    QSqlQuery probe(target);
    if (!probe.exec(u"select * from "_s + onServer + u" where 1 = 0"_s))
        return fail(error, table + u"：" + probe.lastError().text());
    if (probe.record().indexOf(u"RID"_s) < 0)
        return true; // a table without the auto-increment key
    QString why;
    if (QueryScalarOn(u"select pg_get_serial_sequence(?, 'rid')"_s, target, {onServer}, &why).isNull())
        return why.isEmpty() || fail(error, why);
    if (!ExecSqlQuiet(u"select setval(pg_get_serial_sequence(?, 'rid'), coalesce((select max(RID) from "_s + onServer
                          + u"), 0) + 1, false)"_s,
                      target, {onServer}, &why))
        return fail(error, table + u"：" + why);
    return true;
}

// Whether a column is declared with a type alone: words, a width, NOT NULL, NOCASE; no expression.
bool plainType(const QString& declared)
{
    static const QRegularExpression plain(
        uR"(^[A-Za-z]+(?:\s+[A-Za-z]+)*(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?(?:\s+[A-Za-z]+)*$)"_s);
    return plain.match(declared.simplified()).hasMatch();
}

bool plainColumnTypes(const QString& sqliteCreate)
{
    const auto columns = SqliteColumnDefinitions(sqliteCreate);
    return !columns.isEmpty()
           && std::all_of(columns.cbegin(), columns.cend(), [](const auto& c) { return plainType(c.second); });
}

// Columns a site added to a template table come along when their names and types are plain.
bool addSiteColumns(const QString& table, const QString& sourceCreate, const QSqlDatabase& target, QString* error)
{
    QSqlQuery probe(target);
    if (!probe.exec(u"select * from "_s + ServerIdentifier(table) + u" where 1 = 0"_s))
        return fail(error, table + u"：" + probe.lastError().text());
    const QSqlRecord have = probe.record();
    QString why;
    for (const auto& [column, declared] : SqliteColumnDefinitions(sourceCreate)) {
        if (have.indexOf(QString(column).remove(u'"')) >= 0)
            continue;
        const QStringList add = plainType(declared) ? AddColumnStatements(target, table, column, declared) : QStringList();
        if (add.isEmpty())
            return fail(error, table + u"：範本沒有欄位 "_s + QString(column).remove(u'"')
                                   + u"，請先以資料庫備份轉換作業轉換本機資料庫"_s);
        for (const QString& statement : add)
            if (!ExecOneStatement(statement, target, &why))
                return fail(error, table + u"：" + why);
    }
    return true;
}

// Schema from the template, rows from `source`, inside the caller's transaction. Only the
// template's names and a site's own plain ones (letters, digits, underscores, a plain type) reach
// the server's statements, quoted; anything else refuses the copy.
bool copyAll(const QSqlDatabase& templateDb, const QSqlDatabase& source, const QSqlDatabase& target, QString* error,
             TableCounts* counts)
{
    QString why;
    if (!ExecOneStatement(u"create extension if not exists citext"_s, target, &why))
        return fail(error, u"無法建立 citext 擴充功能，請由資料庫管理者執行 create extension citext："_s + why);
    QSqlQuery schema(templateDb);
    if (!schema.exec(SqliteSchemaQuery()))
        return fail(error, schema.lastError().text());
    QStringList tables;
    while (schema.next()) {
        const PostgresTable t = TranslateToPostgres(schema.value(2).toString());
        if (t.statements.isEmpty())
            return fail(error, u"無法轉換資料表 "_s + schema.value(0).toString());
        for (const QString& statement : t.statements)
            if (!ExecOneStatement(statement, target, &why))
                return fail(error, t.name + u"：" + why);
        if (!t.isIndex)
            tables.append(t.name);
    }
    QStringList present;
    QSqlQuery own(source);
    if (!own.exec(u"select name, sql from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                  "order by rowid"_s))
        return fail(error, own.lastError().text());
    while (own.next()) {
        const QString name = own.value(0).toString();
        const auto known = std::find_if(tables.cbegin(), tables.cend(), [&](const QString& t) {
            return QString(t).remove(u'"').compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known != tables.cend()) {
            if (!addSiteColumns(*known, own.value(1).toString(), target, error))
                return false;
            present.append(*known);
            continue;
        }
        // Beyond the template only a report's work table comes along (a backup of a server keeps
        // them), made from plain names and types.
        const PostgresTable t = TranslateToPostgres(own.value(1).toString());
        if (!name.startsWith(u"IO_"_s, Qt::CaseInsensitive) || t.statements.isEmpty() || t.isIndex
            || !plainColumnTypes(own.value(1).toString()))
            return fail(error, u"無法轉換資料表 "_s + name + u"：範本沒有這個資料表，請先以資料庫備份轉換作業轉換本機資料庫"_s);
        for (const QString& statement : t.statements)
            if (!ExecOneStatement(statement, target, &why))
                return fail(error, t.name + u"：" + why);
        tables.append(t.name);
        present.append(t.name);
    }
    for (const QString& table : tables) {
        if (!present.contains(table))
            continue;
        if (!copyRows(table, source, target, error) || !continueSerial(table, target, error))
            return false;
        const qint64 from = countRows(sqliteName(table), source);
        const qint64 to = countRows(ServerIdentifier(table), target);
        if (from != to)
            return fail(error, table + u" 筆數不符：來源 "_s + QString::number(from) + u" 筆，目標 "_s
                                   + QString::number(to) + u" 筆"_s);
        if (counts)
            counts->append({QString(table).remove(u'"'), to});
    }
    return InstallRosterStamp(target, error);
}

// The policy names of PSIO (GrantKioskRights).
const QString PsioRowsPolicy = u"psio_rows"_s;
const QString KioskOwnDeletePolicy = u"psio_kiosk_deletes_own"_s;

bool kioskRightsMissing(const QSqlDatabase& db)
{
    return QueryScalarOn(u"select case when to_regclass('psio') is null or not exists (select from pg_roles where "
                         "rolname = ?) then false else not has_column_privilege(?, 'psio', 'iotime', 'UPDATE') "
                         "or not exists (select from pg_policy where polrelid = to_regclass('psio') and polname = ?) "
                         "end"_s,
                         db, {KioskRole, KioskRole, KioskOwnDeletePolicy})
        .toBool();
}

bool inTransaction(QSqlDatabase target, QString* error, const std::function<bool()>& work)
{
    if (!target.transaction())
        return fail(error, target.lastError().text());
    if (work() && target.commit())
        return true;
    if (error && error->isEmpty())
        *error = target.lastError().text();
    target.rollback();
    return false;
}

// The template beside the program, only read.
bool openTemplate(const QString& name, const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile())
        return fail(error, u"找不到範本資料庫 "_s + path);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    return db.open() || fail(error, u"範本資料庫無法開啟："_s + db.lastError().text());
}

} // namespace

bool NetDatabaseIsEmpty(const QSqlDatabase& db)
{
    return QueryScalarOn(u"select count(*) from pg_tables where schemaname = current_schema()"_s, db).toLongLong() == 0;
}

bool CopyToNetDatabase(const QSqlDatabase& source, const QSqlDatabase& templateDb, const QSqlDatabase& target,
                       QString* error, TableCounts* counts)
{
    if (EngineOf(target) != SqlEngine::Postgres)
        return fail(error, u"目標不是網路資料庫"_s);
    if (!NetDatabaseIsEmpty(target))
        return fail(error, u"目標網路資料庫已有資料表，只能複製到空的資料庫"_s);
    return inTransaction(target, error, [&] {
        return copyAll(templateDb, source, target, error, counts) && GrantKioskRights(target, error);
    });
}

bool PrepareNetDatabase(const QSqlDatabase& templateDb, const QSqlDatabase& target, QString* error)
{
    if (!NetDatabaseIsEmpty(target)) {
        // A database made before the server kept the roster's counter gets it now. Without it the
        // kiosks still work, only slower (they reread the roster after every commit), so a user
        // who may not add triggers is not stopped here.
        if (!HasRosterStamp(target))
            (void)inTransaction(target, nullptr, [&] {
                return LockNetSchema(target) && (HasRosterStamp(target) || InstallRosterStamp(target));
            });
        // A database made before the kiosk role existed: its owner grants the rights on start.
        if (kioskRightsMissing(target))
            (void)inTransaction(target, nullptr, [&] { return LockNetSchema(target) && GrantKioskRights(target); });
        return true;
    }
    return inTransaction(target, error, [&] {
        if (!LockNetSchema(target, error))
            return false;
        // Another kiosk may have created it while this one waited for the lock.
        return !NetDatabaseIsEmpty(target)
               || (copyAll(templateDb, templateDb, target, error, nullptr) && GrantKioskRights(target, error));
    });
}

bool CopyWorkingDatabaseToNet(const Settings& settings, const QString& templatePath, TableCounts* counts,
                              QString* error)
{
    static QAtomicInt serial;
    const QString n = QString::number(serial.fetchAndAddRelaxed(1));
    const QString sourceName = u"CopySource#"_s + n;
    const QString templateName = u"CopyTemplate#"_s + n;
    const QString targetName = u"CopyTarget#"_s + n;
    bool ok = OpenSqliteConnection(sourceName, WorkingConnectionString(settings.read(Keys::DataBaseLocationPath)), error)
              && openTemplate(templateName, templatePath, error)
              && OpenPostgresConnection(targetName, settings.read(Keys::NetDBConnection), error)
              && CopyToNetDatabase(QSqlDatabase::database(sourceName, false),
                                   QSqlDatabase::database(templateName, false),
                                   QSqlDatabase::database(targetName, false), error, counts);
    CloseConnection(sourceName);
    CloseConnection(templateName);
    CloseConnection(targetName);
    return ok;
}

QString CopyReportText(const TableCounts& counts)
{
    qint64 total = 0;
    QStringList tables;
    for (const auto& [table, n] : counts) {
        total += n;
        if (n > 0)
            tables.append(table + u' ' + QString::number(n) + u" 筆"_s);
    }
    return u"已複製到網路資料庫，共 "_s + QString::number(total) + u" 筆："_s + tables.join(u"、"_s);
}

bool GrantKioskRights(const QSqlDatabase& db, QString* error)
{
    QString why;
    const QVariant may = QueryScalarOn(
        u"select pg_has_role(current_user, c.relowner, 'USAGE') from pg_class c where c.oid = to_regclass('psio') "
        "and exists (select from pg_roles where rolname = ?)"_s,
        db, {KioskRole}, &why);
    if (!why.isEmpty())
        return fail(error, why);
    if (!may.toBool())
        return true;
    const QString role = u'"' + KioskRole + u'"';
    const QString schema = QueryScalarOn(u"select quote_ident(current_schema())"_s, db).toString();
    QStringList grants{u"grant usage on schema "_s + schema + u" to "_s + role,
                       u"grant select on all tables in schema "_s + schema + u" to "_s + role,
                       u"grant insert, delete on psio to "_s + role,
                       // A queued sign taken earlier takes the row of a later one that arrived
                       // first: its time, way, door and key only, never whose sign it is.
                       u"grant update (iotime, ioway, door, ntp, index_key) on psio to "_s + role,
                       u"grant insert on booking, timelog to "_s + role,
                       u"grant update on rosterstamp to "_s + role};
    for (const QString& table : {u"psio"_s, u"booking"_s, u"timelog"_s}) {
        const QString sequence = QueryScalarOn(u"select pg_get_serial_sequence(?, 'rid')"_s, db, {table}).toString();
        if (!sequence.isEmpty())
            grants.append(u"grant usage on sequence "_s + sequence + u" to "_s + role);
    }
    // The list delete at a kiosk reaches only the signs that kiosk took: rows whose DOOR is the
    // computer number its delete states (SignStore). Every other right stays as granted, and the
    // owner, who owns the table, is not held by the policies at all.
    grants += {u"alter table psio enable row level security"_s,
               u"drop policy if exists "_s + PsioRowsPolicy + u" on psio"_s,
               u"create policy "_s + PsioRowsPolicy + u" on psio using (true) with check (true)"_s,
               u"drop policy if exists "_s + KioskOwnDeletePolicy + u" on psio"_s,
               u"create policy "_s + KioskOwnDeletePolicy + u" on psio as restrictive for delete to "_s + role
                   + u" using (DOOR::text = current_setting('"_s + KioskDoorSetting + u"', true))"_s};
    for (const QString& grant : grants)
        if (!ExecSqlQuiet(grant, db, {}, &why))
            return fail(error, u"無法設定刷卡帳號 "_s + KioskRole + u" 的權限："_s + why);
    return true;
}

bool LockNetSchema(const QSqlDatabase& db, QString* error)
{
    return ExecSqlQuiet(u"select pg_advisory_xact_lock(?)"_s, db, {SchemaLockKey}, error);
}

bool CopyTableToNet(const QString& table, const QSqlDatabase& source, const QSqlDatabase& target, QString* error)
{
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
    if (!ExecSqlQuiet(u"declare tolvin_rows no scroll cursor for "_s + select, db, {}, &why))
        return fail(error, why);
    const QString fetch = u"fetch forward "_s + QString::number(qMax(1, batch)) + u" from tolvin_rows"_s;
    bool ok = true;
    for (bool more = true; ok && more;) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(fetch)) {
            ok = fail(error, q.lastError().text());
            break;
        }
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
