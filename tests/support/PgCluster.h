#pragma once
// A PostgreSQL server of a test's own (scripts/pg-test-server.sh, named by TOLVIN_PG_SCRIPT),
// for tests that stop, kill, freeze and restart the server without touching the shared one of
// fixture "pg".

#include <QList>
#include <QString>
#include <QTemporaryDir>

class PgCluster final
{
public:
    // Durable: every commit is on disk before the server answers, so a killed server keeps what
    // it confirmed (the fast kind loses its last commits in a crash).
    enum class Kind { Fast, Durable };
    explicit PgCluster(Kind kind = Kind::Fast); // starts it; ok() tells whether that worked
    ~PgCluster(); // stops it and removes its folder

    bool ok() const { return !m_connection.isEmpty(); }
    const QString& error() const { return m_error; }
    const QString& connectionText() const { return m_connection; }
    // Stops the server, ending every connection; resume() starts it again with its data.
    bool pause();
    bool resume();
    // Stops the server at once, as a crash would; resume() starts it again (with recovery).
    bool kill();
    // Every server process stops (SIGSTOP) without closing anything, as a hung machine; thaw()
    // lets them go on.
    bool freeze();
    bool thaw();

private:
    bool run(const QString& command);
    QList<int> serverProcesses() const;
    QTemporaryDir m_dir;
    QString m_info;
    QString m_connection;
    QString m_error;
    Kind m_kind;
    QList<int> m_frozen;
};
