#pragma once
// A heartbeat during long statements: while alive, calls `tick` every few thousand engine steps
// of any statement running on the connection, so a long check can keep a screen painted.

#include <QSqlDatabase>
#include <functional>

class SqliteHeartbeat final
{
    Q_DISABLE_COPY_MOVE(SqliteHeartbeat)
public:
    SqliteHeartbeat(const QSqlDatabase& db, std::function<void()> tick);
    ~SqliteHeartbeat();

private:
    void* m_handle = nullptr;
    std::function<void()> m_tick;
};
