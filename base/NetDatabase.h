#pragma once
// Filling a PostgreSQL database from a SQLite one: the schema of the networked database comes
// from the template (one source for both engines), and a site moving to the server carries its
// working database over with every row.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlQuery;

class Settings;

// Table name and number of rows copied.
using TableCounts = QList<QPair<QString, qint64>>;

// Creates every table and index of the template `templateDb` on `target` and copies all rows of
// the SQLite database `source` into them, in one transaction; the row count of every table is
// compared afterwards and any difference rolls everything back. Beyond the template, only columns
// and report work tables ("IO_...") of plain names and types come along; any other table or
// column refuses the copy. `target` must hold no table yet.
bool CopyToNetDatabase(const QSqlDatabase& source, const QSqlDatabase& templateDb, const QSqlDatabase& target,
                       QString* error = nullptr, TableCounts* counts = nullptr);

// Makes an empty networked database a working database: the template's tables, code, help and
// version rows. A database that already has tables is left as it is. Two kiosks starting on one
// new database at once create it once.
bool PrepareNetDatabase(const QSqlDatabase& templateDb, const QSqlDatabase& target, QString* error = nullptr);

// The administration command and `Tolvin --copy-to-netdb`: the working "SignIO.mdb" of the data
// folder into the empty networked database that the settings name, with CopyToNetDatabase.
bool CopyWorkingDatabaseToNet(const Settings& settings, const QString& templatePath, TableCounts* counts,
                              QString* error);

// "已複製到網路資料庫，共 N 筆：" and the tables that had rows with their counts.
QString CopyReportText(const TableCounts& counts);

// The role the kiosk PCs log in as (scripts/netdb-roles.sql creates it). It may read every table
// and write only what signing needs: a sign (insert into PSIO), an earlier queued sign taking the
// row of a later one (update of PSIO's time, way, door, NTP and key), the delete of a sign shown
// in the kiosk's list (delete on PSIO, of its own signs only), a walk-in's roster row (insert into Booking, whose trigger
// counts it in RosterStamp) and the clock check's log line (insert into TimeLog).
inline const QString KioskRole = QStringLiteral("tolvin_kiosk");

// The setting in which a kiosk's delete states its computer number; KioskRole deletes only the
// signs whose DOOR is that number.
inline const QString KioskDoorSetting = QStringLiteral("tolvin.door");

// Gives KioskRole those rights on the tables of the current schema, when the role exists and the
// connection may grant them (the owner's); otherwise nothing happens and true is returned.
bool GrantKioskRights(const QSqlDatabase& db, QString* error = nullptr);

// Whether the database's current schema holds no table.
bool NetDatabaseIsEmpty(const QSqlDatabase& db);

// Inside a transaction on the server: waits until no other connection changes the schema (a
// kiosk making an empty database a working one, a conversion), until the transaction ends.
bool LockNetSchema(const QSqlDatabase& db, QString* error = nullptr);

// Appends every row of a SQLite table to the same table on the server, RIDs included, and lets
// the server's serial key continue after them. Every column of the source must exist there.
bool CopyTableToNet(const QString& table, const QSqlDatabase& source, const QSqlDatabase& target,
                    QString* error = nullptr);

// The tables of the server's current schema, named as the server keeps them (quote them).
QStringList NetDatabaseTables(const QSqlDatabase& db);

// Reads the result of `select` through a server-side cursor in batches of `batch` rows, so a
// table of millions of rows never sits in memory at once; `each` gets every row and returns
// false (with `error` set) to stop. Runs inside the caller's transaction, one at a time.
bool ForEachNetRow(const QSqlDatabase& db, const QString& select, int batch,
                   const std::function<bool(const QSqlQuery&)>& each, QString* error = nullptr);
