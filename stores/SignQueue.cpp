/*
 * Keeps signs taken while the server is away as rows of one SQLite file, each row going from
 * pending (STATE 0) to stored or duplicate once the server answers. open must come first: it
 * creates the file for its owner only, sets the busy timeout, builds the table and its indexes and
 * drops rows sent more than KeepSentDays ago. enqueue writes a row and hands back its QID, pending
 * reads unsent rows in QID order, and markSent or markAll record the answers. queuedTime checks
 * for repeats over sent and unsent rows alike.
 */
#include "stores/SignQueue.h"

#include "Fun/Database.h"
#include "Fun/Statements.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

const QString SignQueue::FileName = u"SignQueue.db"_s;

namespace {
// A process-wide counter: each SignQueue takes the next number, so objects on different threads
// never share one named connection.
QAtomicInt g_connections;

// pending() reads by position in this order: 0 is QID, 1 to 7 the sign, 8 NTP, 9 SAME_KEY and 10
// REPEAT_OK.
const QString Columns = u"QID, IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NTP, SAME_KEY, REPEAT_OK"_s;
} // namespace

// The first object gets "SignQueue#0", the next "SignQueue#1", and so on.
SignQueue::SignQueue(const QString& path)
    : m_path(path), m_connection(u"SignQueue#"_s + QString::number(g_connections.fetchAndAddRelaxed(1)))
{
}

SignQueue::~SignQueue()
{
    CloseConnection(m_connection);
}

QSqlDatabase SignQueue::db() const
{
    // Before open() has added the connection this gives an invalid database; passing false keeps
    // database() from opening a closed connection.
    return QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false) : QSqlDatabase();
}

bool SignQueue::open(QString* error)
{
    // The queue holds ID numbers: the owner's alone, like the roster copy, from its first byte.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::exists(m_path)) {
        QFile file(m_path);
        // NewOnly fails on an existing file, so the second exists check counts a file made by
        // someone else between the two checks as success, not as an error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) && !QFile::exists(m_path)) {
            if (error)
                *error = file.errorString();
            return false;
        }
    }
    // Qt also reports the current user's rights, so an owner-only file reads as owner plus user
    // read/write. Any other set, such as a group-readable file, is cut back to the owner.
    if (QFile::permissions(m_path) != (ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        QFile::setPermissions(m_path, ownerOnly); // one made before it was kept to its owner
    if (!OpenSqliteConnection(m_connection, m_path, error))
        return false;
    // The kiosk and its sender share the file: each holds the write lock only for a few
    // statements, so either waits no longer for the other than the kiosk waits for a sign.
    return ExecSqlQuiet(u"PRAGMA busy_timeout = "_s + QString::number(SignStore::SignBusyWaitMs), db(), {}, error)
           && ExecSqlQuiet(u"CREATE TABLE IF NOT EXISTS SignQueue ("
                        "QID INTEGER PRIMARY KEY AUTOINCREMENT, IDNO text, IODATE text, IOTIME text, IOTYPE text, "
                        "INDEX_KEY text, IOWay text, DOOR text, NTP text, SAME_KEY text, REPEAT_OK integer NOT NULL, "
                        "QUEUED_AT text, STATE integer NOT NULL DEFAULT 0, EARLIER text, SENT_AT text, LAST_ERROR text)"_s,
                        db(), {}, error)
           && ExecSqlQuiet(u"CREATE INDEX IF NOT EXISTS IX_SignQueue_State ON SignQueue (STATE, QID)"_s, db(), {}, error)
           && ExecSqlQuiet(u"CREATE INDEX IF NOT EXISTS IX_SignQueue_Person ON SignQueue (IDNO, IODATE, IOTYPE)"_s, db(),
                           {}, error)
           && ExecSqlQuiet(u"delete from SignQueue where STATE <> 0 and SENT_AT < ?"_s, db(),
                           {QDateTime::currentDateTime().addDays(-KeepSentDays).toString(Qt::ISODateWithMs)}, error);
}

bool SignQueue::enqueue(QueuedSign& s, QString* error)
{
    // One statement in autocommit: with synchronous=FULL the row is on disk when it returns.
    QSqlQuery q(db());
    if (!PrepareAndRun(q,
                       u"insert into SignQueue (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NTP, SAME_KEY, "
                       "REPEAT_OK, QUEUED_AT) values (?,?,?,?,?,?,?,?,?,?,?)"_s,
                       {s.sign.idno, s.sign.date, s.sign.time, s.sign.kind, s.sign.key, s.sign.way, s.sign.door,
                        s.ntp, s.sameKey, s.repeatAllowed ? 1 : 0,
                        QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                       error))
        return false;
    // The autoincrement QID is the order pending() sends in.
    s.qid = q.lastInsertId().toLongLong();
    return true;
}

QString SignQueue::queuedTime(const QString& idno, const QString& kind, const QString& rocDate,
                              const QString& keyPrefix) const
{
    // A row the server turned away as a repeat carries the time of the older sign it found.
    return QueryScalarOn(u"select case when STATE = 2 then EARLIER else IOTIME end from SignQueue where IDNO = ? and IOTYPE = ? and IODATE = ? "
                         "and substr(INDEX_KEY, 1, ?) = ? order by QID limit 1"_s,
                         db(), {idno, kind, rocDate, int(keyPrefix.size()), keyPrefix})
        .toString();
}

QList<QueuedSign> SignQueue::pending(int limit) const
{
    QList<QueuedSign> out;
    QSqlQuery q(db());
    // When the query fails the list is empty, just as when nothing is pending.
    if (!PrepareAndRun(q, u"select "_s + Columns + u" from SignQueue where STATE = 0 order by QID limit ?"_s, {limit}))
        return out;
    while (q.next()) {
        QueuedSign s;
        s.qid = q.value(0).toLongLong();
        // The braced list fills NewSign in its member order, so columns 1 to 7 must stay in
        // enqueue's order: idno, date, time, kind, key, way, door.
        s.sign = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                  q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
        s.ntp = q.value(8).toString();
        s.sameKey = q.value(9).toString();
        s.repeatAllowed = q.value(10).toInt() != 0;
        out.append(s);
    }
    return out;
}

bool SignQueue::markSent(qint64 qid, State state, const QString& earlierTime, QString* error)
{
    // A successful mark also clears any note left by noteFailure.
    return ExecSqlQuiet(u"update SignQueue set STATE = ?, EARLIER = ?, SENT_AT = ?, LAST_ERROR = NULL where QID = ?"_s,
                        db(),
                        {int(state), earlierTime, QDateTime::currentDateTime().toString(Qt::ISODateWithMs), qid},
                        error);
}

bool SignQueue::markAll(const QList<Mark>& marks, QString* error)
{
    if (marks.isEmpty())
        return true;
    // IMMEDIATE takes the write lock at the start, so waiting on the busy timeout happens before
    // any update runs, not partway through the batch.
    if (!ExecSqlQuiet(u"BEGIN IMMEDIATE"_s, db(), {}, error))
        return false;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    QSqlQuery q(db());
    bool ok = q.prepare(u"update SignQueue set STATE = ?, EARLIER = ?, SENT_AT = ?, LAST_ERROR = NULL where QID = ?"_s);
    if (!ok && error)
        *error = q.lastError().text();
    // The loop stops at the first failed update; ok stays false and leads to the rollback.
    for (qsizetype i = 0; ok && i < marks.size(); ++i)
        ok = RunPrepared(q, {int(marks.at(i).state), marks.at(i).earlierTime, now, marks.at(i).qid}, error);
    if (ok && ExecSqlQuiet(u"COMMIT"_s, db(), {}, error))
        return true;
    (void)ExecSqlQuiet(u"ROLLBACK"_s, db()); // the marks are redone by sending again
    return false;
}

void SignQueue::noteFailure(qint64 qid, const QString& error)
{
    // Only a note for support: the row stays pending whether or not this succeeds.
    (void)ExecSqlQuiet(u"update SignQueue set LAST_ERROR = ? where QID = ?"_s, db(), {error, qid});
}

int SignQueue::pendingCount() const
{
    return count(State::Pending);
}

int SignQueue::count(State state) const
{
    // Gives 0 when the query fails, because an invalid result converts to 0.
    return QueryScalarOn(u"select count(*) from SignQueue where STATE = ?"_s, db(), {int(state)}).toInt();
}
