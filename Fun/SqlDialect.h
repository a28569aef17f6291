#pragma once
// The one place where the two database engines differ: SQLite for the file on one PC, PostgreSQL
// for several kiosks on one server. Statements elsewhere are written to run on both.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

enum class SqlEngine { Sqlite, Postgres };

SqlEngine EngineOf(const QSqlDatabase& db);

struct pg_conn;
class QSqlDriver;
// libpq's connection under an open connection of Qt's PostgreSQL driver; null on any other.
pg_conn* PostgresConnection(const QSqlDriver* driver);
pg_conn* PostgresConnection(const QSqlDatabase& db);

// A table or index of the SQLite schema as PostgreSQL statements. Text columns declared
// "COLLATE NOCASE" become citext, so comparisons and LIKE stay case-insensitive; other text of a
// declared width becomes text (char(N) would pad it with blanks). PostgreSQL folds unquoted names
// to lower case: each column's comment keeps its name as written and the declared width
// ("INDEX_KEY varchar(20)"), where WrittenNames and ColumnSizeOn find them. Auto-increment keys
// become serial columns. Names are quoted (ServerIdentifier); a table or column whose name is not
// letters, digits and underscores is not understood.
struct PostgresTable {
    QString name;          // as written in the SQLite statement (quoted names keep their quotes)
    bool isIndex = false;
    QStringList statements; // empty when the statement is not understood
};
PostgresTable TranslateToPostgres(const QString& sqliteCreate);

// A table or column name as written in a SQLite statement, quoted as the server keeps it: an
// unquoted name in lower case (PostgreSQL folds the letters A to Z), a quoted one as it is.
QString ServerIdentifier(const QString& writtenName);

// Runs one statement that has no values. On PostgreSQL a text holding a second statement is
// refused instead of run (the extended protocol), so a name that slipped through cannot add one.
bool ExecOneStatement(const QString& sql, const QSqlDatabase& db, QString* error = nullptr);

// The statements that create a table written in SQLite's form on the connection's engine (on
// SQLite the statement itself); empty when it cannot be translated.
QStringList CreateTableStatements(const QSqlDatabase& db, const QString& sqliteCreate);

// The statements that add a column of a SQLite type to a table on the connection's engine.
QStringList AddColumnStatements(const QSqlDatabase& db, const QString& table, const QString& column,
                                const QString& sqliteType);

// The record of a statement's result with its field names as the program writes them: PostgreSQL
// returns unquoted names in lower case, so a table's column takes the name kept in its comment
// and any other field the spelling found in the statement `sql` (an alias). SQLite's records
// are returned as they are.
QSqlRecord WrittenNames(const QSqlRecord& record, const QString& sql, const QSqlDatabase& db);

// RID of the row that `insert` (just run on `db`) added to a table with an auto-increment key.
QVariant InsertedRid(const QSqlQuery& insert, const QSqlDatabase& db);

// Lists the schema of a SQLite file (name, type, sql), tables before indexes, each in creation
// order.
QString SqliteSchemaQuery();

// Starts a transaction that writes: on SQLite the write lock is taken at once ("BEGIN
// IMMEDIATE"), so two kiosks on one file cannot both pass a check before they insert.
QString BeginWriteStatement(const QSqlDatabase& db);

// Inside a write transaction: waits until no other connection holds the same key, until the
// transaction ends. PostgreSQL takes a transaction-scoped advisory lock on the key; SQLite's
// write lock already covers it. Two kiosks signing one person on one day thus check and insert
// one after the other.
bool LockKeyForTransaction(const QSqlDatabase& db, const QString& key, QString* error = nullptr);

// How long a statement waits for another connection's lock before it fails as busy (SQLite's
// busy_timeout, PostgreSQL's lock_timeout); returns the wait before, -1 when unknown.
int SetLockWait(const QSqlDatabase& db, int ms);

// Limits how long one write transaction waits for another connection's lock. SQLite's busy wait
// is set at construction and given back at destruction; on PostgreSQL `begun()`, called right
// after BEGIN, sets it for that transaction only (SET LOCAL): one statement per transaction
// instead of reading, setting and restoring the connection's value. A negative `ms` changes nothing.
class TransactionLockWait
{
public:
    TransactionLockWait(const QSqlDatabase& db, int ms);
    ~TransactionLockWait();
    bool begun(QString* error = nullptr) const;
    Q_DISABLE_COPY_MOVE(TransactionLockWait)

private:
    QSqlDatabase m_db;
    int m_ms;
    bool m_server;
    int m_previous = -1;
};

// Whether an engine's error text says another connection held the lock too long.
bool IsBusyError(const QString& engineText);

// A text that changes whenever another connection has committed a change (SQLite's
// data_version; on PostgreSQL the snapshot of transactions, which also moves with this
// connection's own writes), for caches of table contents.
QString DataVersion(const QSqlDatabase& db);

// Rows this connection has changed so far (SQLite's total_changes); 0 on PostgreSQL, where
// DataVersion already moves with them.
qint64 OwnChangeCount(const QSqlDatabase& db);

// The connection's page cache as SQLite's "cache_size" gives it (negative: KiB, positive: pages);
// 0 on PostgreSQL, whose server keeps its own cache.
int PageCacheSetting(const QSqlDatabase& db);
// Sets it on SQLite (nothing on PostgreSQL): a large batch of changes keeps the pages it touches
// in memory instead of reading them again and writing them out early.
bool SetPageCacheSetting(const QSqlDatabase& db, int setting);

// Whether RosterStamp's counter is kept by triggers, so it moves only when Booking or PSPN
// change: the template's own triggers on SQLite (a file from an older template has none), the
// ones InstallRosterStamp made on the server.
bool HasRosterStamp(const QSqlDatabase& db);

// Makes the server keep RosterStamp like the template's triggers do: one statement-level trigger
// per table, so a roster import moves the counter once. Done again on a database made before
// the triggers existed; nothing on SQLite or without a RosterStamp table.
bool InstallRosterStamp(const QSqlDatabase& db, QString* error = nullptr);

// Whether a table of the name exists (letter case ignored) in the connection's schema, or among its
// own temporary tables on the server.
bool TableExistsIn(const QString& table, const QSqlDatabase& db);

// The columns of a table (letter case of the table's name ignored, as in statements), named as
// written when the table was made.
QSqlRecord TableColumns(const QString& table, const QSqlDatabase& db);

// Declared width of a text column on either engine, 0 when none.
int DeclaredWidth(const QString& table, const QString& column, const QSqlDatabase& db);

// The column definitions of a SQLite "CREATE TABLE" statement: each column's name as written
// and its declaration ("varchar(12) COLLATE NOCASE"); empty when it is not understood.
QList<QPair<QString, QString>> SqliteColumnDefinitions(const QString& sqliteCreate);

// Whether an index of the name exists (letter case ignored) in the connection's schema.
bool IndexExistsIn(const QString& index, const QSqlDatabase& db);

// The columns of a server table declared the SQLite way, in their order: the written name and a
// type that TranslateToPostgres turns back into the server's (citext as "varchar(N) COLLATE
// NOCASE", serial keys as "INTEGER PRIMARY KEY AUTOINCREMENT").
QList<QPair<QString, QString>> SqliteColumnsOfServerTable(const QString& table, const QSqlDatabase& db);

// Starts a transaction that only reads and sees the database as it was at its first statement
// while others write (PostgreSQL's repeatable read; SQLite's reading transaction does the same).
bool BeginSnapshot(const QSqlDatabase& db, QString* error = nullptr);
