#include "stores/SignStore.h"

#include "Fun/Database.h"
#include "Fun/LikePrefix.h"
#include "Fun/Prompter.h"
#include "Fun/ServerTrip.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/StatementDeadline.h"
#include "Fun/Statements.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/NetDatabase.h"
#include "base/TDM.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

const QString SignStore::OtherKioskSignText = u"這筆簽到是 %1 號電腦記錄的，只能在那台電腦刪除"_s;

const QString SignStore::InsertSql = u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NET, NTP) "
                                     "values (?,?,?,?,?,?,?,'N',?)"_s;

namespace {
const QString ListedWhere =
    u" from psio where INDEX_KEY like ? ESCAPE '\\' and IDNO = ? and IOTYPE = ? and IODATE = ? and IOTIME like ? ESCAPE '\\' "_s;

SqlArgs listedArgs(const SignStore::ListedSign& s)
{
    return {LikePrefix(s.courseId), s.idno, s.kind, s.rocDate, LikePrefix(s.timePrefix)};
}

// On the server a kiosk's role deletes only the signs whose DOOR is the computer number stated
// in the same transaction (the row policy of GrantKioskRights; the owner is not held by it).
// Stated per transaction, so a pooler that lends server connections per transaction keeps it.
bool deleteAsComputer(const QSqlDatabase& db, const QString& computerNo, const std::function<bool()>& del,
                      QString* error)
{
    if (EngineOf(db) != SqlEngine::Postgres)
        return del();
    QSqlDatabase tx = db;
    if (!tx.transaction()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    if (ExecSqlQuiet(u"select set_config(?, ?, true)"_s, db, {KioskDoorSetting, computerNo}, error) && del()
        && tx.commit())
        return true;
    if (error && error->isEmpty())
        *error = tx.lastError().text();
    tx.rollback();
    return false;
}

bool isWholeNumber(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The match columns compare without letter case (NOCASE folds ASCII letters only); the lines of
// a downloaded file are grouped by the same rule. The columns follow IX_PSIO_Match, so looking the
// groups up in this order walks the index instead of jumping about it.
QString matchKey(std::initializer_list<QStringView> values) // IDNO, IODATE, IOTIME, IOTYPE, DOOR
{
    qsizetype size = 0;
    for (const QStringView part : values)
        size += part.size() + 1;
    QString key(size, Qt::Uninitialized);
    QChar* out = key.data();
    for (const QStringView part : values) {
        for (const QChar c : part)
            *out++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
        *out++ = QChar(0x1f);
    }
    return key;
}

QString matchKey(const DownloadedSign& s)
{
    return matchKey({s.idno, s.ioDate, s.ioTime, s.ioType, s.door});
}

// The merge sends its lines in chunks: one statement looks up or adds this many signs, so the
// cost of running a statement is paid once per chunk instead of once per line.
constexpr qsizetype MergeChunk = 64;
// The page cache of a merge, in KiB.
constexpr int MergeCacheKib = 128 * 1024;

// `rows` copies of `row`, joined by `separator`, after `head`.
QString repeated(const QString& head, const QString& row, const QString& separator, qsizetype rows)
{
    QString sql = head;
    for (qsizetype i = 0; i < rows; ++i)
        sql += (i ? separator : QString()) + row;
    return sql;
}

// A statement over a number of rows at once, prepared again only when that number changes (for
// the shorter last chunk).
struct ChunkStatement {
    QSqlQuery query;
    qsizetype rows = -1;
};

// Runs `st` over `count` rows, a chunk at a time: `rowArgs(i, args)` adds the values of row i,
// `took(first, rows)` reads what the chunk's statement gave back.
bool runChunks(ChunkStatement& st, const std::function<QString(qsizetype)>& sqlFor, qsizetype count,
               const std::function<void(qsizetype, SqlArgs&)>& rowArgs,
               const std::function<void(qsizetype, qsizetype)>& took, QString* error)
{
    for (qsizetype first = 0; first < count; first += MergeChunk) {
        const qsizetype rows = qMin(MergeChunk, count - first);
        SqlArgs args;
        for (qsizetype i = first; i < first + rows; ++i)
            rowArgs(i, args);
        if (st.rows != rows) {
            st.query.setForwardOnly(true);
            if (!st.query.prepare(sqlFor(rows))) {
                *error = st.query.lastError().text();
                return false;
            }
            st.rows = rows;
        }
        if (!RunPrepared(st.query, args, error))
            return false;
        if (took)
            took(first, rows);
    }
    return true;
}

// A stored sign that a group of downloaded lines changes. An index column is named in the
// update only when its value really changes: rewriting the same value would still rewrite the
// index entries, which is most of the cost of a merge that repeats an earlier one.
struct MergeUpdate {
    qint64 rid = 0;
    qsizetype line = 0; // the last line of the group: its values stand
    enum class Shape { All, KeepMatch, KeepMatchAndKey } shape = Shape::All;
};

// The lines of a file that name one sign: where the first stands (a new sign is added there) and
// the last, whose values stand.
struct LineGroup {
    qsizetype position = 0;
    qsizetype line = 0;
};
} // namespace

SignStore::SignStore(const AppContext& ctx, const QSqlDatabase& db) : m_ctx(ctx), m_db(db) {}

QSqlDatabase SignStore::recordingDb() const
{
    return m_db.isValid() ? m_db : m_ctx.dm.Con1();
}

SqlCondition SignStore::sameDayUnder(const QString& keyPrefix, const QString& rocDate)
{
    return {u"INDEX_KEY like ? ESCAPE '\\' and IODATE = ?"_s, {LikePrefix(keyPrefix), rocDate}};
}

RecordResult SignStore::record(const NewSign& sign, const SqlCondition& sameSign, bool repeatAllowed) const
{
    return write(sign, m_ctx.state.ntpVerified ? u"Y"_s : u"N"_s, sameSign, repeatAllowed, false, SignBusyWaitMs);
}

RecordResult SignStore::recordOnce(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign,
                                   bool repeatAllowed) const
{
    const StatementDeadline deadline(recordingDb(), ServerDeadlineMs);
    return write(sign, ntp, sameSign, repeatAllowed, true, SignBusyWaitMs);
}

namespace {

// The check and the insert (or, for a sign taken before the one stored, the change of that row)
// as one statement on the server, answering what it did: whether the very sign was there
// (`once`), whether a row was added or taken over, and the person's first sign of the kind.
SqlCondition signOnServer(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign, bool repeatAllowed,
                          bool once)
{
    SqlCondition sql{u"with first as (select RID, IODATE, IOTIME, IOWay from PSIO where IDNO = ? and IOTYPE = ? and "_s,
                     {sign.idno, sign.kind}};
    if (repeatAllowed) {
        sql += u"false"_s;
    } else {
        sql += u"("_s;
        sql += sameSign;
        sql += u")"_s;
    }
    sql += u" order by IODATE, IOTIME, RID limit 1), "_s;
    if (once)
        sql += SqlCondition{u"same as (select 1 from PSIO where IDNO = ? and IODATE = ? and IOTIME = ? and IOTYPE = ? "
                            "and DOOR = ? and INDEX_KEY = ? limit 1), "_s,
                            {sign.idno, sign.date, sign.time, sign.kind, sign.door, sign.key}};
    else
        sql += u"same as (select 1 where false), "_s;
    // Only a later sign of the same day gives way (a date compares as text only within a day's rule).
    sql += SqlCondition{u"moved as (update PSIO set IOTIME = ?, IOWay = ?, DOOR = ?, NTP = ?, INDEX_KEY = ? where RID = "
                        "(select RID from first where trim(IODATE) = ? and trim(IOTIME) > ?) and not exists "
                        "(select from same) returning RID), "_s,
                        {sign.time, sign.way, sign.door, ntp, sign.key, sign.date, sign.time}};
    sql += SqlCondition{u"added as (insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NET, NTP) "
                        "select ?, ?, ?, ?, ?, ?, ?, 'N', ? where not exists (select from first) and not exists "
                        "(select from same) returning RID) "_s,
                        {sign.idno, sign.date, sign.time, sign.kind, sign.key, sign.way, sign.door, ntp}};
    sql += u"select exists (select from same), (select count(*) from added), (select count(*) from moved), f.RID, "
           "f.IOTIME, f.IOWay from (select 1) one left join first f on true"_s;
    return sql;
}

} // namespace

RecordResult SignStore::write(const NewSign& sign, const QString& ntp, const SqlCondition& sameSign,
                              bool repeatAllowed, bool once, int lockWaitMs) const
{
    RecordResult r;
    const QSqlDatabase db = recordingDb();
    // On the server the lock wait, the person-and-day lock and the sign's statement go in one
    // round trip, as one transaction: each trip is a wait of the kiosk's, and at a morning peak
    // each is a turn on the server's and the kiosks' busy processors too.
    QList<SqlCondition> statements;
    if (lockWaitMs >= 0)
        statements.append(SqlCondition{u"select set_config('lock_timeout', ?, true)"_s,
                                       {QString(QString::number(lockWaitMs) + u"ms"_s)}});
    statements.append(SqlCondition{u"select pg_advisory_xact_lock(hashtext(?))"_s, {PersonDayKey(sign.idno, sign.date)}});
    statements.append(signOnServer(sign, ntp, sameSign, repeatAllowed, once));
    const ServerTrip trip = RunInOneTrip(db, statements);
    if (trip.started) {
        if (!trip.ok || trip.rows.size() != 1 || trip.rows.first().size() != 6) {
            r.error = trip.error.isEmpty() ? u"no answer from the server"_s : trip.error;
            r.failedStep = u"sign"_s;
            return r;
        }
        const QVariantList& row = trip.rows.first();
        r.outcome = RecordResult::Outcome::Stored;
        if (row.at(0).toString() == u"t"_s) {
            r.alreadyThere = true;
        } else if (row.at(2).toInt() == 1) {
            r.laterStored = true;
            r.earlierTime = row.at(4).toString().trimmed();
            r.earlierWay = row.at(5).toString().trimmed();
        } else if (row.at(1).toInt() != 1) {
            r.outcome = RecordResult::Outcome::Duplicate;
            r.earlierTime = row.at(4).toString().trimmed();
            r.earlierWay = row.at(5).toString().trimmed();
        }
        return r;
    }
    const auto exec = [&db](const QString& sql, QString* error = nullptr) {
        KeptStatement st(db, sql);
        return st.run({}, error);
    };
    // Kiosks signing on one file queue for their turn; what is left of the wait is for SQLite's
    // lock (another writer that takes no turn).
    const SqliteWriteTurn turn(db, lockWaitMs);
    const QString begin = BeginWriteStatement(db);
    if (!turn.taken()) {
        r.failedStep = begin;
        r.error = u"database is locked: the turn to write did not come within "_s + QString::number(lockWaitMs)
                  + u" ms"_s;
        return r;
    }
    const TransactionLockWait wait(db, turn.leftOf(lockWaitMs));
    if (!exec(begin, &r.error)) {
        r.failedStep = begin;
        return r;
    }
    if (!wait.begun(&r.error)) {
        (void)exec(u"ROLLBACK"_s); // nothing written yet
        r.failedStep = u"SET LOCAL lock_timeout"_s;
        return r;
    }
    // Kiosks on one server take turns per person and day (SQLite's write lock covers the file).
    if (!LockKeyForTransaction(db, PersonDayKey(sign.idno, sign.date), &r.error)) {
        (void)exec(u"ROLLBACK"_s); // nothing written yet
        r.failedStep = u"pg_advisory_xact_lock"_s;
        return r;
    }
    if (once && storedBefore(sign, r)) {
        (void)exec(u"ROLLBACK"_s); // nothing written
        return r;
    }
    bool later = false;
    const qint64 first = repeatAllowed ? 0 : firstOfKind(sign, sameSign, r, later);
    if (r.outcome == RecordResult::Outcome::Duplicate && later) {
        // A sign taken later reached the database first (another kiosk online while this one
        // was offline): this sign takes its row, with its own time, way and door, so the row
        // names this sign's photo; the later one is the repeat.
        KeptStatement update(db, u"update PSIO set IOTIME = ?, IOWay = ?, DOOR = ?, NTP = ?, INDEX_KEY = ? where RID = ?"_s);
        if (!update.run({sign.time, sign.way, sign.door, ntp, sign.key, first}, &r.error)) {
            (void)exec(u"ROLLBACK"_s); // nothing changed
            r.outcome = RecordResult::Outcome::Failed;
            r.failedStep = u"update PSIO"_s;
            return r;
        }
        r.outcome = RecordResult::Outcome::Stored;
        r.laterStored = true;
    } else if (r.outcome != RecordResult::Outcome::Duplicate) {
        KeptStatement insert(db, InsertSql);
        if (!insert.run({sign.idno, sign.date, sign.time, sign.kind, sign.key, sign.way, sign.door, ntp}, &r.error)) {
            (void)exec(u"ROLLBACK"_s); // the insert failed: nothing to keep
            r.failedStep = InsertSql;
            return r;
        }
    }
    if (!exec(u"COMMIT"_s, &r.error)) {
        (void)exec(u"ROLLBACK"_s); // the commit failed: the transaction must not stay open
        r.outcome = RecordResult::Outcome::Failed;
        r.failedStep = u"COMMIT"_s;
        return r;
    }
    r.error.clear();
    if (r.outcome != RecordResult::Outcome::Duplicate)
        r.outcome = RecordResult::Outcome::Stored;
    return r;
}

bool SignStore::storedBefore(const NewSign& sign, RecordResult& r) const
{
    KeptStatement q(recordingDb(), u"select count(*) from PSIO where IDNO = ? and IODATE = ? and IOTIME = ? and "
                                   "IOTYPE = ? and DOOR = ? and INDEX_KEY = ?"_s);
    if (!q.run({sign.idno, sign.date, sign.time, sign.kind, sign.door, sign.key}, &r.error) || !q.query().next()
        || q.query().value(0).toInt() <= 0)
        return false;
    r.error.clear();
    r.outcome = RecordResult::Outcome::Stored;
    r.alreadyThere = true;
    return true;
}

bool SignStore::earlierSign(const NewSign& sign, const SqlCondition& sameSign, RecordResult& r) const
{
    bool later = false;
    return firstOfKind(sign, sameSign, r, later) > 0;
}

qint64 SignStore::firstOfKind(const NewSign& sign, const SqlCondition& sameSign, RecordResult& r, bool& later) const
{
    // The sign taken first stands, whatever order the signs reached the database in.
    SqlCondition sql{u"select RID, IODATE, IOTIME, IOWay from PSIO where IDNO = ? and IOTYPE = ? and "_s,
                     {sign.idno, sign.kind}};
    sql += sameSign;
    sql += u" order by IODATE, IOTIME, RID limit 1"_s;
    KeptStatement st(recordingDb(), sql.sql);
    QSqlQuery& q = st.query();
    if (!st.run(sql.args, &r.error) || !q.next())
        return 0;
    r.outcome = RecordResult::Outcome::Duplicate;
    r.earlierTime = q.value(2).toString().trimmed();
    r.earlierWay = q.value(3).toString().trimmed();
    // Only a later sign of the same day gives way (a date compares as text only within a day's rule).
    later = q.value(1).toString().trimmed() == sign.date && r.earlierTime > sign.time;
    return q.value(0).toLongLong();
}

int SignStore::count(const QString& keyPrefix, const QString& kind, const QString& rocDate) const
{
    return m_ctx.dm
        .QueryScalar(u"select count(*) from psio where INDEX_KEY like ? ESCAPE '\\' and IOTYPE = ? and IODATE = ? "_s,
                     {LikePrefix(keyPrefix), kind, rocDate})
        .toInt();
}

SqlCondition SignStore::workshopScope(const QString& column, const QString& workshopKey, const QString& courseId)
{
    if (courseId.isEmpty())
        return {column + u" = ?"_s, {workshopKey}};
    // A course sign key is longer than a workshop key; the length keeps out the workshop keys
    // of the other echelons, which begin with the same CourseId.
    return {u"("_s + column + u" = ? or ("_s + column + u" like ? ESCAPE '\\' and length("_s + column + u") > ?))"_s,
            {workshopKey, LikePrefix(courseId), int(workshopKey.size())}};
}

SqlCondition SignStore::browseStatement(const QList<SearchInput>& inputs, const QString& personColumn,
                                       const QString& workshopKey, const BrowseNames& names, const QString& sort)
{
    auto lookup = [&](const QString& column) {
        return SqlCondition{u"(select b."_s + column + u" from Booking b where b.INDEX_KEY = ? and b."_s + personColumn
                                + u" = PSIO.IDNO order by b.RID limit 1)"_s,
                            {workshopKey}};
    };
    SqlCondition kindCase{u"CASE IOTYPE"_s, {}};
    for (const auto& [code, name] : names.kinds)
        kindCase += SqlCondition{u" WHEN ? THEN ?"_s, {code, name}};
    kindCase += u" ELSE '' END"_s;
    SqlCondition wayCase{u"CASE upper(IOWay)"_s, {}};
    for (const auto& [code, name] : names.ways)
        wayCase += SqlCondition{u" WHEN ? THEN ?"_s, {code, name}};
    wayCase += u" ELSE '' END"_s;

    SqlCondition sql{u" select DOOR, '*****' || substr(COALESCE(IDNO, ''), 6, 5) as CalID, "_s, {}};
    sql += lookup(u"NAME"_s);
    sql += u" as NameLookup, IODATE, IOTIME, "_s;
    sql += kindCase;
    sql += u" as IotypeCal, "_s;
    sql += wayCase;
    sql += u" as IOWAYCal, INDEX_KEY, NTP, SEATS, "_s;
    sql += lookup(u"GHour"_s);
    sql += u" as GHourLookup, NET, CASE WHEN length(IODATE) = 7 THEN (CAST(substr(IODATE, 1, 3) AS INTEGER) + 1911)"
           " || '-' || substr(IODATE, 4, 2) || '-' || substr(IODATE, 6, 2) ELSE '' END as IODateCal, RID, IDNO,"
           " IOTYPE, IOWay, "_s;
    sql += lookup(u"CARDID"_s);
    sql += u" as CardLookup from PSIO"_s;
    SqlCondition out = BuildFormFilter(inputs, sql, u"select "_s + personColumn + u" from Booking  "_s, u" IDNO "_s);
    out += u" order by "_s + (sort.isEmpty() ? u"RID"_s : sort);
    return out;
}

int SignStore::countBrowsed(const QList<SearchInput>& inputs, const QString& personColumn, const QString& kind) const
{
    // The name condition goes through the same key column as the list, so counts match the rows.
    const SqlCondition base{u"select count(*) from PSIO  "_s, {}};
    SqlCondition sql = BuildFormFilter(inputs, base, u"select "_s + personColumn + u" from Booking "_s, u" IDNO "_s);
    sql += sql.sql == base.sql ? u" where "_s : u" and "_s;
    sql += SqlCondition{u"   IOtype = ? "_s, {kind}};
    return m_ctx.dm.QueryScalar(sql.sql, sql.args).toInt();
}

int SignStore::countOfWorkshop(const QString& courseId) const
{
    return countOfWorkshop(m_ctx.dm.Con1(), courseId);
}

int SignStore::countUnderKeyOn(const QString& indexKey, const QString& rocDate) const
{
    return m_ctx.dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY = ? and IODATE = ?"_s, {indexKey, rocDate})
        .toInt();
}

QString SignStore::timeOf(const QString& keyPrefix, const QString& idno, const QString& kind,
                          const QString& rocDate) const
{
    return m_ctx.dm
        .QueryScalar(u"select IOTIME from psio where INDEX_KEY like ? ESCAPE '\\' and IDNO = ? and IOTYPE = ? and IODATE = ? "_s,
                     {LikePrefix(keyPrefix), idno, kind, rocDate})
        .toString();
}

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

SqlCondition SignStore::listedCondition(const ListedSign& sign) const
{
    SqlCondition where{ListedWhere, listedArgs(sign)};
    // Several kiosks share the server: this one offers only the signs it may delete, its own.
    if (EngineOf(m_ctx.dm.Con1()) == SqlEngine::Postgres)
        where += SqlCondition{u"and DOOR = ? "_s, {computerNo()}};
    return where;
}

QString SignStore::computerNo() const
{
    return m_ctx.settings.read(Keys::ComputerNo);
}

int SignStore::countListed(const ListedSign& sign) const
{
    const SqlCondition where = listedCondition(sign);
    return m_ctx.dm.QueryScalar(u"select count(*)"_s + where.sql, where.args).toInt();
}

bool SignStore::removeListed(const ListedSign& sign) const
{
    const SqlCondition where = listedCondition(sign);
    const QString sql = u"delete"_s + where.sql;
    const QSqlDatabase db = m_ctx.dm.Con1();
    QString why;
    if (deleteAsComputer(db, computerNo(), [&] { return ExecSqlQuiet(sql, db, where.args, &why); }, &why))
        return true;
    m_ctx.prompter.message(sql + u"執行失敗"_s, Prompter::Kind::Error);
    return false;
}

bool SignStore::update(int rid, const QList<QPair<QString, QVariant>>& values, const QString& courseId,
                       QString* error) const
{
    return UpdateColumnsByRid(u"PSIO"_s, rid, values, m_ctx.dm.Con1(), error, u" and INDEX_KEY like ? ESCAPE '\\'"_s,
                              {LikePrefix(courseId)});
}

bool SignStore::remove(int rid, const QString& courseId, QString* error) const
{
    QSqlQuery q(m_ctx.dm.Con1());
    if (!deleteAsComputer(
            m_ctx.dm.Con1(), computerNo(),
            [&] {
                return PrepareAndRun(q, u"delete from PSIO where RID = ? and INDEX_KEY like ? ESCAPE '\\'"_s,
                                     {rid, LikePrefix(courseId)}, error);
            },
            error))
        return false;
    if (q.numRowsAffected() < 1) {
        if (error) {
            // On the server the row may be there and held back by the row policy: another
            // kiosk's sign, which only that kiosk deletes.
            const QString door = EngineOf(m_ctx.dm.Con1()) == SqlEngine::Postgres
                                     ? m_ctx.dm
                                           .QueryScalar(u"select DOOR from PSIO where RID = ? and INDEX_KEY like ? ESCAPE '\\'"_s,
                                                        {rid, LikePrefix(courseId)})
                                           .toString()
                                     : QString();
            *error = door.isEmpty() || door == computerNo() ? NoRowText : OtherKioskSignText.arg(door);
        }
        return false;
    }
    return true;
}

bool SignStore::markSigners(const QString& courseId) const
{
    return ExecSqlOn(u"UPDATE PSPN SET STATUS = 'A' WHERE IDNO IN ( SELECT IDNO FROM PSIO WHERE INDEX_KEY like ? ESCAPE '\\' )"_s,
                     m_ctx.dm.Con1(), &m_ctx.prompter, {LikePrefix(courseId)});
}

bool SignStore::columns(QStringList* names, QList<bool>* wholeNumbers, QString* error) const
{
    QSqlQuery q(m_ctx.dm.Con1());
    if (!PrepareAndRun(q, u"select * from PSIO where 1 = 0"_s, {}, error))
        return false;
    const QSqlRecord rec = WrittenNames(q.record(), {}, m_ctx.dm.Con1());
    for (int i = 0; i < rec.count(); ++i) {
        names->append(rec.fieldName(i));
        wholeNumbers->append(isWholeNumber(rec.field(i)));
    }
    return true;
}

bool SignStore::forEachSign(const QString& workshopNumber, const std::function<void(const QSqlRecord&)>& each,
                            QString* error) const
{
    return forEachSign(m_ctx.dm.Con1(), workshopNumber, each, error);
}

bool SignStore::forEachSign(const QSqlDatabase& db, const QString& workshopNumber,
                            const std::function<void(const QSqlRecord&)>& each, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!PrepareAndRun(q, u"select * from PSIO where INDEX_KEY LIKE ? ESCAPE '\\' order by RID"_s, {LikePrefix(workshopNumber)},
                       error))
        return false;
    while (q.next())
        each(q.record());
    return true;
}

bool SignStore::merge(const QList<DownloadedSign>& signs, QString* error) const
{
    const QSqlDatabase db = m_ctx.dm.Con1();
    // Working databases made before the match index existed get it here; without it every line
    // would scan the table.
    if (!ExecSqlQuiet(u"CREATE INDEX IF NOT EXISTS IX_PSIO_Match ON PSIO (IDNO, IODATE, IOTIME, IOTYPE, DOOR)"_s, db,
                      {}, error))
        return false;

    // Lines in match order (the file's order kept among equal ones): each group of lines naming
    // one sign is looked up once, and the look-ups walk the index in its order.
    QStringList keys;
    keys.reserve(signs.size());
    for (const DownloadedSign& s : signs)
        keys.append(matchKey(s));
    QList<qsizetype> order(signs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<LineGroup> groups;
    for (qsizetype b = 0; b < order.size();) {
        qsizetype e = b + 1;
        while (e < order.size() && keys.at(order.at(e)) == keys.at(order.at(b)))
            ++e;
        groups.append({order.at(b), order.at(e - 1)});
        b = e;
    }

    // The changes touch pages all over the table and its indexes: with the usual small cache each
    // page would be read again and written out early, several times over.
    const int cache = PageCacheSetting(db);
    (void)SetPageCacheSetting(db, -MergeCacheKib); // a small cache is only slower
    const auto restoreCache = qScopeGuard([&] { (void)SetPageCacheSetting(db, cache); });

    QSqlQuery tx(db);
    if (!tx.exec(BeginWriteStatement(db))) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    QString reason;
    QList<MergeUpdate> updates;
    QList<LineGroup> inserts;
    ChunkStatement find{QSqlQuery(db)};
    const auto findSql = [](qsizetype rows) {
        return repeated(u"select RID, IDNO, IODATE, IOTIME, IOTYPE, DOOR, INDEX_KEY from PSIO where "_s,
                        u"(IDNO = ? and IODATE = ? and IOTIME = ? and IOTYPE = ? and DOOR = ?)"_s, u" or "_s, rows);
    };
    // The first stored sign by RID of each match of a chunk.
    struct Stored {
        qint64 rid = 0;
        QStringList values; // IDNO, IODATE, IOTIME, IOTYPE, DOOR, INDEX_KEY
    };
    const auto takeFound = [&](qsizetype first, qsizetype rows) {
        QHash<QString, Stored> found;
        while (find.query.next()) {
            Stored st{find.query.value(0).toLongLong(), {}};
            for (int v = 1; v <= 6; ++v)
                st.values.append(find.query.value(v).toString());
            const QStringList& v = st.values;
            const QString key = matchKey({v.at(0), v.at(1), v.at(2), v.at(3), v.at(4)});
            const auto it = found.constFind(key);
            if (it == found.constEnd() || st.rid < it->rid)
                found.insert(key, st);
        }
        find.query.finish();
        for (qsizetype g = first; g < first + rows; ++g) {
            const LineGroup& group = groups.at(g);
            const auto it = found.constFind(keys.at(group.line));
            if (it == found.constEnd()) {
                inserts.append(group);
                continue;
            }
            const DownloadedSign& s = signs.at(group.line);
            MergeUpdate u{it->rid, group.line};
            const QStringList& v = it->values;
            if (v.at(0) == s.idno && v.at(1) == s.ioDate && v.at(2) == s.ioTime && v.at(3) == s.ioType
                && v.at(4) == s.door)
                u.shape = it->values.at(5) == s.indexKey ? MergeUpdate::Shape::KeepMatchAndKey
                                                         : MergeUpdate::Shape::KeepMatch;
            updates.append(u);
        }
    };
    runChunks(
        find, findSql, groups.size(),
        [&](qsizetype g, SqlArgs& args) {
            const DownloadedSign& s = signs.at(groups.at(g).line);
            args << s.idno << s.ioDate << s.ioTime << s.ioType << s.door;
        },
        takeFound, &reason);

    // Changes in RID order (neighbouring rows), one by one.
    std::sort(updates.begin(), updates.end(), [](const MergeUpdate& a, const MergeUpdate& b) { return a.rid < b.rid; });
    QSqlQuery all(db), keepMatch(db), keepKey(db);
    if (reason.isEmpty()
        && !(all.prepare(u"update PSIO set IDNO = ?, IODATE = ?, IOTIME = ?, IOTYPE = ?, INDEX_KEY = ?, IOWay = ?, "
                         "DOOR = ?, NET = ?, Web = ?, RID2 = ?, NTP = ? where RID = ?"_s)
             && keepMatch.prepare(u"update PSIO set INDEX_KEY = ?, IOWay = ?, NET = ?, Web = ?, RID2 = ?, NTP = ? "
                                  "where RID = ?"_s)
             && keepKey.prepare(u"update PSIO set IOWay = ?, NET = ?, Web = ?, RID2 = ?, NTP = ? where RID = ?"_s)))
        reason = all.lastError().text() + keepMatch.lastError().text() + keepKey.lastError().text();
    for (qsizetype i = 0; reason.isEmpty() && i < updates.size(); ++i) {
        const MergeUpdate& u = updates.at(i);
        const DownloadedSign& s = signs.at(u.line);
        bool ok = false;
        switch (u.shape) {
        case MergeUpdate::Shape::All:
            ok = RunPrepared(all, {s.idno, s.ioDate, s.ioTime, s.ioType, s.indexKey, s.ioWay, s.door, s.net, s.web,
                                   s.rid2, s.ntp, u.rid},
                             &reason);
            break;
        case MergeUpdate::Shape::KeepMatch:
            ok = RunPrepared(keepMatch, {s.indexKey, s.ioWay, s.net, s.web, s.rid2, s.ntp, u.rid}, &reason);
            break;
        case MergeUpdate::Shape::KeepMatchAndKey:
            ok = RunPrepared(keepKey, {s.ioWay, s.net, s.web, s.rid2, s.ntp, u.rid}, &reason);
            break;
        }
        if (!ok)
            break;
    }

    // Additions in the file's order, a chunk per statement.
    std::sort(inserts.begin(), inserts.end(),
              [](const LineGroup& a, const LineGroup& b) { return a.position < b.position; });
    ChunkStatement insert{QSqlQuery(db)};
    const auto insertSql = [](qsizetype rows) {
        return repeated(u"insert into PSIO (IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY, IOWay, DOOR, NET, Web, RID2, NTP) "
                        "values "_s,
                        u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, u", "_s, rows);
    };
    if (reason.isEmpty())
        runChunks(
            insert, insertSql, inserts.size(),
            [&](qsizetype i, SqlArgs& args) {
                const DownloadedSign& s = signs.at(inserts.at(i).line);
                args << s.idno << s.ioDate << s.ioTime << s.ioType << s.indexKey << s.ioWay << s.door << s.net
                     << s.web << s.rid2 << s.ntp;
            },
            {}, &reason);

    if (reason.isEmpty() && tx.exec(u"COMMIT"_s))
        return true;
    if (reason.isEmpty())
        reason = tx.lastError().text();
    (void)tx.exec(u"ROLLBACK"_s); // nothing of the file stays
    if (error)
        *error = reason;
    return false;
}

int SignStore::countOfWorkshop(const QSqlDatabase& db, const QString& courseId)
{
    return QueryScalarOn(u"select count(*) from PSIO where INDEX_KEY LIKE ? ESCAPE '\\'"_s, db, {LikePrefix(courseId)})
        .toInt();
}

namespace {

// The signs of a workshop key prefix for the reports; `dateAndOrder` holds the date condition
// (one placeholder) and the order.
StoreResult<QList<SignStore::ReportSign>> reportSigns(const QSqlDatabase& db, const QString& keyPrefix,
                                                      const QString& rocDate, const QString& dateAndOrder)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    if (!PrepareAndRun(q,
                       u"select IDNO, IODATE, IOTIME, IOTYPE, IOWay, INDEX_KEY from PSIO where INDEX_KEY like ? "
                       "ESCAPE '\\' and "_s + dateAndOrder,
                       {LikePrefix(keyPrefix), rocDate}, &error))
        return StoreError{u"簽到資料無法讀取，請確認資料庫連線後再執行一次。"_s, error};
    QList<SignStore::ReportSign> signs;
    while (q.next())
        signs.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toString()});
    return signs;
}

} // namespace

StoreResult<QList<SignStore::ReportSign>> SignStore::signsOfDay(const QSqlDatabase& db, const QString& keyPrefix,
                                                                const QString& rocDate)
{
    return reportSigns(db, keyPrefix, rocDate, u"IODATE = ? order by IDNO, IODATE, IOTIME"_s);
}

StoreResult<QList<SignStore::ReportSign>> SignStore::signsFrom(const QSqlDatabase& db, const QString& keyPrefix,
                                                               const QString& rocDate)
{
    return reportSigns(db, keyPrefix, rocDate, u"IODATE >= ? order by INDEX_KEY, IDNO, IODATE"_s);
}

StoreResult<void> SignStore::add(const QSqlDatabase& db, const NewSign& sign, const QString& ntp)
{
    QString error;
    if (!ExecSqlQuiet(InsertSql, db, {sign.idno, sign.date, sign.time, sign.kind, sign.key, sign.way, sign.door, ntp},
                      &error))
        return StoreError{u"簽到資料無法寫入，請確認資料庫可以寫入後再執行一次。"_s, error};
    return {};
}
