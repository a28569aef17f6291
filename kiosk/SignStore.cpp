/*
 * Reads and writes PSIO sign rows. record and recordOnce both go through write. In one
 * transaction, write takes a per-person-and-day lock and, for recordOnce, reports an identical row
 * already present. It then applies the duplicate rule within sameSign and inserts the row. write
 * uses the database given at construction when it is valid, else the main connection; the
 * counting, lookup and editing methods always use the main connection. Workshop scoping matches
 * INDEX_KEY by prefix with LIKE.
 */
#include "kiosk/SignStore.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

// NET is always written as 'N'. The parameters are, in order: idno, date, time, kind, key, way,
// door and ntp.
const QString SignStore::InsertSql = u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NET, NTP) "
                                     "values (?,?,?,?,?,?,?,'N',?)"_s;

namespace {
// Shared by countListed and removeListed, so the rows counted are the rows deleted. It starts with
// a space so it can follow "select count(*)" or "delete".
const QString ListedWhere =
    u" from psio where INDEX_KEY like ? and IDNO = ? and IOTYPE = ? and IODATE = ? and IOTIME like ? "_s;

SqlArgs listedArgs(const SignStore::ListedSign& s)
{
    // Example: courseId "A1" and timePrefix "0830" match keys starting "A1" and times starting
    // "0830" on that date.
    return {QString(s.courseId + u'%'), s.idno, s.kind, s.rocDate, QString(s.timePrefix + u'%')};
}

QString likePrefix(const QString& prefix)
{
    // Example: "A1" becomes "A1%", which matches every key beginning with "A1".
    return prefix + u'%';
}
} // namespace

SignStore::SignStore(const AppContext& ctx, const QSqlDatabase& db) : m_ctx(ctx), m_db(db) {}

QSqlDatabase SignStore::recordingDb() const
{
    // A default-constructed QSqlDatabase is invalid, so a store made without a database writes to
    // Con1.
    return m_db.isValid() ? m_db : m_ctx.dm.Con1();
}

SqlCondition SignStore::sameDayUnder(const QString& keyPrefix, const QString& rocDate)
{
    return {u"INDEX_KEY like ? and IODATE = ?"_s, {likePrefix(keyPrefix), rocDate}};
}

RecordResult SignStore::record(const NewSign& sign, const SqlCondition& sameSign, bool repeatAllowed) const
{
    // A live sign takes its NTP flag from the current state. recordOnce instead takes the flag
    // stored with the queued row.
    return write(sign, m_ctx.state.ntpVerified ? u"Y"_s : u"N"_s, sameSign, repeatAllowed, false);
}

RecordResult SignStore::recordOnce(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign,
                                   bool repeatAllowed) const
{
    return write(sign, ntp, sameSign, repeatAllowed, true);
}

RecordResult SignStore::write(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign,
                              bool repeatAllowed, bool once) const
{
    RecordResult r;
    const QSqlDatabase db = recordingDb();
    QSqlQuery tx(db);
    if (!tx.exec(BeginWriteStatement(db))) {
        r.failedStep = BeginWriteStatement(db);
        r.error = tx.lastError().text();
        return r;
    }
    // Kiosks on one server take turns per person and day (SQLite's write lock covers the file).
    if (!LockKeyForTransaction(db, sign.idno + u'|' + sign.date, &r.error)) {
        (void)tx.exec(u"ROLLBACK"_s); // nothing written yet
        r.failedStep = u"pg_advisory_xact_lock"_s;
        return r;
    }
    // An exact same row already present is reported as Stored with alreadyThere, and nothing is
    // written. If the check query itself fails, the sign is inserted as usual.
    if (once) {
        QSqlQuery q(db);
        if (PrepareAndRun(q, u"select count(*) from PSIO where IDNO = ? and IODATE = ? and IOTIME = ? and IOTYPE = ? "
                             "and DOOR = ? and INDEX_KEY = ?"_s,
                          {sign.idno, sign.date, sign.time, sign.kind, sign.door, sign.key}, &r.error)
            && q.next() && q.value(0).toInt() > 0) {
            (void)tx.exec(u"ROLLBACK"_s); // nothing written
            r.error.clear();
            r.outcome = RecordResult::Outcome::Stored;
            r.alreadyThere = true;
            return r;
        }
    }
    // A row of the same person and kind within sameSign makes this a Duplicate. The earliest row
    // by RID gives earlierTime and earlierWay, and nothing is inserted. A failed lookup counts as
    // no duplicate.
    if (!repeatAllowed) {
        QSqlQuery q(db);
        // sameSign follows "and ", so it must be a bare condition such as sameDayUnder's.
        SqlCondition sql{u"select IOTIME, IOWay from PSIO where IDNO = ? and IOTYPE = ? and "_s, {sign.idno, sign.kind}};
        sql += sameSign;
        sql += u" order by RID limit 1"_s;
        if (PrepareAndRun(q, sql.sql, sql.args, &r.error) && q.next()) {
            r.outcome = RecordResult::Outcome::Duplicate;
            r.earlierTime = q.value(0).toString().trimmed();
            r.earlierWay = q.value(1).toString().trimmed();
        }
    }
    if (r.outcome != RecordResult::Outcome::Duplicate) {
        QSqlQuery q(db);
        if (!PrepareAndRun(q, InsertSql,
                           {sign.idno, sign.date, sign.time, sign.kind, sign.key, sign.way, sign.door,
                            ntp},
                           &r.error)) {
            (void)tx.exec(u"ROLLBACK"_s); // the insert failed: nothing to keep
            r.failedStep = InsertSql;
            return r;
        }
    }
    // A Duplicate commits too: the empty transaction ends and releases the lock.
    if (!tx.exec(u"COMMIT"_s)) {
        r.error = tx.lastError().text();
        (void)tx.exec(u"ROLLBACK"_s); // the commit failed: the transaction must not stay open
        r.outcome = RecordResult::Outcome::Failed;
        r.failedStep = u"COMMIT"_s;
        return r;
    }
    // Drops any text left by a failed check query that the write went past.
    r.error.clear();
    if (r.outcome != RecordResult::Outcome::Duplicate)
        r.outcome = RecordResult::Outcome::Stored;
    return r;
}

int SignStore::count(const QString& keyPrefix, const QString& kind, const QString& rocDate) const
{
    return m_ctx.dm
        .QueryScalar(u"select count(*) from psio where INDEX_KEY like ? and IOTYPE = ? and IODATE = ? "_s,
                     {likePrefix(keyPrefix), kind, rocDate})
        .toInt();
}

int SignStore::countOfWorkshop(const QString& courseId) const
{
    return m_ctx.dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY LIKE ?"_s, {likePrefix(courseId)}).toInt();
}

int SignStore::countUnderKeyOn(const QString& indexKey, const QString& rocDate) const
{
    return m_ctx.dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY = ? and IODATE = ?"_s, {indexKey, rocDate})
        .toInt();
}

// Has no ordering: with several matching rows, the time returned is whichever row the database
// yields first.
QString SignStore::timeOf(const QString& keyPrefix, const QString& idno, const QString& kind,
                          const QString& rocDate) const
{
    return m_ctx.dm
        .QueryScalar(u"select IOTIME from psio where INDEX_KEY like ? and IDNO = ? and IOTYPE = ? and IODATE = ? "_s,
                     {likePrefix(keyPrefix), idno, kind, rocDate})
        .toString();
}

// Returns the earliest sign by RID. An empty rocDate searches every day. "order by" relies on the
// fragment before it ending in a space.
QString SignStore::firstTime(const QString& idno, const QString& kind, const SqlCondition& scope,
                             const QString& rocDate) const
{
    SqlCondition sql{u"select IOTIME from PSIO where iotype = ? and "_s, {kind}};
    sql += scope;
    sql += SqlCondition{u" and IDNO = ? "_s, {idno}};
    if (!rocDate.isEmpty())
        sql += SqlCondition{u" and IODATE = ? "_s, {rocDate}};
    sql += u"order by RID limit 1"_s;
    return m_ctx.dm.QueryScalar(sql.sql, sql.args).toString();
}

int SignStore::countListed(const ListedSign& sign) const
{
    return m_ctx.dm.QueryScalar(u"select count(*)"_s + ListedWhere, listedArgs(sign)).toInt();
}

bool SignStore::removeListed(const ListedSign& sign) const
{
    // Deletes every matching row, which may be more than one.
    return ExecSqlOn(u"delete"_s + ListedWhere, m_ctx.dm.Con1(), &m_ctx.prompter, listedArgs(sign));
}

bool SignStore::update(int rid, const QList<QPair<QString, QVariant>>& values, const QString& courseId,
                       QString* error) const
{
    // A rid outside courseId's keys changes nothing.
    return UpdateColumnsByRid(u"PSIO"_s, rid, values, m_ctx.dm.Con1(), error, u" and INDEX_KEY like ?"_s,
                              {likePrefix(courseId)});
}

bool SignStore::remove(int rid, const QString& courseId, QString* error) const
{
    QSqlQuery q(m_ctx.dm.Con1());
    if (!PrepareAndRun(q, u"delete from PSIO where RID = ? and INDEX_KEY like ?"_s, {rid, likePrefix(courseId)}, error))
        return false;
    // Zero rows means the rid does not exist or belongs to another workshop.
    if (q.numRowsAffected() < 1) {
        if (error)
            *error = NoRowText;
        return false;
    }
    return true;
}

bool SignStore::markSigners(const QString& courseId) const
{
    // Sets STATUS 'A' on each PSPN person who has any sign under the workshop.
    return ExecSqlOn(u"UPDATE PSPN SET STATUS = 'A' WHERE IDNO IN ( SELECT IDNO FROM PSIO WHERE INDEX_KEY like ? )"_s,
                     m_ctx.dm.Con1(), &m_ctx.prompter, {likePrefix(courseId)});
}
