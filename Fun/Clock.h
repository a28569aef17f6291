#pragma once
// Every rule that depends on the time of day reads a Clock, so tests can set the time.

#include <QDateTime>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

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
