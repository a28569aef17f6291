#pragma once
// The operator's way out of a request that takes too long: a progress panel offers a cancel
// button while a request runs, and the request ends at once when it is pressed. The client says
// when it waits (the panel shows its button then and lets only that button take input).

#include <QObject>

class HttpCancel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpCancel)
public:
    explicit HttpCancel(QObject* parent = nullptr) : QObject(parent) {}

    bool isWaiting() const { return m_waiting; }
    // Ends the request that is waiting; nothing when none is.
    void cancel()
    {
        if (m_waiting)
            emit cancelRequested();
    }
    void setWaiting(bool waiting)
    {
        if (waiting == m_waiting)
            return;
        m_waiting = waiting;
        emit waitingChanged(waiting);
    }

signals:
    void waitingChanged(bool waiting);
    void cancelRequested();

private:
    bool m_waiting = false;
};
