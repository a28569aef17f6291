#include "kiosk/OfflineDesk.h"

#include "Fun/Clock.h"
#include "Fun/ConnectionState.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "stores/RosterCopy.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueThread.h"
#include "stores/SignStore.h"
#include "kiosk/StrandedQueue.h"
#include "Fun/Prompter.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

OfflineDesk::OfflineDesk(AppContext& ctx) : m_ctx(ctx) {}

OfflineDesk::~OfflineDesk() = default;

bool OfflineDesk::networked() const
{
    return m_ctx.settings.readBool(Keys::UseNetDB);
}

QString OfflineDesk::connectionText() const
{
    return m_ctx.settings.read(Keys::NetDBConnection);
}

QString OfflineDesk::queuePath() const
{
    return QDir(QDir::fromNativeSeparators(m_ctx.settings.read(Keys::DataBaseLocationPath))).filePath(SignQueue::FileName);
}

QString OfflineDesk::copyPath() const
{
    return QDir(QDir::fromNativeSeparators(m_ctx.settings.read(Keys::DataBaseLocationPath))).filePath(RosterCopy::FileName);
}

bool OfflineDesk::openQueue(QString* error)
{
    if (m_queue && m_queue->path() == queuePath())
        return true;
    m_queue = std::make_unique<SignQueue>(queuePath());
    if (m_queue->open(error))
        return true;
    m_queue.reset();
    return false;
}

bool OfflineDesk::serverAnswers(QString* why) const
{
    const QString probe = u"OfflineDeskProbe"_s;
    const bool ok = OpenPostgresConnection(probe, connectionText(), why);
    CloseConnection(probe);
    return ok;
}

void OfflineDesk::goOffline()
{
    m_offline = true;
    // Without a copy there is nothing to look people up in; the connection stays as it is and
    // lookups fail like any lookup on a lost server.
    // Read only: a change made there (a walk-in's roster row, an edit on an administration
    // screen) would vanish with the next copy, so it fails and is reported instead.
    if (QFileInfo::exists(copyPath()) && m_ctx.dm.openWorking(copyPath()))
        SetQueryOnly(m_ctx.dm.Con1()); // without it the copy only takes changes that vanish
    if (!m_thread) {
        m_thread = std::make_unique<SignQueueThread>(m_ctx, queuePath(), connectionText(), retryMs);
        m_thread->start();
    }
}

bool OfflineDesk::activate()
{
    if (!networked()) {
        m_offline = false;
        handOver();
        return false;
    }
    const bool waiting = openQueue(nullptr) && m_queue->pendingCount() > 0;
    if (m_offline) {
        if (!waiting && m_thread && m_thread->serverReached()) {
            m_thread.reset();
            m_offline = false;
            return false;
        }
        goOffline(); // reopens the copy: the workshop screen may have opened the working database
        return true;
    }
    if (!QFileInfo::exists(copyPath()) && !waiting)
        return false; // nothing to work offline with: the usual way and its message
    m_reason.clear();
    if (waiting || !serverAnswers(&m_reason)) {
        goOffline();
        return true;
    }
    return false;
}

void OfflineDesk::handOver()
{
    // Signs queued before the networked mode was turned off still belong on the server: they are
    // sent when it answers, and told until then.
    const int left = QFileInfo::exists(queuePath()) && openQueue(nullptr) ? m_queue->pendingCount() : 0;
    if (left == 0 || connectionText().trimmed().isEmpty()) {
        m_thread.reset();
    } else if (!m_thread) {
        m_thread = std::make_unique<SignQueueThread>(m_ctx, queuePath(), connectionText(), retryMs);
        m_thread->start();
    }
    if (left > 0)
        m_ctx.prompter.message(StrandedQueue::warningText(left, m_ctx.settings.read(Keys::DataBaseLocationPath),
                                                           StrandedQueue::When::AfterChange),
                               Prompter::Kind::Warning);
}

void OfflineDesk::activated()
{
    if (!networked() || m_offline || m_ctx.state.servedWorkshopKey.isEmpty())
        return;
    // A failure keeps the previous copy; the kiosk works on as long as the server answers.
    // The screen's thread waits for the server no longer than a sign does; the file's writing is
    // its own work and not bounded with it.
    if (RosterCopy::refresh(m_ctx.dm.Con1(), m_ctx.paths.templateFile(), m_ctx.state.servedWorkshopKey,
                            FormatDateText(u"YYYMMDD"_s, m_ctx.clock.today()), copyPath(), nullptr,
                            SignStore::ServerDeadlineMs))
        m_storedSinceCopy.clear();
}

bool OfflineDesk::serverLost()
{
    if (!networked() || m_offline)
        return false;
    QString why;
    if (ConnectionAnswers(m_ctx.dm.Con1(), &why))
        return false; // the server answers: the failure was the sign's own
    m_reason = u"網路資料庫連線中斷："_s + why;
    goOffline();
    return true;
}

RecordResult OfflineDesk::record(const NewSign& sign, const QString& sameKey, bool repeatAllowed)
{
    RecordResult r;
    if (!openQueue(&r.error)) {
        r.failedStep = SignQueue::FileName;
        return r;
    }
    if (!repeatAllowed) {
        // On the roster copy: the day's signs as the server had them at the last activation.
        RecordResult onCopy;
        if (m_ctx.dm.Con1().databaseName() == copyPath()
            && SignStore(m_ctx).earlierSign(sign, SignStore::sameDayUnder(sameKey, sign.date), onCopy))
            return onCopy;
        for (const NewSign& s : m_storedSinceCopy)
            if (s.idno == sign.idno && s.kind == sign.kind && s.date == sign.date && s.key.startsWith(sameKey)) {
                r.outcome = RecordResult::Outcome::Duplicate;
                r.earlierTime = s.time;
                r.earlierWay = s.way;
                return r;
            }
        r.earlierTime = m_queue->queuedTime(sign.idno, sign.kind, sign.date, sameKey);
        if (!r.earlierTime.isEmpty()) {
            r.outcome = RecordResult::Outcome::Duplicate;
            r.earlierWay = sign.way;
            return r;
        }
    }
    QueuedSign queued{0, sign, m_ctx.state.ntpVerified ? u"Y"_s : u"N"_s, sameKey, repeatAllowed};
    if (!m_queue->enqueue(queued, &r.error)) {
        r.failedStep = SignQueue::FileName;
        return r;
    }
    r.outcome = RecordResult::Outcome::Stored;
    if (m_thread)
        m_thread->wake();
    return r;
}

void OfflineDesk::storedOnServer(const NewSign& sign)
{
    // One day's signs are enough for the duplicate rule.
    if (!m_storedSinceCopy.isEmpty() && m_storedSinceCopy.first().date != sign.date)
        m_storedSinceCopy.clear();
    m_storedSinceCopy.append(sign);
}

void OfflineDesk::tick()
{
    if (!m_offline || !m_thread || !m_thread->serverReached() || !openQueue(nullptr) || m_queue->pendingCount() > 0)
        return;
    // The thread has just reached the server: connecting takes no time now.
    if (!m_ctx.dm.openWorkingNet(connectionText()))
        return;
    m_thread.reset();
    m_offline = false;
    m_reason.clear();
}

QString OfflineDesk::trouble() const
{
    if (!m_offline)
        return {};
    const QString sending = m_thread ? m_thread->lastError() : QString();
    return sending.isEmpty() ? m_reason : sending;
}

bool OfflineDesk::hasCopy() const
{
    return QFileInfo::exists(copyPath());
}
