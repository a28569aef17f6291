#pragma once
// Test clock: every rule that reads the time of day can be driven to any moment.

#include "Fun/Clock.h"

// A clock that stands still until it is set or advanced.
class SettableClock final : public Clock
{
public:
    explicit SettableClock(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(9, 0))) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& when) { m_now = when; }
    void advanceSecs(qint64 secs) { m_now = m_now.addSecs(secs); }

private:
    QDateTime m_now;
};
