#pragma once
// A PostgreSQL server of a test's own (scripts/pg-test-server.sh, named by TOLVIN_PG_SCRIPT),
// for tests that stop and restart the server without touching the shared one of fixture "pg".

#include <QString>
#include <QTemporaryDir>

class PgCluster final
{
public:
    PgCluster();  // starts it; ok() tells whether that worked
    ~PgCluster(); // stops it and removes its folder

    bool ok() const { return !m_connection.isEmpty(); }
    const QString& error() const { return m_error; }
    const QString& connectionText() const { return m_connection; }
    // Stops the server, ending every connection; resume() starts it again with its data.
    bool pause();
    bool resume();

private:
    bool run(const QString& command);
    QTemporaryDir m_dir;
    QString m_info;
    QString m_connection;
    QString m_error;
};
