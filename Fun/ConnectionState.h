#pragma once
// The state of an open connection, whatever the engine: whether it still answers, and a
// connection made read only.

#include <QSqlDatabase>
#include <QString>

// Whether the open connection still answers a trivial query; `error` gets the engine's text when not.
bool ConnectionAnswers(const QSqlDatabase& db, QString* error = nullptr);

// Makes a SQLite connection refuse every change (a file whose changes would be thrown away).
void SetQueryOnly(const QSqlDatabase& db);
