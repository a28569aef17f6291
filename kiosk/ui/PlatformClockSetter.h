#pragma once
// Sets the PC clock: clock_settime on Linux (needs CAP_SYS_TIME), SetLocalTime on Windows
// (needs the privilege to change the system time). A refusal is reported, never ignored, so the
// clock check does not call an unchanged clock verified.

#include "kiosk/TimeServer.h"

class PlatformClockSetter final : public SystemClockSetter
{
public:
    bool setSystemTime(const QDateTime& utc) override;
    QString lastError() const { return m_lastError; }

private:
    QString m_lastError;
};
