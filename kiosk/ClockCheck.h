#pragma once
// The kiosk's clock check: sets the PC clock from the time server, logs every check and every
// jump of more than three minutes in TimeLog, keeps the NTP flag (AppState::ntpVerified, written
// into every new sign as "Y"/"N") and reminds the operator while no server answers. The reminder
// is a badge on the kiosk, never a dialog: a dialog would take the next trainee's keys. Also the
// schedule the kiosk's one-second timer drives: a check at hh:01:00, hh:03:00, ... and at the
// first tick after the timer was started, while a kind button is checked.
//
// The flag is "Y" only when the clock was set, or already agreed with the server within two
// seconds; a clock that could not be set counts as a failed check.

#include "kiosk/TimeServer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QThread;

struct AppContext;

class ClockCheck final
{
    Q_DISABLE_COPY_MOVE(ClockCheck)
public:
    // The longest the screen may wait for the time server (name lookup included).
    static constexpr int MaxTimeoutMs = 1500;
    // A clock this close to the server's counts as verified without being set.
    static constexpr int AgreementMs = 2000;

    ClockCheck(AppContext& ctx, TimeServer& server, SystemClockSetter& setter);
    ~ClockCheck();

    // Start of every kiosk activation: NTP flag "N", reminder on.
    void resetForActivation();

    // One check; marker "ST" (activation) or "IO" (while signs are taken). Waits for the server.
    void set_SNTP(const QString& marker);
    // The same check without waiting: the server is asked on a worker thread and the result is
    // handled on this thread when it arrives (`finished` runs then). Synchronous unless
    // setAsynchronous(true). Returns false when a check was still running and none started.
    bool start(const QString& marker);
    void setAsynchronous(bool on) { m_async = on; }
    bool running() const { return m_running; }
    std::function<void()> finished;

    // The badge the kiosk shows instead of a dialog: the lines to show (empty: no badge) and
    // whether it offers "別再提了" besides "知道了!".
    const QStringList& badge() const { return m_badge; }
    bool badgeOffersStop() const { return m_badgeOffersStop; }
    // The operator answered the badge: "知道了!" keeps reminding, "別再提了" stops until the next
    // successful check.
    void badgeAnswered(bool stopReminding);

    // The reminder flag lives in AppState::ntpReminder, which the kiosk's activation resets too.
    bool reminderOn() const;

    // Timer schedule. The kiosk arms the first check when it starts its timer (jstart) and calls
    // timerTick every second after the clock labels and the break switch; `kindChecked` tells
    // whether one of the six kind buttons or "點名" is checked. Returns true when a check ran.
    void armFirstCheck() { m_jstart = true; }
    bool jstart() const { return m_jstart; }
    bool timerTick(bool kindChecked);

    // Host and port of the setting "校時伺服器": "host" or "host:port" (IPv6 as "[addr]:port");
    // port 123 when none is given or it is not a number.
    static std::pair<QString, quint16> ServerAddress(const QString& setting);

    // Tests shorten the wait; it never exceeds MaxTimeoutMs.
    void setTimeoutMs(int ms);

    // The three texts of the failure path.
    static QString TurnedBackMessage();
    static QString ReminderText();
    static QString KeepRemindingCaption();
    static QString StopRemindingCaption();

private:
    void log(const QString& timeText, const QString& status);
    void finish(const QString& marker, const QDateTime& before, const std::optional<QDateTime>& server);

    QStringList m_badge;
    bool m_badgeOffersStop = false;
    bool m_async = false;
    QThread* m_worker = nullptr;
    // Receives the worker's answer on the kiosk's thread; gone with the check, so a late answer
    // is dropped.
    QObject m_receiver;

    AppContext& m_ctx;
    TimeServer& m_server;
    SystemClockSetter& m_setter;
    bool m_jstart = false;
    bool m_running = false;
    int m_timeoutMs = MaxTimeoutMs;
};
