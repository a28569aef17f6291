#pragma once
// Where a test's working database is: a SQLite file, or a schema on the PostgreSQL test server.
// Lets a test open a second connection to it, as a second kiosk or screen would (also from
// another thread).

#include <QString>

class DatabaseAddress final
{
public:
    static DatabaseAddress file(QString path) { return {std::move(path), {}}; }
    static DatabaseAddress server(QString connectionText) { return {{}, std::move(connectionText)}; }

    bool onServer() const { return !m_server.isEmpty(); }
    // Opens a connection of the given name to the database.
    bool open(const QString& connectionName, QString* error = nullptr) const;

private:
    DatabaseAddress(QString path, QString server) : m_path(std::move(path)), m_server(std::move(server)) {}

    QString m_path;
    QString m_server;
};
