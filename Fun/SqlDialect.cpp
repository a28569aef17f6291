/*
 * Hides the differences between SQLite and PostgreSQL behind free functions that each ask EngineOf
 * for the connection's engine and then pick a statement or a path. For the server, a SQLite CREATE
 * TABLE text is split into column definitions (splitTopLevel). Each type is rewritten
 * (translateColumnType), names are quoted in the server's folded form (ServerIdentifier), and a
 * column comment records the name as written and its declared width (columnComment). Those
 * comments are read back by writtenColumnNames, WrittenNames, TableColumns, DeclaredWidth and
 * SqliteColumnsOfServerTable, which restore the names and widths the program uses. The remaining
 * functions choose engine-specific locking, transaction, change-tracking and catalog statements.
 */
#include "Fun/SqlDialect.h"

#include "Fun/Database.h"

#include "Fun/Statements.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

// Any driver other than Qt's "QPSQL" counts as SQLite, so every function below takes its SQLite
// path for it.
SqlEngine EngineOf(const QSqlDatabase& db)
{
    return db.driverName() == u"QPSQL"_s ? SqlEngine::Postgres : SqlEngine::Sqlite;
}

namespace {

constexpr auto CI = QRegularExpression::CaseInsensitiveOption;

// Splits a column list at the commas outside parentheses.
QStringList splitTopLevel(QStringView body)
{
    // Depth counts the open parentheses, so "a int, b numeric(10,2)" splits into "a int" and "b
    // numeric(10,2)"; the comma inside the parentheses stays.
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
    // The text after the last top-level comma is always appended, so an empty body yields one
    // empty part, which the callers' name-and-type match then rejects.
    parts.append(body.mid(start).trimmed().toString());
    return parts;
}

// One column definition; `width` receives the declared width of a text column.
QString translateColumnType(const QString& type, int* width)
{
    // The patterns are tried in order and the first match wins; a type none of them matches passes
    // through with only a leading "real" renamed.
    static const QRegularExpression autoKey(uR"(^INTEGER\s+PRIMARY\s+KEY\s+AUTOINCREMENT$)"_s, CI);
    static const QRegularExpression noCaseText(uR"(^(?:(?:var)?char\((\d+)\)|text)\s+COLLATE\s+NOCASE$)"_s, CI);
    static const QRegularExpression sizedText(uR"(^(?:var)?char\((\d+)\)(.*)$)"_s, CI);
    static const QRegularExpression boolDefault(uR"(^boolean(.*)DEFAULT\s+([01])$)"_s, CI);
    static const QRegularExpression real(uR"(^real\b)"_s, CI);
    *width = 0;
    if (autoKey.match(type).hasMatch())
        return u"serial PRIMARY KEY"_s;
    // "varchar(20) COLLATE NOCASE" gives citext with width 20; "text COLLATE NOCASE" leaves the
    // capture empty, so toInt gives a width of 0.
    if (const auto m = noCaseText.match(type); m.hasMatch()) {
        *width = m.captured(1).toInt();
        return u"citext"_s;
    }
    // "char(8) NOT NULL" becomes "text NOT NULL" with width 8; whatever follows the parenthesis is
    // copied as it stands.
    if (const auto m = sizedText.match(type); m.hasMatch()) {
        *width = m.captured(1).toInt();
        return u"text"_s + m.captured(2);
    }
    // "boolean NOT NULL DEFAULT 1" becomes "boolean NOT NULL DEFAULT true"; the text between
    // "boolean" and DEFAULT is copied, blanks included.
    if (const auto m = boolDefault.match(type); m.hasMatch())
        return u"boolean"_s + m.captured(1) + u"DEFAULT "_s + (m.captured(2) == u"1"_s ? u"true"_s : u"false"_s);
    QString out = type;
    // The pattern is anchored at the start, so "real NOT NULL" becomes "double precision NOT
    // NULL", while a "real" later in the text is left alone.
    return out.replace(real, u"double precision"_s);
}

// A name as the template writes them: letters, digits and underscores, or such a name quoted.
bool plainName(const QString& name)
{
    // Inside quotes only letters, digits and underscores are accepted, the same set as an unquoted
    // name; an empty name or one holding blanks or punctuation fails.
    static const QRegularExpression re(uR"(^(?:"[\p{L}\p{N}_]+"|[\p{L}_][\p{L}\p{N}_]*)$)"_s);
    return re.match(name).hasMatch();
}

// The comment that keeps a column's written name and declared width on the server.
QString columnComment(const QString& table, const QString& column, int width)
{
    // Example: table Booking, column INDEX_KEY, width 20 gives COMMENT ON COLUMN
    // "booking"."index_key" IS 'INDEX_KEY varchar(20)'. Quotes are dropped so a quoted column is
    // recorded bare, and the name stays the first word, where the readers find it.
    QString written = column;
    written.remove(u'"');
    const QString text = written + (width > 0 ? u" varchar("_s + QString::number(width) + u')' : QString());
    // Single quotes are doubled so the text stays one SQL string literal.
    return u"COMMENT ON COLUMN "_s + ServerIdentifier(table) + u'.' + ServerIdentifier(column) + u" IS '"_s
           + QString(text).replace(u'\'', u"''"_s) + u'\'';
}

// Written names of a table's columns by their lower-case names, from the columns' comments.
QHash<QString, QString> writtenColumnNames(const QString& table, const QSqlDatabase& db)
{
    // The table is matched by its exact server name among the tables the search path shows, and
    // attnum > 0 leaves out system columns. When the query fails, the map stays empty and callers
    // keep the server's names.
    QHash<QString, QString> names;
    QSqlQuery q(db);
    if (!PrepareAndRun(q,
                       u"select a.attname, col_description(c.oid, a.attnum) from pg_class c join pg_attribute a on "
                       "a.attrelid = c.oid where pg_table_is_visible(c.oid) and c.relname = ? and a.attnum > 0"_s,
                       {table}))
        return names;
    while (q.next()) {
        // Only the comment's first word counts, and it is kept only when it equals the server's
        // name ignoring case, so a comment written by other means renames nothing.
        const QString written = q.value(1).toString().section(u' ', 0, 0);
        if (written.compare(q.value(0).toString(), Qt::CaseInsensitive) == 0)
            names.insert(q.value(0).toString(), written);
    }
    return names;
}

} // namespace

QString ServerIdentifier(const QString& name)
{
    // A quoted name keeps its letter case, with inner quotes doubled; a lone quote character has
    // size 1 and takes the unquoted path below.
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        return u'"' + name.mid(1, name.size() - 2).replace(u'"', u"\"\""_s) + u'"';
    // PostgreSQL folds only the letters A to Z of an unquoted name.
    QString folded = name;
    // Example: INDEX_KEY becomes "index_key"; letters outside A to Z keep their case, as the
    // server leaves them.
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = c.toLower();
    return u'"' + folded.replace(u'"', u"\"\""_s) + u'"';
}

PGconn* PostgresConnection(const QSqlDatabase& db)
{
    // A closed connection gives null without asking the driver.
    return db.isOpen() ? PostgresConnection(db.driver()) : nullptr;
}

PGconn* PostgresConnection(const QSqlDriver* driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL || !driver->isOpen())
        return nullptr;
    // The handle is a QVariant holding the PGconn pointer; its type name is checked before
    // constData is read as that pointer type, so another kind of handle is never read as one.
    const QVariant handle = driver->handle();
    // Qt 6 names the type as the compiler does: PGconn is a typedef of struct pg_conn.
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool ExecOneStatement(const QString& sql, const QSqlDatabase& db, QString* error)
{
    PGconn* connection = PostgresConnection(db);
    // Without a libpq connection (SQLite, or a closed connection) the statement runs through
    // ExecSqlQuiet with no values.
    if (!connection)
        return ExecSqlQuiet(sql, db, {}, error);
    // The extended protocol takes one statement only, where a simple query runs all it holds.
    PGresult* result = PQexecParams(connection, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Both command and row-returning results count as success; any other status, including a null
    // result, is failure.
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
    // PQclear accepts a null result, so it runs once on every path after the status is read.
    PQclear(result);
    return ok;
}

PostgresTable TranslateToPostgres(const QString& sqliteStatement)
{
    // Comments between the columns would swallow what follows them once the lines are joined.
    static const QRegularExpression lineComment(u"--[^\n]*"_s);
    // The line comments are removed before any pattern runs, so the patterns and the split below
    // never see them.
    const QString sqliteCreate = QString(sqliteStatement).remove(lineComment);
    static const QRegularExpression table(uR"(^\s*CREATE\s+TABLE\s+("[^"]+"|[^\s(]+)\s*\()"_s, CI);
    static const QRegularExpression index(uR"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+("[^"]+"|\S+)\s+ON\s)"_s, CI);
    PostgresTable out;
    // Index statements are checked first and passed through trimmed; their name is captured but
    // not checked with plainName.
    if (const auto m = index.match(sqliteCreate); m.hasMatch()) {
        // Index statements are written in the common subset already.
        out.name = m.captured(1);
        out.isIndex = true;
        out.statements.append(sqliteCreate.trimmed());
        return out;
    }
    const auto m = table.match(sqliteCreate);
    // The last closing parenthesis ends the column list; if it lies before the opening
    // parenthesis, there is no list and an empty result comes back.
    const qsizetype close = sqliteCreate.lastIndexOf(u')');
    if (!m.hasMatch() || close < m.capturedEnd())
        return out;
    out.name = m.captured(1);
    // From here on, each refusal returns an empty PostgresTable, so the name is dropped along with
    // the statements.
    if (!plainName(out.name))
        return {};
    QStringList columns;
    QStringList comments;
    const QStringList defs = splitTopLevel(QStringView(sqliteCreate).mid(m.capturedEnd(), close - m.capturedEnd()));
    for (const QString& def : defs) {
        // A definition is a name (quoted, or up to the first blank) followed by the rest as its
        // type; DotMatchesEverything lets the type span several lines, which simplified() then
        // joins.
        static const QRegularExpression nameAndType(uR"(^("[^"]+"|\S+)\s+(.+)$)"_s,
                                                    QRegularExpression::DotMatchesEverythingOption);
        const auto c = nameAndType.match(def);
        if (!c.hasMatch())
            return {};
        if (!plainName(c.captured(1)))
            return {};
        int width = 0;
        // translateColumnType sets width, which the column's comment needs on the next line.
        columns.append(ServerIdentifier(c.captured(1)) + u' ' + translateColumnType(c.captured(2).simplified(), &width));
        comments.append(columnComment(out.name, c.captured(1), width));
    }
    // CREATE TABLE comes first and then one COMMENT per column in column order, because the
    // comments need the table to exist.
    out.statements.append(u"CREATE TABLE "_s + ServerIdentifier(out.name) + u" (\n  "_s + columns.join(u",\n  "_s) + u"\n)"_s);
    out.statements += comments;
    return out;
}

QStringList CreateTableStatements(const QSqlDatabase& db, const QString& sqliteCreate)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return TranslateToPostgres(sqliteCreate).statements;
    return {sqliteCreate};
}

QStringList AddColumnStatements(const QSqlDatabase& db, const QString& table, const QString& column,
                                const QString& sqliteType)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return {u"alter table "_s + table + u" add column "_s + column + u' ' + sqliteType};
    // On the server, a table or column name that is not plain gives an empty list.
    if (!plainName(table) || !plainName(column))
        return {};
    int width = 0;
    const QString type = translateColumnType(sqliteType.simplified(), &width);
    // The ALTER comes before the comment because the comment needs the column.
    return {u"alter table "_s + ServerIdentifier(table) + u" add column "_s + ServerIdentifier(column) + u' ' + type,
            columnComment(table, column, width)};
}

QSqlRecord WrittenNames(const QSqlRecord& record, const QString& sql, const QSqlDatabase& db)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return record;
    QSqlRecord out = record;
    QHash<QString, QHash<QString, QString>> tables;
    for (int i = 0; i < out.count(); ++i) {
        QSqlField field = out.field(i);
        const QString name = field.name();
        // A field name with capitals came from a quoted identifier and is therefore already as
        // written.
        if (name != name.toLower())
            continue; // quoted: as written already
        QString written;
        // Each table's comments are read once per call and kept in tables, so many columns of one
        // table cost one catalog query.
        if (!field.tableName().isEmpty()) {
            if (!tables.contains(field.tableName()))
                tables.insert(field.tableName(), writtenColumnNames(field.tableName(), db));
            written = tables.value(field.tableName()).value(name);
        }
        // A field with no table (an expression or an alias) or with no matching comment takes the
        // first whole-word spelling in sql, ignoring case: in "select count(*) as Total", field
        // total becomes Total.
        if (written.isEmpty() && !sql.isEmpty()) {
            const QRegularExpression spelled(u"\\b"_s + QRegularExpression::escape(name) + u"\\b"_s, CI);
            written = spelled.match(sql).captured(0);
        }
        // When nothing is found, the server's lower-case name stays.
        if (!written.isEmpty()) {
            field.setName(written);
            out.replace(i, field);
        }
    }
    return out;
}

QVariant InsertedRid(const QSqlQuery& insert, const QSqlDatabase& db)
{
    // PostgreSQL tables have no row ids: the serial key's sequence tells the value this
    // connection drew last.
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select lastval()"_s, db);
    // On SQLite the rowid of the inserted row comes from the query itself.
    return insert.lastInsertId();
}

QString SqliteSchemaQuery()
{
    // Internal tables named sqlite_% and entries without SQL text are left out; within each type,
    // rowid order follows creation order.
    return u"select name, type, sql from sqlite_master where type in ('table', 'index') and sql is not null "
           "and name not like 'sqlite_%' order by case type when 'table' then 0 else 1 end, rowid"_s;
}

QSqlRecord TableColumns(const QString& table, const QSqlDatabase& db)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return db.record(table);
    // A quoted table name keeps its case without the quotes; an unquoted one is lower-cased as the
    // server folds it, so db.record and the catalog query both find it.
    const QString name = table.startsWith(u'"') ? QString(table).remove(u'"') : table.toLower();
    QSqlRecord record = db.record(name);
    const QHash<QString, QString> written = writtenColumnNames(name, db);
    for (int i = 0; i < record.count(); ++i) {
        QSqlField field = record.field(i);
        // A column with no matching comment keeps the server's name.
        field.setName(written.value(field.name(), field.name()));
        record.replace(i, field);
    }
    return record;
}

int DeclaredWidth(const QString& table, const QString& column, const QSqlDatabase& db)
{
    static const QRegularExpression width(u"\\((\\d+)\\)"_s);
    QString declared;
    if (EngineOf(db) == SqlEngine::Postgres) {
        // The comment is tried first ("INDEX_KEY varchar(20)" gives 20), then format_type's text
        // such as "character varying(20)"; the table and column names are compared ignoring case.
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
    // The first "(digits)" group counts; "numeric(10,2)" has no such group and gives 0, as does a
    // type without parentheses.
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
    KeptStatement lock(db, u"select pg_advisory_xact_lock(hashtext(?))"_s); // once per sign: kept
    // hashtext turns the key into the lock's number, so every connection locking the same key text
    // waits on the same lock.
    return lock.run({key}, error);
}

int SetLockWait(const QSqlDatabase& db, int ms)
{
    QSqlQuery q(db);
    int previous = -1;
    if (EngineOf(db) == SqlEngine::Postgres) {
        // lock_timeout is read as an interval and turned into milliseconds, and previous stays -1
        // when that fails. set_config with false changes the whole session, and its result is not
        // checked.
        if (q.exec(u"select extract(epoch from current_setting('lock_timeout')::interval) * 1000"_s) && q.next())
            previous = q.value(0).toInt();
        (void)PrepareAndRun(q, u"select set_config('lock_timeout', ?, false)"_s, {QVariant(QString::number(ms) + u"ms"_s)});
        return previous;
    }
    // A connection opened here changes its wait without a statement.
    previous = SetSqliteBusyWait(db, ms);
    if (previous >= 0)
        return previous;
    if (q.exec(u"PRAGMA busy_timeout"_s) && q.next())
        previous = q.value(0).toInt();
    (void)q.exec(u"PRAGMA busy_timeout = "_s + QString::number(ms));
    return previous;
}

TransactionLockWait::TransactionLockWait(const QSqlDatabase& db, int ms)
    : m_db(db), m_ms(ms), m_server(EngineOf(db) == SqlEngine::Postgres)
{
    // The wait is changed here only on SQLite and only when ms is at least 0; on PostgreSQL
    // m_previous stays -1, so the destructor restores nothing.
    if (m_ms >= 0 && !m_server)
        m_previous = SetLockWait(m_db, m_ms);
}

TransactionLockWait::~TransactionLockWait()
{
    // The old wait is restored only when one was read; a -1 from SetLockWait leaves the new wait
    // in place.
    if (m_previous >= 0)
        (void)SetLockWait(m_db, m_previous);
}

bool TransactionLockWait::begun(QString* error) const
{
    // SET takes no bound value; the number is made here.
    if (m_ms < 0 || !m_server)
        return true;
    // SET LOCAL lasts until the transaction ends, so nothing restores it; it takes effect only
    // inside a transaction, which is why it runs after BEGIN.
    return ExecSqlQuiet(u"SET LOCAL lock_timeout = "_s + QString::number(m_ms), m_db, {}, error);
}

bool IsBusyError(const QString& engineText)
{
    // SQLite: "database is locked" / "busy"; PostgreSQL: "canceling statement due to lock timeout".
    return engineText.contains(u"locked"_s, Qt::CaseInsensitive) || engineText.contains(u"busy"_s, Qt::CaseInsensitive)
           || engineText.contains(u"lock timeout"_s, Qt::CaseInsensitive);
}

QString DataVersion(const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select pg_current_snapshot()::text"_s, db).toString();
    // data_version changes with commits made by other connections, not this one's own, which
    // OwnChangeCount covers.
    return QueryScalarOn(u"PRAGMA data_version"_s, db).toString();
}

qint64 OwnChangeCount(const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        return 0;
    // total_changes counts rows changed since the connection opened; two readings differ only if
    // this connection wrote in between.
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

namespace {
// The triggers' names as the server keeps them (unquoted names fold to lower case).
const QStringList RosterStampTriggers{u"tr_booking_stamp"_s, u"tr_pspn_stamp"_s};
} // namespace

bool HasRosterStamp(const QSqlDatabase& db)
{
    // On the server both triggers must exist (count 2); on SQLite one trigger of the template,
    // matched by its exact name, is taken as the sign.
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select count(*) from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                             "where pg_table_is_visible(c.oid) and t.tgname in (?, ?)"_s,
                             db, {RosterStampTriggers[0], RosterStampTriggers[1]})
                   .toInt()
               == 2;
    return QueryScalarOn(u"select count(*) from sqlite_master where type = 'trigger' and name = 'TR_Booking_Insert'"_s, db)
               .toInt()
           > 0;
}

bool InstallRosterStamp(const QSqlDatabase& db, QString* error)
{
    // Both SQLite and a database without a RosterStamp table return true with nothing done.
    if (EngineOf(db) != SqlEngine::Postgres || !TableExistsIn(u"RosterStamp"_s, db))
        return true;
    // The order matters. The function comes first because the triggers call it, then the counter
    // row with ID 1 that the function updates, added only when missing. Last, each trigger is
    // dropped and made again, so running this twice leaves one of each.
    const QStringList statements = {
        u"create or replace function tolvin_roster_stamp() returns trigger language plpgsql as "
        "$$ begin update RosterStamp set N = N + 1 where ID = 1; return null; end $$"_s,
        u"insert into RosterStamp (ID, N) select 1, 0 where not exists (select 1 from RosterStamp where ID = 1)"_s,
        u"drop trigger if exists "_s + RosterStampTriggers[0] + u" on Booking"_s,
        u"create trigger "_s + RosterStampTriggers[0] +
            u" after insert or delete or update of ID, INDEX_KEY on Booking "
            "for each statement execute function tolvin_roster_stamp()"_s,
        u"drop trigger if exists "_s + RosterStampTriggers[1] + u" on PSPN"_s,
        u"create trigger "_s + RosterStampTriggers[1] +
            u" after insert or delete or update of ID on PSPN for each statement execute function tolvin_roster_stamp()"_s,
    };
    // Stops at the first failing statement with its error; statements that already ran stay done
    // unless the caller's transaction is rolled back.
    for (const QString& s : statements)
        if (!ExecSqlQuiet(s, db, {}, error))
            return false;
    return true;
}

bool TableExistsIn(const QString& table, const QSqlDatabase& db)
{
    if (EngineOf(db) == SqlEngine::Postgres)
        // The connection's own temporary tables (a report's work tables) count as well.
        return QueryScalarOn(u"select count(*) from pg_tables where (schemaname = current_schema() or schemaname = "
                             "(select nspname from pg_namespace where oid = pg_my_temp_schema())) "
                             "and lower(tablename) = lower(?)"_s,
                             db, {table})
                   .toLongLong()
               > 0;
    // On SQLite each name from db.tables is compared with the table, ignoring case.
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QPair<QString, QString>> SqliteColumnDefinitions(const QString& sqliteCreate)
{
    static const QRegularExpression lineComment(u"--[^\n]*"_s);
    static const QRegularExpression table(uR"(^\s*CREATE\s+TABLE\s+("[^"]+"|[^\s(]+)\s*\()"_s, CI);
    static const QRegularExpression nameAndType(uR"(^("[^"]+"|\S+)\s+(.+)$)"_s,
                                                QRegularExpression::DotMatchesEverythingOption);
    // This is the same parse as TranslateToPostgres but without plainName checks or type
    // translation; quoted names keep their quotes.
    const QString create = QString(sqliteCreate).remove(lineComment);
    const auto m = table.match(create);
    const qsizetype close = create.lastIndexOf(u')');
    if (!m.hasMatch() || close < m.capturedEnd())
        return {};
    QList<QPair<QString, QString>> out;
    for (const QString& def : splitTopLevel(QStringView(create).mid(m.capturedEnd(), close - m.capturedEnd()))) {
        const auto c = nameAndType.match(def);
        if (!c.hasMatch())
            return {};
        // Example: "\"Name\" varchar(12)   COLLATE NOCASE" gives the pair ("\"Name\"",
        // "varchar(12) COLLATE NOCASE").
        out.append({c.captured(1), c.captured(2).simplified()});
    }
    return out;
}

bool IndexExistsIn(const QString& index, const QSqlDatabase& db)
{
    // Quotes are removed and case is ignored on both engines; on the server only the current
    // schema is searched.
    const QString name = QString(index).remove(u'"');
    if (EngineOf(db) == SqlEngine::Postgres)
        return QueryScalarOn(u"select count(*) from pg_indexes where schemaname = current_schema() "
                             "and lower(indexname) = lower(?)"_s,
                             db, {name})
                   .toLongLong()
               > 0;
    return QueryScalarOn(u"select count(*) from sqlite_master where type = 'index' and lower(name) = lower(?)"_s, db,
                         {name})
               .toLongLong()
           > 0;
}

QList<QPair<QString, QString>> SqliteColumnsOfServerTable(const QString& table, const QSqlDatabase& db)
{
    static const QRegularExpression width(u"varchar\\((\\d+)\\)"_s, CI);
    QList<QPair<QString, QString>> out;
    QSqlQuery q(db);
    // The table is matched by its exact server name, and only ordinary tables and live columns are
    // taken, in column order. The fourth value tells whether the column's default calls nextval,
    // which marks a serial key.
    if (!PrepareAndRun(q,
                       u"select a.attname, format_type(a.atttypid, a.atttypmod), col_description(c.oid, a.attnum), "
                       "coalesce(pg_get_expr(d.adbin, d.adrelid), '') like 'nextval(%' from pg_class c "
                       "join pg_attribute a on a.attrelid = c.oid left join pg_attrdef d on d.adrelid = c.oid "
                       "and d.adnum = a.attnum where pg_table_is_visible(c.oid) and c.relkind = 'r' and c.relname = ? "
                       "and a.attnum > 0 and not a.attisdropped order by a.attnum"_s,
                       {table}))
        return out;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString type = q.value(1).toString();
        const QString comment = q.value(2).toString();
        const QString written = comment.section(u' ', 0, 0);
        const auto w = width.match(comment);
        // The width comes only from the comment's varchar(N), since the server's text and citext
        // types carry none.
        const QString sized = w.hasMatch() ? u"varchar("_s + w.captured(1) + u')' : QString();
        QString declared;
        // The serial test comes first, so it wins over integer; unknown types fall back to text.
        // Example: index_key, citext, comment "INDEX_KEY varchar(20)" gives ("INDEX_KEY",
        // "varchar(20) COLLATE NOCASE").
        if (q.value(3).toBool())
            declared = u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
        else if (type == u"citext"_s)
            declared = (sized.isEmpty() ? u"text"_s : sized) + u" COLLATE NOCASE"_s;
        else if (type == u"text"_s || type.startsWith(u"character"_s))
            declared = sized.isEmpty() ? u"text"_s : sized;
        else if (type == u"boolean"_s)
            declared = u"boolean"_s;
        else if (type == u"integer"_s || type == u"bigint"_s || type == u"smallint"_s)
            declared = u"integer"_s;
        else if (type == u"double precision"_s || type == u"real"_s || type.startsWith(u"numeric"_s))
            declared = u"real"_s;
        else if (type == u"bytea"_s)
            declared = u"blob"_s;
        else
            declared = u"text"_s;
        // A name the server keeps with capitals was quoted when the table was made.
        if (name != name.toLower())
            out.append({u'"' + name + u'"', declared});
        else
            out.append({written.compare(name, Qt::CaseInsensitive) == 0 ? written : name, declared});
    }
    return out;
}

bool BeginSnapshot(const QSqlDatabase& db, QString* error)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return ExecSqlQuiet(u"BEGIN"_s, db, {}, error);
    return ExecSqlQuiet(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s, db, {}, error);
}
