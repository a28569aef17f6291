#pragma once
// Bounds how long the statements run inside its scope may wait for the database server. Past the
// limit the connection's socket is shut, so a server that stopped answering (a hung server
// process, a link the system has not yet found dead) fails the waiting statement at once instead
// of holding the kiosk's screen; the kiosk then works offline. Nothing on SQLite, whose waits are
// its own busy wait.

#include <QSqlDatabase>
#include <memory>

class StatementDeadline final
{
    Q_DISABLE_COPY_MOVE(StatementDeadline)
public:
    StatementDeadline(const QSqlDatabase& db, int ms);
    ~StatementDeadline();

    // Whether the limit passed and the connection was cut.
    bool expired() const;

    struct Armed; // shared with the watchdog thread

private:
    std::shared_ptr<Armed> m_armed;
};
