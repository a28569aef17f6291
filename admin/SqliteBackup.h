#pragma once
// The online backup of a live SQLite database, which Qt SQL has no word for.

#include <QSqlDatabase>
#include <QString>
#include <functional>

struct sqlite3;

// The engine's handle behind an open SQLite connection, or null.
sqlite3* SqliteHandleOf(const QSqlDatabase& db);

// Copies the database of `source` into `target` with SQLite's backup, page by page, so what is
// still in the WAL file is in the copy too. The copy is written beside `target` and renamed over
// it only when complete, replacing an older file of that name; it has the permissions of the
// source's file. `progress` gets pages done and
// the page count after every step.
bool BackupSqliteDatabase(const QSqlDatabase& source, const QString& target,
                          const std::function<void(qint64 done, qint64 total)>& progress, QString* error);
