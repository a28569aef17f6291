/*
 * Sends a data folder's queued signs to the server on a worker thread while the calling thread
 * keeps handling events, and builds the operator's warning about signs still waiting. sendFirst
 * finds the queue file, returns an empty outcome when it is absent, runs send through std::async
 * and polls the future every 20 ms from a local event loop. send opens the queue, counts pending
 * signs, opens a uniquely named Postgres connection, hands both to SignQueueSender and derives the
 * sent count from how far the pending count fell.
 */
#include "kiosk/StrandedQueue.h"

#include "Fun/Database.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueSender.h"

#include <QAtomicInt>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <future>

using namespace Qt::StringLiterals;

namespace {
// Each send takes a new number, so two sends never share a connection name; atomic because send
// runs off the caller's thread.
QAtomicInt g_sends;

QString queueIn(const QString& dataFolder)
{
    return QDir(QDir::fromNativeSeparators(dataFolder)).filePath(SignQueue::FileName);
}

StrandedQueue::Outcome send(const AppContext& ctx, const QString& path, const QString& connection)
{
    StrandedQueue::Outcome out;
    const QString name = u"StrandedQueue#"_s + QString::number(g_sends.fetchAndAddRelaxed(1));
    {
        SignQueue queue(path);
        if (!queue.open(&out.error))
            return out;
        out.waiting = queue.pendingCount();
        // No send is tried with nothing waiting or no connection text; a failed open leaves its
        // reason in out.error and sent at 0.
        if (out.waiting > 0 && !connection.trimmed().isEmpty()
            && OpenPostgresConnection(name, connection, &out.error)) {
            const SignQueueSender::Pass pass =
                SignQueueSender::sendPending(queue, SignStore(ctx, QSqlDatabase::database(name, false)));
            out.error = pass.error;
        }
        // Counted from the queue itself: 5 waiting and 2 still pending afterwards gives sent 3.
        out.sent = out.waiting - queue.pendingCount();
    }
    CloseConnection(name);
    return out;
}
} // namespace

StrandedQueue::Outcome StrandedQueue::sendFirst(const AppContext& ctx, const QString& dataFolder,
                                                const QString& connection)
{
    const QString path = queueIn(dataFolder);
    if (!QFileInfo::exists(path))
        return {};
    // Connections belong to the thread that opened them: both are the worker's own.
    std::future<Outcome> done = std::async(std::launch::async, [&] { return send(ctx, path, connection); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(20);
    // A send that finishes within the first 20 ms returns without entering the nested loop.
    if (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        loop.exec(QEventLoop::ExcludeUserInputEvents); // no second save while this one waits
    return done.get();
}

QString StrandedQueue::warningText(int left, const QString& dataFolder, When when)
{
    const QString head = u"此電腦尚有 "_s + QString::number(left) + u" 筆離線簽到未送到網路資料庫（存於 "_s
                         + QDir::toNativeSeparators(queueIn(dataFolder)) + u"）。"_s;
    if (when == When::BeforeChange)
        return head + u"伺服器目前無法連線；請先讓此電腦連上伺服器，待簽到送出後再變更設定，"
                      "否則這些簽到不會出現在伺服器的紀錄與報表中。"_s;
    return head + u"已不使用網路資料庫：伺服器可連線時會自動送出；若一直無法送出，"
                  "請恢復原設定並連上伺服器。"_s;
}
