#pragma once
// The one place where the two database engines differ: SQLite for the file on one PC, PostgreSQL
// for several kiosks on one server. Statements elsewhere are written to run on both.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class SqlEngine { Sqlite, Postgres };

SqlEngine EngineOf(const QSqlDatabase& db);

// A table or index of the SQLite schema as PostgreSQL statements. Text columns declared
// "COLLATE NOCASE" become citext, so comparisons and LIKE stay case-insensitive; their declared
// width goes into the column's comment ("varchar(N)"), where ColumnSizeOn finds it.
// Auto-increment keys become serial columns.
struct PostgresTable {
    QString name;          // as written in the SQLite statement (quoted names keep their quotes)
    bool isIndex = false;
    QStringList statements; // empty when the statement is not understood
};
PostgresTable TranslateToPostgres(const QString& sqliteCreate);

// Lists the schema of a SQLite file (name, type, sql), tables before indexes, each in creation
// order.
QString SqliteSchemaQuery();

// Declared width of a text column on either engine, 0 when none.
int DeclaredWidth(const QString& table, const QString& column, const QSqlDatabase& db);
