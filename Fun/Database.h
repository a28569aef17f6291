#pragma once
// Opening the SQLite files the program works on.

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Opens (or reopens) the named connection on an existing SQLite file with the durability the
// program promises: WAL journal, synchronous=FULL (a confirmed sign is on disk), and a busy
// timeout so two kiosks on one file wait for each other instead of failing. A missing file is an
// error: the working database is always made from the template, never created empty.
// `selfContained` keeps a rollback journal instead of WAL, for files that get copied as they
// are (the template is copied to make a new working database).
bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error = nullptr,
                          bool selfContained = false);

// Closes and forgets a named connection.
void CloseConnection(const QString& connectionName);
// Closes a named connection and what was kept for it; the name stays, to be opened again.
void CloseKeepingName(const QString& connectionName);

// The wait for another writer a SQLite connection starts with.
constexpr int SqliteBusyWaitMs = 5000;

// The engine's handle behind an open SQLite connection; null for any other.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// Tells apart the openings of SQLite connections made by OpenSqliteConnection: a number of its
// own for each, 0 for a handle not opened there (or closed since).
quint64 SqliteOpening(sqlite3* handle);

// The same for SQLite and PostgreSQL connections made by OpenSqliteConnection and
// OpenPostgresConnection: 0 for any other (or one closed since).
quint64 ConnectionOpening(const QSqlDatabase& db);

// Whether a connection opened by OpenSqliteConnection has the file at `path` open. Such a file
// must not be opened and closed any other way in this process: closing any descriptor of a file
// drops every POSIX lock the process holds on it, SQLite's included, and another program may then
// take the file for its own alone (fold and remove the WAL under our feet: a corrupt database).
bool SqliteHasFileOpen(const QString& path);

// Changes how long an open SQLite connection waits for another writer, without running a
// statement; returns the wait before, or -1 when the connection was not opened here (nothing is
// changed then).
int SetSqliteBusyWait(const QSqlDatabase& db, int ms);

// A turn to write a SQLite file opened by OpenSqliteConnection, for writers that come often and
// briefly (the kiosks' signs). SQLite's busy handler only polls, so a waiting kiosk may sleep
// past the other's commit while that one takes the lock again; writers that take a turn first
// wait in the kernel for a lock of a side file next to the database ("<file>-turn", never the
// database itself: see SqliteHasFileOpen) and are woken as soon as the one before lets go.
// Waits at most `waitMs`; taken() is false when that ran out. On any other connection, or when
// the side file cannot be opened, there is no turn to wait for and taken() is true. The turn is
// held until destruction.
class SqliteWriteTurn
{
public:
    SqliteWriteTurn(const QSqlDatabase& db, int waitMs);
    ~SqliteWriteTurn();
    Q_DISABLE_COPY_MOVE(SqliteWriteTurn)

    bool taken() const { return m_taken; }
    // What is left of `waitMs` after the wait for the turn.
    int leftOf(int waitMs) const { return waitMs < 0 ? waitMs : qMax(0, waitMs - m_waitedMs); }

private:
    int m_fd = -1; // held while the turn is ours
    bool m_taken = true;
    int m_waitedMs = 0;
};

// Checks a libpq connection text for the networked database ("host=... port=... dbname=...
// user=..." or a postgresql:// address), read by libpq's own parser, and returns it in the
// keyword form the driver can pass on, time-outs added where the text has none. A password or a
// password file in any form is refused: it belongs in ~/.pgpass (or the file PGPASSFILE names),
// never in "Tolvin.ini".
QString NetDbConnectOptions(const QString& text, QString* error = nullptr);

// Opens (or reopens) the named connection on PostgreSQL through QPSQL with a text checked by
// NetDbConnectOptions.
bool OpenPostgresConnection(const QString& connectionName, const QString& text, QString* error = nullptr);
