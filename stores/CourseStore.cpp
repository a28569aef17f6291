#include "stores/CourseStore.h"

#include "Fun/LikePrefix.h"
#include "Fun/Serial.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "Fun/TextToInt.h"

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
    return u"select "_s + column + u" from Courses where trim(CourseId) || Echelon = ? "_s;
}
} // namespace

QString CourseStore::signTypeOf(const QString& workshopKey) const
{
    return QueryScalarOn(workshopColumn(u"SignType"_s), m_db, {workshopKey}).toString();
}

bool CourseStore::needsRegistration(const QString& workshopKey) const
{
    return QueryScalarOn(workshopColumn(u"Bookin"_s), m_db, {workshopKey}).toInt() != 0;
}

QString CourseStore::courseIdOf(const QString& workshopKey) const
{
    return QueryScalarOn(workshopColumn(u"trim(CourseId)"_s), m_db, {workshopKey}).toString();
}

int CourseStore::countOn(const QString& workshopKey, const QString& date) const
{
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
    if (!code.isEmpty()) {
        sql += u"and COALESCE(CNo4,'') || COALESCE(TimeStart,'') = ? "_s;
        args.append(code);
    }
    sql += u"order by DateStart, TimeStart"_s;
    const StoreResult<QList<QSqlRecord>> rows = records(m_db, sql, args);
    if (!rows)
        return rows.error();
    QList<DayCourse> out;
    for (const QSqlRecord& r : *rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toString()});
    return out;
}

QStringList CourseStore::courseLines(const QString& keyPrefix, const QString& date) const
{
    QStringList lines;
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
    return records(m_db, u"select * from Course where INDEX_KEY = ? order by DateStart ,TimeStart"_s, {workshopKey});
}

namespace {

// A workshop's key in SQL (echelons are stored with two digits): compared with a bound key.
const QString WorkshopKeySql = u"trim(CourseId) || Echelon"_s;

const QString WorkshopColumns =
    u"RID, CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, Place, "
    "Charge, Teacher, TeacherId, TotHours, CNo2, CNo4, SignType, Signer, CourseContent, Bookin, "
    "Score"_s;

// Columns the workshop grid may sort by.
const QStringList SortableWorkshopColumns = {u"CourseId"_s, u"Echelon"_s, u"Course"_s,  u"DateStart"_s,
                                             u"TimeStart"_s, u"Place"_s,  u"Charge"_s,  u"Teacher"_s};

// Columns the course list may sort by.
const QStringList SortablePeriodColumns = {u"DateStart"_s, u"Subject"_s, u"TimeStart"_s, u"TimeEnd"_s,
                                           u"Hours"_s,     u"teacher"_s, u"CNo4"_s};

StoreError failedStatement(const QString& sql, const QString& engine)
{
    return {sql + u"執行失敗"_s, engine};
}

StoreResult<void> runStatement(const QSqlDatabase& db, const QString& sql, const SqlArgs& args)
{
    QString error;
    if (!ExecSqlQuiet(sql, db, args, &error))
        return failedStatement(sql, error);
    return {};
}

WorkshopRecord workshopFrom(const QSqlQuery& q)
{
    const auto text = [&q](int i) { return q.value(i).toString(); };
    WorkshopRecord r;
    r.rid = q.value(0).toLongLong();
    r.courseId = text(1);
    r.echelon = text(2);
    r.course = text(3);
    r.dateStart = text(4);
    r.dateEnd = text(5);
    r.dateBet = text(6);
    r.timeStart = text(7);
    r.timeEnd = text(8);
    r.place = text(9);
    r.charge = text(10);
    r.teacher = text(11);
    r.teacherId = text(12);
    r.totHours = text(13);
    r.cno2 = text(14);
    r.cno4 = text(15);
    r.signType = text(16);
    r.signer = text(17);
    r.courseContent = text(18);
    r.bookin = q.value(19).toBool();
    r.score = q.value(20).toBool();
    return r;
}

QList<WorkshopRecord> workshopsOf(const QSqlDatabase& db, const SqlCondition& statement)
{
    QList<WorkshopRecord> out;
    QSqlQuery q(db);
    if (!PrepareAndRun(q, statement.sql, statement.args))
        return out;
    while (q.next())
        out.append(workshopFrom(q));
    return out;
}

// A sort text is a known column, optionally followed by " DESC".
QString safeWorkshopSort(const QString& sortText)
{
    const QString t = sortText.trimmed();
    const bool desc = t.endsWith(u" DESC"_s, Qt::CaseInsensitive);
    const QString column = desc ? t.chopped(5).trimmed() : t;
    for (const QString& c : SortableWorkshopColumns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c + (desc ? u" DESC"_s : QString());
    return {};
}

QString periodText(const QSqlQuery& q, const char* column)
{
    // A NULL number reads as 0 on the server: it is shown empty, as on the file.
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

CourseRow periodFrom(const QSqlQuery& q)
{
    CourseRow r;
    r.rid = q.value(u"RID"_s).toInt();
    r.indexKey = periodText(q, "INDEX_KEY");
    r.cno2 = periodText(q, "CNo2");
    r.cno4 = periodText(q, "CNo4");
    r.subject = periodText(q, "Subject");
    r.dateStart = periodText(q, "DateStart");
    r.timeStart = periodText(q, "TimeStart");
    r.timeEnd = periodText(q, "TimeEnd");
    r.hours = periodText(q, "Hours");
    r.teacher = periodText(q, "teacher");
    r.teacherId = periodText(q, "teacherID");
    r.noonRS = periodText(q, "noonRS");
    r.noonRE = periodText(q, "noonRE");
    r.nightRS = periodText(q, "nightRS");
    r.nightRE = periodText(q, "nightRE");
    r.r1 = periodText(q, "R1");
    r.r2 = periodText(q, "R2");
    r.r3 = periodText(q, "R3");
    r.courseContent = periodText(q, "CourseContent");
    return r;
}

} // namespace

QList<WorkshopRecord> CourseStore::workshops(const QList<SearchInput>& inputs, const QString& sortText) const
{
    SqlCondition sql =
        BuildFormFilter(inputs, {u"select "_s + WorkshopColumns + u" from Courses "_s, {}}, {}, {});
    const QString sort = safeWorkshopSort(sortText);
    sql += sort.isEmpty() ? u" order by DateStart DESC ,Echelon DESC"_s : u" order by "_s + sort;
    return workshopsOf(m_db, sql);
}

std::optional<WorkshopRecord> CourseStore::workshop(qint64 rid) const
{
    const auto rows = workshopsOf(m_db, {u"select "_s + WorkshopColumns + u" from Courses where RID = ?"_s, {rid}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<qint64> CourseStore::workshopRids(const QString& courseId, const QString& echelon) const
{
    QList<qint64> out;
    QSqlQuery q(m_db);
    if (PrepareAndRun(q, u"select RID from Courses where CourseId = ? and Echelon = ?"_s, {courseId, echelon}))
        while (q.next())
            out.append(q.value(0).toLongLong());
    return out;
}

StoreResult<void> CourseStore::saveWorkshop(WorkshopRecord& r) const
{
    const SqlArgs values = {r.courseId, r.echelon,  r.course,   r.dateStart, r.dateEnd, r.dateBet, r.timeStart,
                            r.timeEnd,  r.place,    r.charge,   r.teacher,   r.teacherId, r.totHours, r.cno2,
                            r.cno4,     r.signType, r.signer,   r.courseContent, r.bookin, r.score};
    if (r.rid == 0) {
        const StoreResult<void> inserted =
            runStatement(m_db,
                         u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, "
                         "TimeEnd, Place, Charge, Teacher, TeacherId, TotHours, CNo2, CNo4, SignType, Signer, "
                         "CourseContent, Bookin, Score) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                         values);
        if (inserted)
            r.rid = QueryScalarOn(u"select max(RID) from Courses where CourseId = ? and Echelon = ?"_s, m_db,
                                  {r.courseId, r.echelon})
                        .toLongLong();
        return inserted;
    }
    SqlArgs args = values;
    args.append(r.rid);
    return runStatement(m_db,
                        u"update Courses set CourseId = ?, Echelon = ?, Course = ?, DateStart = ?, DateEnd = ?, "
                        "DateBet = ?, TimeStart = ?, TimeEnd = ?, Place = ?, Charge = ?, Teacher = ?, TeacherId = ?, "
                        "TotHours = ?, CNo2 = ?, CNo4 = ?, SignType = ?, Signer = ?, CourseContent = ?, Bookin = ?, "
                        "Score = ? where RID = ?"_s,
                        args);
}

StoreResult<void> CourseStore::removeWorkshop(qint64 rid) const
{
    return runStatement(m_db, u"delete from Courses where RID = ?"_s, {rid});
}

QString CourseStore::nextCourseId(const QString& prefix, int length) const
{
    return NextSerial(m_db, u"Courses"_s, prefix, u"CourseId"_s, length);
}

QStringList CourseStore::distinctWorkshopTimes(const QString& column, const QString& year) const
{
    const QString c = column.compare(u"TimeEnd"_s, Qt::CaseInsensitive) == 0 ? u"TimeEnd"_s : u"TimeStart"_s;
    return QueryColumnListOn({}, u"select distinct "_s + c + u" from Courses where DateStart > ?"_s, m_db, {year});
}

QStringList CourseStore::distinctPlaces() const
{
    return QueryColumnListOn({}, u"select distinct Place from Courses"_s, m_db);
}

QStringList CourseStore::distinctCharges() const
{
    return QueryColumnListOn({}, u"select distinct Charge from Courses"_s, m_db);
}

QPair<QString, QString> CourseStore::workshopSpan(const QString& workshopKey) const
{
    const QString where = u" from Courses where "_s + WorkshopKeySql + u" = ?"_s;
    return {QueryScalarOn(u"select DateStart"_s + where, m_db, {workshopKey}).toString(),
            QueryScalarOn(u"select DateEnd"_s + where, m_db, {workshopKey}).toString()};
}

StoreResult<void> CourseStore::setDateBet(const QString& workshopKey, const QString& dateBet) const
{
    return runStatement(m_db, u"update Courses set DateBet = ? where "_s + WorkshopKeySql + u" = ?"_s,
                        {dateBet, workshopKey});
}

QList<CourseRow> CourseStore::periods(const QString& workshopKey, const QString& sortField) const
{
    // The key is compared whole: a prefix match would also list the courses of a workshop whose
    // key merely begins with this one.
    SqlCondition sql = BuildFormFilter({{u"INDEX_KEY"_s, u"="_s + workshopKey}}, {u"select * from Course "_s, {}},
                                       QString(), QString());
    QString order = u"DateStart ,TimeStart"_s;
    const QString field = sortField.endsWith(u" DESC"_s) ? sortField.chopped(5) : sortField;
    if (SortablePeriodColumns.contains(field))
        order = sortField + u", DateStart, TimeStart"_s;
    sql += u" order by "_s + order;

    QList<CourseRow> rows;
    QSqlQuery q(m_db);
    if (!PrepareAndRun(q, sql.sql, sql.args))
        return rows;
    while (q.next())
        rows.append(periodFrom(q));
    return rows;
}

CourseRow CourseStore::period(int rid) const
{
    QSqlQuery q(m_db);
    if (PrepareAndRun(q, u"select * from Course where RID = ?"_s, {rid}) && q.next())
        return periodFrom(q);
    return {};
}

int CourseStore::countPeriods(const QString& workshopKey) const
{
    return QueryScalarOn(u"select count(*) from Course where INDEX_KEY = ?"_s, m_db, {workshopKey}).toInt();
}

int CourseStore::countOverlapping(const QString& workshopKey, const QString& date, int rid, const QString& start,
                                  const QString& end) const
{
    const QString& s = start;
    const QString& e = end;
    return QueryScalarOn(u"select count(*) from Course where INDEX_KEY = ? and DateStart = ? and RID <> ? and "
                         "(( TimeStart <= ? and TimeEnd >= ? ) or ( TimeStart <= ? and TimeEnd >= ? ) or "
                         "( TimeStart >= ? and TimeEnd <= ? ))"_s,
                         m_db, {workshopKey, date, rid, s, s, e, e, s, e})
        .toInt();
}

StoreResult<void> CourseStore::savePeriod(CourseRow& row) const
{
    const QVariant hours = row.hours.trimmed().isEmpty() ? QVariant() : QVariant(TextToInt(row.hours));
    const SqlArgs values{
        row.indexKey, row.cno2,    row.cno4,    row.subject,   row.dateStart, row.timeStart,
        row.timeEnd,  hours,       row.teacher, row.teacherId, row.noonRS,    row.noonRE,
        row.nightRS,  row.nightRE, row.r1,      row.r2,        row.r3,        row.courseContent};
    QSqlQuery q(m_db);
    QString error;
    if (row.rid == 0) {
        if (!PrepareAndRun(q,
                           u"insert into Course (INDEX_KEY, CNo2, CNo4, Subject, DateStart, TimeStart, TimeEnd, Hours, "
                           "teacher, teacherID, noonRS, noonRE, nightRS, nightRE, R1, R2, R3, CourseContent) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                           values, &error))
            return StoreError{u"課程資料未儲存"_s, error};
        row.rid = InsertedRid(q, m_db).toInt();
        return {};
    }
    SqlArgs args = values;
    args.append(row.rid);
    if (!PrepareAndRun(q,
                       u"update Course set INDEX_KEY = ?, CNo2 = ?, CNo4 = ?, Subject = ?, DateStart = ?, "
                       "TimeStart = ?, TimeEnd = ?, Hours = ?, teacher = ?, teacherID = ?, noonRS = ?, noonRE = ?, "
                       "nightRS = ?, nightRE = ?, R1 = ?, R2 = ?, R3 = ?, CourseContent = ? where RID = ?"_s,
                       args, &error))
        return StoreError{u"課程資料未儲存"_s, error};
    return {};
}

StoreResult<void> CourseStore::removePeriod(int rid) const
{
    return runStatement(m_db, u"delete from Course where RID = ?"_s, {rid});
}

QStringList CourseStore::distinctPeriodValues(const QString& column) const
{
    static const QStringList allowed = {u"Subject"_s, u"TimeStart"_s, u"TimeEnd"_s, u"teacher"_s};
    if (!allowed.contains(column))
        return {};
    QStringList values = QueryColumnListOn(
        QString(), u"select distinct "_s + column + u" from Course where "_s + column + u" <> '' order by 1"_s, m_db);
    values.removeDuplicates();
    return values;
}

QStringList CourseStore::periodDays(const QString& workshopKey) const
{
    return QueryColumnListOn(QString(),
                             u"select DateStart from Course where INDEX_KEY = ? order by DateStart, TimeStart"_s, m_db,
                             {workshopKey});
}

QStringList CourseStore::courseEntries(const QString& keyPrefix) const
{
    return QueryColumnListOn(
        u"codeSubject"_s,
        u"select COALESCE(CNo4,'') || ':' || COALESCE(DateStart,'') || '(' || COALESCE(TimeStart,'') || '-' "
        "|| COALESCE(TimeEnd,'') || '):' || COALESCE(Subject,'') as codeSubject from Course "
        "where INDEX_KEY like ? ESCAPE '\\' order by DateStart, TimeStart"_s,
        m_db, {LikePrefix(keyPrefix)});
}
