/*
 * Runs a second writer on its own thread from construction. It opens a connection, begins a write
 * transaction, takes the person-and-day lock and reports through a promise. After holding the lock
 * for holdMs it inserts one sign and then commits or rolls back. waitUntilLocked reads the
 * promise; finish joins the thread and reports m_error.
 */
#include "tests/support/RivalWriter.h"

#include "Fun/Database.h"
#include "Fun/SqlDialect.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {
QAtomicInt g_rivals; // connection names must be unique
}

RivalWriter::RivalWriter(DatabaseAddress db, NewSign sign, int holdMs)
    : m_db(std::move(db)), m_sign(std::move(sign)), m_holdMs(holdMs), m_thread([this] { run(); })
{
}

RivalWriter::~RivalWriter()
{
    finish();
}

bool RivalWriter::waitUntilLocked()
{
    // A promise gives its future only once, so a second call of waitUntilLocked throws
    // std::future_error.
    auto locked = m_locked.get_future();
    // The ten-second limit keeps a rival that never gets the lock from hanging the test.
    if (locked.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return false;
    return locked.get();
}

bool RivalWriter::finish()
{
    // Joining only once lets both finish and the destructor call this.
    if (!m_joined && m_thread.joinable()) {
        m_thread.join();
        m_joined = true;
    }
    return m_error.isEmpty();
}

void RivalWriter::run()
{
    // A connection belongs to the thread that opened it.
    const QString name = u"rivalKiosk#"_s + QString::number(g_rivals.fetchAndAddRelaxed(1));
    bool lockTaken = false;
    // Every path sets the promise exactly once, so a waiter is never left blocking.
    if (!m_db.open(name, &m_error)) {
        m_locked.set_value(false);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery q(db);
        lockTaken = q.exec(BeginWriteStatement(db));
        if (!lockTaken)
            m_error = q.lastError().text();
        else
            lockTaken = LockKeyForTransaction(db, SignStore::PersonDayKey(m_sign.idno, m_sign.date), &m_error);
        // This is set before the sleep, so the test acts while the lock is held.
        m_locked.set_value(lockTaken);
        if (lockTaken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_holdMs));
            if (!q.prepare(SignStore::InsertSql)) {
                m_error = q.lastError().text();
            } else {
                // Values are bound by position, and the eighth is always "N".
                for (const QString& v : {m_sign.idno, m_sign.date, m_sign.time, m_sign.kind, m_sign.key, m_sign.way,
                                         m_sign.door, u"N"_s})
                    q.addBindValue(v);
                if (!q.exec())
                    m_error = q.lastError().text();
            }
            QSqlQuery end(db);
            // The rival commits only when no error came before; a failed commit or rollback is
            // recorded only when no earlier error was.
            if (!end.exec(m_error.isEmpty() ? u"COMMIT"_s : u"ROLLBACK"_s) && m_error.isEmpty())
                m_error = end.lastError().text();
        }
    }
    CloseConnection(name);
}
