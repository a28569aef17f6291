/*
 * Installs an SQLite progress handler that runs `tick` every 20000 engine instructions while the
 * object lives, and removes it in the destructor.
 */
#include "admin/SqliteHeartbeat.h"

#include "admin/SqliteBackup.h"

#include <sqlite3.h>

namespace {
int beat(void* tick)
{
    (*static_cast<std::function<void()>*>(tick))();
    // A nonzero return would make SQLite abort the running statement.
    return 0; // never interrupts the statement
}
} // namespace

SqliteHeartbeat::SqliteHeartbeat(const QSqlDatabase& db, std::function<void()> tick) : m_tick(std::move(tick))
{
    sqlite3* handle = SqliteHandle(db);
    m_handle = handle;
    // Passes the address of m_tick; it stays valid because the object cannot be copied or moved.
    if (handle && m_tick)
        sqlite3_progress_handler(handle, 20000, &beat, &m_tick);
}

SqliteHeartbeat::~SqliteHeartbeat()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}
