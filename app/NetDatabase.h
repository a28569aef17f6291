#pragma once
// Filling a PostgreSQL database from a SQLite one: the schema of the networked database comes
// from the template (one source for both engines), and a site moving to the server carries its
// working database over with every row.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Table name and number of rows copied.
using TableCounts = QList<QPair<QString, qint64>>;

// Creates every table and index of the SQLite database `source` on `target` and copies all
// their rows, in one transaction; the row count of every table is compared afterwards and any
// difference rolls everything back. `target` must hold no table yet.
bool CopyToNetDatabase(const QSqlDatabase& source, const QSqlDatabase& target, QString* error = nullptr,
                       TableCounts* counts = nullptr);

// Makes an empty networked database a working database: the template's tables, code, help and
// version rows. A database that already has tables is left as it is. Two kiosks starting on one
// new database at once create it once.
bool PrepareNetDatabase(const QSqlDatabase& templateDb, const QSqlDatabase& target, QString* error = nullptr);

// Whether the database's current schema holds no table.
bool NetDatabaseIsEmpty(const QSqlDatabase& db);
