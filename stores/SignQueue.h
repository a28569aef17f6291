#pragma once
// The kiosk's offline queue: while the networked database cannot be reached, every sign the kiosk
// confirms is first a committed row of a small SQLite file in the data folder ("SignQueue.db",
// WAL, synchronous=FULL). The rows are sent to the server in the order they were taken; each
// row then keeps what the server made of it (stored or a repeat) instead of being deleted, so a
// crash at any point leaves either a row still to send or its result.
//
// One object per thread: each opens a connection of its own on the file.

#include "stores/SignStore.h"

#include <QList>
#include <QString>

struct QueuedSign {
    qint64 qid = 0;            // the row's number: the order of sending
    NewSign sign;              // as the kiosk took it
    QString ntp;               // its clock mark, "Y" or "N"
    QString sameKey;           // key prefix of the duplicate rule (the course sign key)
    bool repeatAllowed = false; // the roll call: no duplicate rule
};

class SignQueue final
{
    Q_DISABLE_COPY_MOVE(SignQueue)
public:
    static const QString FileName; // "SignQueue.db"
    enum class State { Pending = 0, Stored = 1, Duplicate = 2 };

    explicit SignQueue(const QString& path);
    ~SignQueue();

    // Rows sent longer ago than this are dropped when the file is opened; pending rows never are.
    static constexpr int KeepSentDays = 90;

    // Opens the file, creating it and its table when missing.
    [[nodiscard]] bool open(QString* error = nullptr);
    const QString& path() const { return m_path; }

    // Adds a sign as one committed row; `sign.qid` gets the row's number.
    [[nodiscard]] bool enqueue(QueuedSign& sign, QString* error = nullptr);
    // Time of the earliest queued sign of the person and kind on the day under the key prefix,
    // sent or not (for one the server found a repeat, the older sign's); empty when none. The kiosk's repeat check while the server is away.
    QString queuedTime(const QString& idno, const QString& kind, const QString& rocDate,
                       const QString& keyPrefix) const;
    // Up to `limit` signs still to send, oldest first.
    QList<QueuedSign> pending(int limit) const;
    // Notes what the server made of a sign; `earlierTime` of the sign that made it a repeat.
    [[nodiscard]] bool markSent(qint64 qid, State state, const QString& earlierTime, QString* error = nullptr);
    // What the server made of one sign, to be noted in the file.
    struct Mark {
        qint64 qid = 0;
        State state = State::Stored;
        QString earlierTime;
    };
    // Several marks in one short transaction: one write to disk instead of one per sign, and the
    // file's write lock is held only for these updates. Marks lost in a crash only make their
    // signs be sent again, which stores nothing twice.
    [[nodiscard]] bool markAll(const QList<Mark>& marks, QString* error = nullptr);
    // Notes why sending failed, for support; the sign stays pending.
    void noteFailure(qint64 qid, const QString& error);
    int pendingCount() const;
    int count(State state) const;

private:
    QString m_path;
    QString m_connection;
    QSqlDatabase db() const;
};
