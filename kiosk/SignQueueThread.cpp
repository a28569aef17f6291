/*
 * Sends the offline queue on a thread of its own. Each round checks or reopens this thread's own
 * server connection, sends pending signs and records whether everything got through. It then
 * sleeps for the interval unless woken. wake, finish and the sleep share m_mutex and m_woken, so a
 * wake that comes during a round is not lost. lastError has its own mutex so the screen's thread
 * can read it while a round runs.
 */
#include "kiosk/SignQueueThread.h"

#include "Fun/ConnectionState.h"
#include "Fun/Database.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueSender.h"

#include <QAtomicInt>

using namespace Qt::StringLiterals;

namespace {
// Makes each thread's server connection name unique.
QAtomicInt g_threads;
} // namespace

SignQueueThread::SignQueueThread(const AppContext& ctx, const QString& queuePath, const QString& connection,
                                 int intervalMs)
    : m_ctx(ctx), m_queuePath(queuePath), m_connection(connection), m_intervalMs(intervalMs)
{
}

SignQueueThread::~SignQueueThread()
{
    // Joins the thread before the members it uses are destroyed.
    finish();
}

QString SignQueueThread::lastError() const
{
    const QMutexLocker lock(&m_errorMutex);
    return m_lastError;
}

void SignQueueThread::wake()
{
    const QMutexLocker lock(&m_mutex);
    // A wake during a round leaves m_woken set, so the next sleep is skipped.
    m_woken = true;
    m_wakeUp.wakeAll();
}

void SignQueueThread::finish()
{
    requestInterruption();
    wake();
    wait();
}

void SignQueueThread::run()
{
    // Connections belong to the thread that opened them: both are this thread's own.
    const QString serverName = u"SignQueueServer#"_s + QString::number(g_threads.fetchAndAddRelaxed(1));
    {
        SignQueue queue(m_queuePath);
        // The queue is opened once per run; if it fails, every round counts as not connected.
        const bool queueOpen = queue.open();
        while (!isInterruptionRequested()) {
            QSqlDatabase server =
                QSqlDatabase::contains(serverName) ? QSqlDatabase::database(serverName, false) : QSqlDatabase();
            // A connection the server dropped stays "open" in the driver: it is asked first.
            QString why;
            const bool connected =
                queueOpen && (ConnectionAnswers(server) || OpenPostgresConnection(serverName, m_connection, &why));
            {
                const QMutexLocker lock(&m_errorMutex);
                m_lastError = connected ? QString() : why;
            }
            if (connected) {
                server = QSqlDatabase::database(serverName, false);
                // The store is built on this thread's connection, so queued signs never go through
                // the screen's connection.
                const SignQueueSender::Pass pass = SignQueueSender::sendPending(queue, SignStore(m_ctx, server));
                m_reached = pass.done;
            } else {
                m_reached = false;
            }
            const QMutexLocker lock(&m_mutex);
            // Sleeps at most m_intervalMs; a wake or finish ends the sleep early.
            if (!m_woken && !isInterruptionRequested())
                m_wakeUp.wait(&m_mutex, m_intervalMs);
            m_woken = false;
        }
    }
    // Removed on the thread that opened it, after the queue has gone out of scope.
    CloseConnection(serverName);
}
