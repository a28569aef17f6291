#pragma once
// The time server seam (an SNTP query) and the setter of the PC clock.

#include <QDateTime>
#include <QString>
#include <optional>

class TimeServer
{
public:
    virtual ~TimeServer() = default;
    // The server's current time (UTC), or nothing when it did not answer within `timeoutMs`.
    virtual std::optional<QDateTime> query(const QString& host, quint16 port, int timeoutMs) = 0;
};

class SystemClockSetter
{
public:
    virtual ~SystemClockSetter() = default;
    // Sets the PC clock; false when the system refused (no permission).
    virtual bool setSystemTime(const QDateTime& utc) = 0;
};
