#pragma once
// The clock check's time server: one SNTP request over UDP, answered within a deadline that
// covers the name lookup as well, so the kiosk never waits longer than the caller allows.

#include "kiosk/TimeServer.h"

class SntpClient final : public TimeServer
{
public:
    std::optional<QDateTime> query(const QString& host, quint16 port, int timeoutMs) override;

    // Why the last query gave nothing.
    QString lastError() const { return m_lastError; }

private:
    QString m_lastError;
};
