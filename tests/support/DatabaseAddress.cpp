/*
 * Opens the named connection to the PostgreSQL schema when a server text is set, else to the
 * SQLite file.
 */
#include "tests/support/DatabaseAddress.h"

#include "Fun/Database.h"

bool DatabaseAddress::open(const QString& connectionName, QString* error) const
{
    if (onServer())
        return OpenPostgresConnection(connectionName, m_server, error);
    return OpenSqliteConnection(connectionName, m_path, error);
}
