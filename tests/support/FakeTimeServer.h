#pragma once
// Test stand-in for the time server that needs no socket: answers with a set time, or not at
// all, and records the queries. Screen tests use it so the kiosk never reaches the network.

#include "kiosk/TimeServer.h"

#include <QStringList>

class FakeTimeServer final : public TimeServer
{
public:
    std::optional<QDateTime> query(const QString& host, quint16 port, int timeoutMs) override
    {
        m_queries.append(host + u':' + QString::number(port));
        m_lastTimeoutMs = timeoutMs;
        return m_answer;
    }

    // The time the next queries answer with (UTC or local); nothing = unreachable.
    void setAnswer(std::optional<QDateTime> answer) { m_answer = std::move(answer); }
    const QStringList& queries() const { return m_queries; }
    int lastTimeoutMs() const { return m_lastTimeoutMs; }

private:
    std::optional<QDateTime> m_answer;
    QStringList m_queries;
    int m_lastTimeoutMs = 0;
};
