#pragma once
// The kiosk's clock check: sets the PC clock from the time server, logs every check and every
// jump of more than three minutes in TimeLog, keeps the NTP flag (AppState::ntpVerified, written
// into every new sign as "Y"/"N") and reminds the operator while no server answers. Also the
// schedule the kiosk's one-second timer drives: a check at hh:01:00, hh:03:00, ... and at the
// first tick after the timer was started, while a kind button is checked.
//
// The flag is "Y" only when the clock was set, or already agreed with the server within two
// seconds; a clock that could not be set counts as a failed check.

#include "kiosk/TimeServer.h"

#include <QString>
#include <utility>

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

    // Start of every kiosk activation: NTP flag "N", reminder on.
    void resetForActivation();

    // One check; marker "ST" (activation) or "IO" (while signs are taken).
    void set_SNTP(const QString& marker);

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

    AppContext& m_ctx;
    TimeServer& m_server;
    SystemClockSetter& m_setter;
    bool m_jstart = false;
    bool m_running = false;
    int m_timeoutMs = MaxTimeoutMs;
};
