#include "Fun/SqlDialect.h"

#include "Fun/Statements.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

SqlEngine EngineOf(const QSqlDatabase& db)
{
    return db.driverName() == u"QPSQL"_s ? SqlEngine::Postgres : SqlEngine::Sqlite;
}

namespace {

constexpr auto CI = QRegularExpression::CaseInsensitiveOption;

// Splits a column list at the commas outside parentheses.
QStringList splitTopLevel(QStringView body)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts.append(body.mid(start, i - start).trimmed().toString());
            start = i + 1;
        }
    }
    parts.append(body.mid(start).trimmed().toString());
    return parts;
}

// One column definition; `width` receives the declared width of a text column.
QString translateColumnType(const QString& type, int* width)
{
    static const QRegularExpression autoKey(uR"(^INTEGER\s+PRIMARY\s+KEY\s+AUTOINCREMENT$)"_s, CI);
    static const QRegularExpression noCaseText(uR"(^(?:(?:var)?char\((\d+)\)|text)\s+COLLATE\s+NOCASE$)"_s, CI);
    static const QRegularExpression boolDefault(uR"(^boolean(.*)DEFAULT\s+([01])$)"_s, CI);
    static const QRegularExpression real(uR"(^real\b)"_s, CI);
    *width = 0;
    if (autoKey.match(type).hasMatch())
        return u"serial PRIMARY KEY"_s;
    if (const auto m = noCaseText.match(type); m.hasMatch()) {
        *width = m.captured(1).toInt();
        return u"citext"_s;
    }
    if (const auto m = boolDefault.match(type); m.hasMatch())
        return u"boolean"_s + m.captured(1) + u"DEFAULT "_s + (m.captured(2) == u"1"_s ? u"true"_s : u"false"_s);
    QString out = type;
    return out.replace(real, u"double precision"_s);
}

} // namespace

PostgresTable TranslateToPostgres(const QString& sqliteStatement)
{
    // Comments between the columns would swallow what follows them once the lines are joined.
    static const QRegularExpression lineComment(u"--[^\n]*"_s);
    const QString sqliteCreate = QString(sqliteStatement).remove(lineComment);
    static const QRegularExpression table(uR"(^\s*CREATE\s+TABLE\s+("[^"]+"|[^\s(]+)\s*\()"_s, CI);
    static const QRegularExpression index(uR"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+("[^"]+"|\S+)\s+ON\s)"_s, CI);
    PostgresTable out;
    if (const auto m = index.match(sqliteCreate); m.hasMatch()) {
        // Index statements are written in the common subset already.
        out.name = m.captured(1);
        out.isIndex = true;
        out.statements.append(sqliteCreate.trimmed());
        return out;
    }
    const auto m = table.match(sqliteCreate);
    const qsizetype close = sqliteCreate.lastIndexOf(u')');
    if (!m.hasMatch() || close < m.capturedEnd())
        return out;
    out.name = m.captured(1);
    QStringList columns;
    QStringList comments;
    const QStringList defs = splitTopLevel(QStringView(sqliteCreate).mid(m.capturedEnd(), close - m.capturedEnd()));
    for (const QString& def : defs) {
        static const QRegularExpression nameAndType(uR"(^("[^"]+"|\S+)\s+(.+)$)"_s,
                                                    QRegularExpression::DotMatchesEverythingOption);
        const auto c = nameAndType.match(def);
        if (!c.hasMatch())
            return {};
        int width = 0;
        columns.append(c.captured(1) + u' ' + translateColumnType(c.captured(2).simplified(), &width));
        if (width > 0)
            comments.append(u"COMMENT ON COLUMN "_s + out.name + u'.' + c.captured(1) + u" IS 'varchar("_s
                            + QString::number(width) + u")'"_s);
    }
    out.statements.append(u"CREATE TABLE "_s + out.name + u" (\n  "_s + columns.join(u",\n  "_s) + u"\n)"_s);
    out.statements += comments;
    return out;
}

QStringList CreateTableStatements(const QSqlDatabase& db, const QString& sqliteCreate)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return TranslateToPostgres(sqliteCreate).statements;
    return {sqliteCreate};
}

QVariant InsertedRid(const QSqlQuery& insert, const QSqlDatabase& db)
{
    // PostgreSQL tables have no row ids: the serial key's sequence tells the value this
    // connection drew last.
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select lastval()"_s, db);
    return insert.lastInsertId();
}

QString SqliteSchemaQuery()
{
    return u"select name, type, sql from sqlite_master where type in ('table', 'index') and sql is not null "
           "and name not like 'sqlite_%' order by case type when 'table' then 0 else 1 end, rowid"_s;
}

int DeclaredWidth(const QString& table, const QString& column, const QSqlDatabase& db)
{
    static const QRegularExpression width(u"\\((\\d+)\\)"_s);
    QString declared;
    if (EngineOf(db) == SqlEngine::Postgres) {
        declared = QueryScalarOn(
                       u"select coalesce(col_description(c.oid, a.attnum), format_type(a.atttypid, a.atttypmod)) "
                       "from pg_class c join pg_attribute a on a.attrelid = c.oid where pg_table_is_visible(c.oid) "
                       "and lower(c.relname) = lower(?) and lower(a.attname) = lower(?)"_s,
                       db, {table, column})
                       .toString();
    } else {
        // SQLite keeps the declared type.
        QSqlQuery q(db);
        if (!q.exec(u"PRAGMA table_info("_s + table + u')'))
            return 0;
        while (q.next())
            if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                declared = q.value(2).toString();
    }
    const auto m = width.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString BeginWriteStatement(const QSqlDatabase& db)
{
    return EngineOf(db) == SqlEngine::Postgres ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s;
}

bool LockKeyForTransaction(const QSqlDatabase& db, const QString& key, QString* error)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return true;
    return ExecSqlQuiet(u"select pg_advisory_xact_lock(hashtext(?))"_s, db, {key}, error);
}

QString DataVersion(const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select pg_current_snapshot()::text"_s, db).toString();
    return QueryScalarOn(u"PRAGMA data_version"_s, db).toString();
}

qint64 OwnChangeCount(const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return 0;
    return QueryScalarOn(u"select total_changes()"_s, db).toLongLong();
}

int PageCacheSetting(const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return 0;
    return QueryScalarOn(u"PRAGMA cache_size"_s, db).toInt();
}

bool SetPageCacheSetting(const QSqlDatabase& db, int setting)
{
    // A pragma takes no bound value; the number is made here, not taken from outside.
    if (EngineOf(db) == SqlEngine::Postgres || setting == 0)
        return true;
    return ExecSqlQuiet(u"PRAGMA cache_size = "_s + QString::number(setting), db);
}

bool SchemaHasTriggers(const QSqlDatabase& db)
{
    return EngineOf(db) == SqlEngine::Sqlite;
}

bool TableExistsIn(const QString& table, const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select count(*) from pg_tables where schemaname = current_schema() "
                             "and lower(tablename) = lower(?)"_s,
                             db, {table})
                   .toLongLong()
               > 0;
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
