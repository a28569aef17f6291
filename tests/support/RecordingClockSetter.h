#pragma once
// Test stand-in for the PC clock setter: records every time it is asked to set and, when given
// the test clock, moves that clock, so "the PC clock" of a test follows the time server.

#include "tests/support/SettableClock.h"
#include "tests/support/SettableClock.h"
#include "kiosk/TimeServer.h"

#include <QList>

class RecordingClockSetter final : public SystemClockSetter
{
public:
    explicit RecordingClockSetter(SettableClock* clock = nullptr) : m_clock(clock) {}

    bool setSystemTime(const QDateTime& utc) override
    {
        m_calls.append(utc);
        if (m_refuse)
            return false;
        if (m_clock)
            m_clock->set(utc.toLocalTime());
        return true;
    }

    // Behave like a PC without the privilege to change the time.
    void setRefuse(bool refuse) { m_refuse = refuse; }
    const QList<QDateTime>& calls() const { return m_calls; }

private:
    SettableClock* m_clock;
    bool m_refuse = false;
    QList<QDateTime> m_calls;
};
