/*
 * Checks the computer clock against a time server and sets the clock from the server's answer when
 * the two disagree. Each outcome goes to the time log and to the state flags ntpVerified and
 * ntpReminder. A check runs inline through set_SNTP, or on a worker thread through start, which
 * posts the answer back to m_receiver's thread before calling finish. In both paths m_running
 * allows only one check at a time. timerTick starts checks, finish fills the badge text, and
 * badgeAnswered clears the badge and can stop the reminder.
 */
#include "kiosk/ClockCheck.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/TDM.h"
#include "kiosk/SntpPacket.h"
#include "stores/TimeLogStore.h"

#include <QScopeGuard>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
const QString LogTimeFormat = u"YYMMDDHHMMSS"_s;
}

ClockCheck::ClockCheck(AppContext& ctx, TimeServer& server, SystemClockSetter& setter)
    : m_ctx(ctx), m_server(server), m_setter(setter)
{
}

ClockCheck::~ClockCheck()
{
    if (m_worker) {
        m_worker->wait(); // bounded by the query's own deadline
        delete m_worker;
    }
}

QString ClockCheck::TurnedBackMessage()
{
    return u"請勿任意調整電腦時間"_s;
}

QString ClockCheck::ReminderText()
{
    return u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s;
}

QString ClockCheck::KeepRemindingCaption()
{
    return u"知道了!"_s;
}

QString ClockCheck::StopRemindingCaption()
{
    return u"別再提了"_s;
}

void ClockCheck::resetForActivation()
{
    m_ctx.state.ntpVerified = false;
    m_ctx.state.ntpReminder = true;
}

bool ClockCheck::reminderOn() const
{
    return m_ctx.state.ntpReminder;
}

void ClockCheck::setTimeoutMs(int ms)
{
    // Clamps the timeout, so 0 becomes 1 and anything above MaxTimeoutMs becomes MaxTimeoutMs.
    m_timeoutMs = qBound(1, ms, MaxTimeoutMs);
}

std::pair<QString, quint16> ClockCheck::ServerAddress(const QString& setting)
{
    const QString text = setting.trimmed();
    QString host = text;
    QString portText;
    // A bracketed host takes the port after "]:", so "[::1]:123" gives host "::1" and port 123.
    // Text with exactly one colon splits at it, and text with several colons outside brackets is
    // kept whole as the host.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            host = text.mid(1, close - 1);
            if (text.mid(close + 1).startsWith(u':'))
                portText = text.mid(close + 2);
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // A port that is missing, not a number, 0 or above 65535 falls back to Sntp::DefaultPort.
    return {host, ok && port > 0 && port <= 65535 ? quint16(port) : Sntp::DefaultPort};
}

void ClockCheck::log(const QString& timeText, const QString& status)
{
    // The log is evidence only: the kiosk keeps taking signs without a dialog, and the NTP flag
    // still carries the check's result into each sign.
    (void)TimeLogStore(m_ctx.dm.Con1()).add(timeText, status);
}

void ClockCheck::set_SNTP(const QString& marker)
{
    // The name lookup runs a local event loop; a timer tick arriving meanwhile must not start a
    // second check.
    if (m_running)
        return;
    m_running = true;
    // Clears m_running on every way out of this function.
    const auto done = qScopeGuard([this] { m_running = false; });

    const QDateTime before = m_ctx.clock.now();
    const auto [host, port] = ServerAddress(m_ctx.settings.read(Keys::NtpServer));
    finish(marker, before, m_server.query(host, port, m_timeoutMs));
}

bool ClockCheck::start(const QString& marker)
{
    if (m_running)
        return false;
    if (!m_async) {
        set_SNTP(marker);
        return true;
    }
    m_running = true;
    // The earlier worker must have finished before its object is deleted and the pointer is
    // reused.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    const QDateTime before = m_ctx.clock.now();
    // Named copies rather than a structured binding: clang 14 (the fuzz build) cannot capture one.
    const std::pair<QString, quint16> address = ServerAddress(m_ctx.settings.read(Keys::NtpServer));
    const QString host = address.first;
    const quint16 port = address.second;
    const int timeoutMs = m_timeoutMs;
    // The worker gets copies of all inputs and does only the query. finish, the clearing of
    // m_running and the finished callback run queued on m_receiver's thread.
    m_worker = QThread::create([this, host, port, timeoutMs, marker, before] {
        const std::optional<QDateTime> answer = m_server.query(host, port, timeoutMs);
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, marker, before, answer] {
                m_running = false;
                finish(marker, before, answer);
                if (finished)
                    finished();
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
    return true;
}

void ClockCheck::finish(const QString& marker, const QDateTime& before, const std::optional<QDateTime>& server)
{
    bool verified = false;
    if (server) {
        // Verified when the clocks agree within AgreementMs, or when setting the system time to
        // the server's UTC time succeeds. No answer means not verified.
        if (qAbs(m_ctx.clock.now().msecsTo(*server)) <= AgreementMs)
            verified = true;
        else
            verified = m_setter.setSystemTime(server->toUTC());
    }

    if (verified) {
        const QDateTime after = m_ctx.clock.now();
        // A gap of more than 3 minutes between the times before and after the check adds a log
        // entry. That entry holds the old time and the marker followed by the minutes padded to 3
        // places.
        const qint64 minutes = qAbs(before.secsTo(after)) / 60;
        if (minutes > 3)
            log(FormatDateText(LogTimeFormat, before), marker + PadNumber(minutes, 3));
        log(FormatDateText(LogTimeFormat, after), marker + u"OK"_s);
        m_ctx.state.ntpVerified = true;
        m_ctx.state.ntpReminder = true;
        m_badge.clear();
        return;
    }

    m_ctx.state.ntpVerified = false;
    const QString now = FormatDateText(LogTimeFormat, m_ctx.clock.now());
    const QString last = TimeLogStore(m_ctx.dm.Con1()).last();
    QStringList badge;
    // Both texts use YYMMDDHHMMSS, so the text order follows the time order. A last log entry
    // later than now means the clock now reads earlier than a time already logged.
    if (last > now)
        badge.append(TurnedBackMessage());
    log(now, marker + u"ERR"_s);
    // The badge offers the stop button only if the reminder was on when this check failed.
    m_badgeOffersStop = m_ctx.state.ntpReminder;
    if (m_ctx.state.ntpReminder)
        badge.append(ReminderText());
    // An empty list leaves any earlier badge in place.
    if (!badge.isEmpty())
        m_badge = badge;
}

void ClockCheck::badgeAnswered(bool stopReminding)
{
    m_badge.clear();
    if (stopReminding)
        m_ctx.state.ntpReminder = false;
}

bool ClockCheck::timerTick(bool kindChecked)
{
    if (!kindChecked)
        return false;
    const QString time = m_ctx.clock.now().time().toString(Tolvin::FixedDateSettings.timeFormat);
    // Goes on only when the formatted time ends in "00", or on the first tick after m_jstart.
    if (!time.endsWith(u"00"_s) && !m_jstart)
        return false;
    static const QString oddMinutes = u"1:00,3:00,5:00,7:00,9:00"_s;
    // The last four characters of the time must appear in the list. m_jstart skips this test.
    if (oddMinutes.contains(time.right(4)) || m_jstart) {
        // A check still running (its answer awaited while a dialog or the activation's check
        // was open) does not use up the first-tick check: it runs at a later tick.
        if (!start(u"IO"_s))
            return false;
        // m_jstart is cleared only once a check has actually started.
        m_jstart = false;
        return true;
    }
    return false;
}
