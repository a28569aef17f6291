#pragma once
// The thread that sends the offline queue while the kiosk works offline: every few seconds it
// tries the server with a connection of its own and sends the waiting signs. The kiosk's screen
// never waits for it; it only asks whether the last try reached the server with nothing left.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

struct AppContext;

class SignQueueThread final : public QThread
{
public:
    // `connection` is the libpq connection text of the networked database.
    SignQueueThread(const AppContext& ctx, const QString& queuePath, const QString& connection, int intervalMs);
    ~SignQueueThread() override;

    // The last try reached the server and left no sign pending.
    bool serverReached() const { return m_reached.load(); }
    // Why the last try did not reach the server (Chinese, the server's words after it); empty
    // once it did.
    QString lastError() const;
    // Tries again at once instead of at the next interval.
    void wake();
    // Ends the thread (waits for a try in progress).
    void finish();

protected:
    void run() override;

private:
    const AppContext& m_ctx;
    const QString m_queuePath;
    const QString m_connection;
    const int m_intervalMs;
    std::atomic<bool> m_reached{false};
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_woken = false;
    mutable QMutex m_errorMutex;
    QString m_lastError;
};
