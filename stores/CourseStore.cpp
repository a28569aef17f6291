/*
 * Reads workshops (table Courses) and their class periods (table Course). A workshop's key is its
 * trimmed CourseId followed by its Echelon. Periods are matched either by that exact key or by a
 * key prefix together with a date. Most reads go through records, which keeps statements prepared
 * and reports failure as a StoreError. Several callers turn a failure into an empty list with
 * valueOr, which looks the same as finding no rows.
 */
#include "stores/CourseStore.h"

#include "Fun/LikePrefix.h"
#include "Fun/Statements.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Kept prepared: the kiosk reads these at every activation.
StoreResult<QList<QSqlRecord>> records(const QSqlDatabase& db, const QString& sql, const SqlArgs& args)
{
    KeptStatement st(db, sql);
    QSqlQuery& q = st.query();
    QString error;
    // On failure, returns the fixed message together with the driver's error text; rows are copied
    // as records before the statement goes out of scope.
    if (!st.run(args, &error))
        return StoreError{u"課程資料讀取失敗"_s, error};
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    return rows;
}

} // namespace

QList<QSqlRecord> CourseStore::workshopsOver(const QString& date) const
{
    // A workshop matches when the date falls within DateStart–DateEnd, both ends included.
    return records(m_db, u"select * from Courses where ( DateStart <= ? and DateEnd >= ? ) order by RID"_s, {date, date})
        .valueOr({});
}

QList<QSqlRecord> CourseStore::workshopsNumbered(const QString& courseId) const
{
    return records(m_db, u"select * from Courses where trim(CourseId) = ? order by RID"_s, {courseId}).valueOr({});
}

namespace {
// A workshop's key as the statements compute it.
QString workshopColumn(const QString& column)
{
    // The key joins trimmed CourseId and Echelon: CourseId "A12 " with Echelon "3" gives "A123".
    return u"select "_s + column + u" from Courses where trim(CourseId) || Echelon = ? "_s;
}
} // namespace

QString CourseStore::signTypeOf(const QString& workshopKey) const
{
    return QueryScalarOn(workshopColumn(u"SignType"_s), m_db, {workshopKey}).toString();
}

bool CourseStore::needsRegistration(const QString& workshopKey) const
{
    // NULL or no matching row converts to 0, so such a workshop is treated as not needing
    // registration.
    return QueryScalarOn(workshopColumn(u"Bookin"_s), m_db, {workshopKey}).toInt() != 0;
}

QString CourseStore::courseIdOf(const QString& workshopKey) const
{
    return QueryScalarOn(workshopColumn(u"trim(CourseId)"_s), m_db, {workshopKey}).toString();
}

int CourseStore::countOn(const QString& workshopKey, const QString& date) const
{
    // Matches the exact workshop key, unlike the prefix searches below.
    return QueryScalarOn(u"select count(*) from Course where INDEX_KEY = ? and DateStart = ? "_s, m_db,
                         {workshopKey, date})
        .toInt();
}

StoreResult<QList<DayCourse>> CourseStore::dayCourses(const QString& workshopKey, const QString& date,
                                                      const QString& code) const
{
    QString sql = u"select CNo4, Subject, TimeStart, TimeEnd, noonRS, noonRE, nightRS, nightRE from Course "
                  "where INDEX_KEY = ? and DateStart = ? "_s;
    SqlArgs args{workshopKey, date};
    // The code is CNo4 followed by TimeStart, with NULLs taken as empty: CNo4 "07" and TimeStart
    // "0900" give "070900". An empty code returns every period of the day.
    if (!code.isEmpty()) {
        sql += u"and COALESCE(CNo4,'') || COALESCE(TimeStart,'') = ? "_s;
        args.append(code);
    }
    sql += u"order by DateStart, TimeStart"_s;
    const StoreResult<QList<QSqlRecord>> rows = records(m_db, sql, args);
    if (!rows)
        return rows.error();
    QList<DayCourse> out;
    // Values are taken by position, in the order of the select list.
    for (const QSqlRecord& r : *rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toString()});
    return out;
}

QStringList CourseStore::courseLines(const QString& keyPrefix, const QString& date) const
{
    QStringList lines;
    // Each line reads "CNo4:Subject(TimeStart)". keyPrefix is matched as a LIKE prefix built by
    // LikePrefix, with backslash as the escape character.
    for (const QSqlRecord& r : records(m_db,
                                       u"select COALESCE(CNo4,'') || ':' || COALESCE(Subject,'') || '(' || "
                                       "COALESCE(TimeStart,'') || ')' from Course "
                                       "where INDEX_KEY like ? ESCAPE '\\' and DateStart = ? order by TimeStart"_s,
                                       {LikePrefix(keyPrefix), date})
                                   .valueOr({}))
        lines.append(r.value(0).toString());
    return lines;
}

QList<CourseLine> CourseStore::runningAt(const QString& keyPrefix, const QString& date, const QString& t1,
                                         const QString& t2) const
{
    QSqlQuery q(m_db);
    QList<CourseLine> out;
    // A period counts when t1 or t2 lies within its TimeStart–TimeEnd, both ends included. A
    // period of 09:00–10:00 matches t1 08:30, t2 09:15 through t2. A period lying strictly between
    // t1 and t2 matches neither test.
    if (!PrepareAndRun(q,
                       u"select COALESCE(CNo4,'') || ':' || COALESCE(Subject,'') || '(' || COALESCE(TimeStart,'') || ')', "
                       "COALESCE(TimeEnd,'') from Course where INDEX_KEY like ? ESCAPE '\\' and DateStart = ? "
                       "and ( ( TimeStart <= ? and ? <= TimeEnd ) or ( TimeStart <= ? and ? <= TimeEnd ) ) "
                       "order by TimeStart"_s,
                       {LikePrefix(keyPrefix), date, t1, t1, t2, t2}))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

StoreResult<QList<QSqlRecord>> CourseStore::periodsOf(const QString& workshopKey) const
{
    // Returned with its error so the caller can tell a failed read from a workshop without
    // periods.
    return records(m_db, u"select * from Course where INDEX_KEY = ? order by DateStart ,TimeStart"_s, {workshopKey});
}
