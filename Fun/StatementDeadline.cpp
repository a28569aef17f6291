/*
 * Puts a time limit on statements of a PostgreSQL connection. A StatementDeadline records the
 * connection's socket, its peer address and a due time, then hands this Armed record to one shared
 * Watchdog thread. When the earliest due time passes, the thread shuts the socket so the blocked
 * statement fails, and expired() then reports true. The destructor removes the record, so a
 * deadline only applies while its object lives.
 */
#include "Fun/StatementDeadline.h"

#include "Fun/SqlDialect.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

// Shared by the owning StatementDeadline and the watchdog's list, so it lives until both let go;
// expired is atomic because the watchdog thread writes it and the owner reads it.
struct StatementDeadline::Armed {
    int fd = -1;
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
    Clock::time_point at;
    std::atomic<bool> expired{false};
};

namespace {

// One thread watches every armed deadline; it sleeps until the earliest one.
class Watchdog
{
public:
    static Watchdog& instance()
    {
        // A function-local static: the thread starts on first use and is stopped and joined when
        // statics are destroyed.
        static Watchdog w;
        return w;
    }

    void arm(const std::shared_ptr<StatementDeadline::Armed>& a)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_armed.push_back(a);
        }
        // Wakes the thread so that a new, earlier deadline shortens its wait.
        m_wake.notify_one();
    }

    void disarm(const std::shared_ptr<StatementDeadline::Armed>& a)
    {
        const std::lock_guard lock(m_mutex);
        // This runs under the same mutex as cut, so once disarm returns, this deadline will never
        // shut the socket.
        std::erase(m_armed, a);
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    Watchdog() : m_thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (m_armed.empty()) {
                m_wake.wait(lock);
                continue;
            }
            // After every wake the list is searched again, since arm and disarm may have changed
            // it while wait released the mutex.
            const auto first = std::min_element(m_armed.begin(), m_armed.end(),
                                                [](const auto& a, const auto& b) { return a->at < b->at; });
            if (Clock::now() < (*first)->at) {
                m_wake.wait_until(lock, (*first)->at);
                continue;
            }
            cut(**first);
            // A due entry is removed whether or not cut shut anything, so each deadline fires at
            // most once.
            m_armed.erase(first);
        }
    }

    // Shuts the socket only while it is still the connection's: the same descriptor number may
    // belong to a file or another socket once the connection was closed.
    static void cut(StatementDeadline::Armed& a)
    {
        sockaddr_storage now{};
        socklen_t length = sizeof now;
        if (getpeername(a.fd, reinterpret_cast<sockaddr*>(&now), &length) != 0 || length != a.peerLength
            || std::memcmp(&now, &a.peer, length) != 0)
            return;
        // expired is set before the socket is shut; the shutdown makes libpq's pending read or
        // write fail, so the statement returns with an error.
        a.expired = true;
        ::shutdown(a.fd, SHUT_RDWR);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<StatementDeadline::Armed>> m_armed;
    bool m_stop = false;
    // Members are built in declaration order, so the mutex, condition and list exist before run
    // starts.
    std::thread m_thread; // last: starts once the rest is built
};

int socketOf(const QSqlDatabase& db)
{
    PGconn* conn = PostgresConnection(db);
    return conn ? PQsocket(conn) : -1;
}

} // namespace

StatementDeadline::StatementDeadline(const QSqlDatabase& db, int ms)
{
    // With no PostgreSQL socket, or if getpeername fails, m_armed stays null: nothing is watched
    // and expired() stays false.
    const int fd = socketOf(db);
    if (fd < 0)
        return;
    auto a = std::make_shared<Armed>();
    a->fd = fd;
    a->peerLength = sizeof a->peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&a->peer), &a->peerLength) != 0)
        return;
    // A zero or negative ms gives a due time already past, which is cut as soon as the thread
    // wakes.
    a->at = Clock::now() + std::chrono::milliseconds(ms);
    m_armed = a;
    Watchdog::instance().arm(m_armed);
}

StatementDeadline::~StatementDeadline()
{
    if (m_armed)
        Watchdog::instance().disarm(m_armed);
}

bool StatementDeadline::expired() const
{
    return m_armed && m_armed->expired;
}
