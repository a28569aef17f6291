#pragma once
// A TCP door on 127.0.0.1 to the test server's Unix socket that can stop answering without
// closing anything: what a client sees of a hung server process. Runs on a thread of its own,
// so a client blocked on it in the test's thread does not stop it.

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

class FreezingProxy final
{
public:
    // Forwards every connection to the Unix socket at `socketPath`.
    explicit FreezingProxy(const QString& socketPath);
    ~FreezingProxy();

    quint16 port() const { return m_port; }
    // Frozen: nothing is passed on either way and new connections are taken but left waiting;
    // thawed: everything flows again. Frozen for `cutAfterMs`, the proxy closes its connections
    // and cutFrozen() tells so: a client that never gives up by itself then fails at once
    // instead of holding the test until the framework's limit.
    void freeze(int cutAfterMs = 10000);
    void thaw() { m_frozen = false; }
    bool cutFrozen() const { return m_cut; }

    // The test server's connection text turned to go through the proxy.
    QString through(const QString& connectionText) const;

private:
    void run();

    QString m_socketPath;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_frozen{false};
    std::atomic<std::chrono::steady_clock::time_point> m_cutAt{};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The Unix socket a libpq connection text ("host=/dir port=N ...") names.
QString PgSocketPath(const QString& connectionText);
