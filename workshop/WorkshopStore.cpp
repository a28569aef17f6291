/*
 * Does the workshop screen's work with SQL run straight on Con1: tables Courses, Course, Booking
 * and sys_code. Search and load read rows through readAll and readRecord in the order of Columns.
 * save checks, inserts or updates, then sets the current key, the remembered defaults and the
 * lecturer's Booking row. The remaining methods check courses and signs, start the kiosk, and read
 * the look-up lists. Messages go through the context's prompter.
 */
#include "workshop/WorkshopStore.h"

#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/Identifiers.h"
#include "Fun/LikePrefix.h"
#include "Fun/Serial.h"
#include "Fun/Settings.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "Fun/Clock.h"
#include "stores/SignStore.h"
#include "workshop/WorkshopRules.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// readRecord reads these columns by position (0 to 20), so the order here and there must match.
const QString Columns = u"RID, CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, Place, "
                        "Charge, Teacher, TeacherId, TotHours, CNo2, CNo4, SignType, Signer, CourseContent, Bookin, "
                        "Score"_s;

// Columns the grid may sort by.
const QStringList SortableColumns = {u"CourseId"_s, u"Echelon"_s, u"Course"_s,  u"DateStart"_s,
                                     u"TimeStart"_s, u"Place"_s,  u"Charge"_s,  u"Teacher"_s};

QString text(const QSqlQuery& q, int i)
{
    return q.value(i).toString();
}

WorkshopRecord readRecord(const QSqlQuery& q)
{
    WorkshopRecord r;
    // Every column but RID, Bookin and Score is read as plain text.
    r.rid = q.value(0).toLongLong();
    r.courseId = text(q, 1);
    r.echelon = text(q, 2);
    r.course = text(q, 3);
    r.dateStart = text(q, 4);
    r.dateEnd = text(q, 5);
    r.dateBet = text(q, 6);
    r.timeStart = text(q, 7);
    r.timeEnd = text(q, 8);
    r.place = text(q, 9);
    r.charge = text(q, 10);
    r.teacher = text(q, 11);
    r.teacherId = text(q, 12);
    r.totHours = text(q, 13);
    r.cno2 = text(q, 14);
    r.cno4 = text(q, 15);
    r.signType = text(q, 16);
    r.signer = text(q, 17);
    r.courseContent = text(q, 18);
    // Bookin and Score are read with QVariant::toBool.
    r.bookin = q.value(19).toBool();
    r.score = q.value(20).toBool();
    return r;
}

QList<WorkshopRecord> readAll(const QSqlDatabase& db, const SqlCondition& statement)
{
    QList<WorkshopRecord> out;
    QSqlQuery q(db);
    // When the statement cannot run, the result is an empty list, the same as when no row matches.
    if (!PrepareAndRun(q, statement.sql, statement.args))
        return out;
    while (q.next())
        out.append(readRecord(q));
    return out;
}

// A sort text is a known column, optionally followed by " DESC".
QString safeSort(const QString& sortText)
{
    // The sort text is pasted into the SQL, so only a name from SortableColumns, with an optional
    // " DESC", is ever returned. "course desc" gives "Course DESC", and an unknown column gives
    // "".
    const QString t = sortText.trimmed();
    const bool desc = t.endsWith(u" DESC"_s, Qt::CaseInsensitive);
    // chopped(5) removes " DESC".
    const QString column = desc ? t.chopped(5).trimmed() : t;
    for (const QString& c : SortableColumns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c + (desc ? u" DESC"_s : QString());
    return {};
}

} // namespace

WorkshopStore::WorkshopStore(AppContext& ctx) : m_ctx(ctx) {}

SqlCondition WorkshopStore::searchStatement(const QList<SearchInput>& inputs, const QString& sortText)
{
    // The select over Courses starts the statement, and BuildFormFilter adds the conditions of the
    // search inputs.
    SqlCondition sql = BuildFormFilter(inputs, {u"select "_s + Columns + u" from Courses "_s, {}}, {}, {});
    const QString sort = safeSort(sortText);
    // With no usable sort, the newest DateStart comes first, then the highest Echelon.
    sql += sort.isEmpty() ? u" order by DateStart DESC ,Echelon DESC"_s : u" order by "_s + sort;
    return sql;
}

QList<WorkshopRecord> WorkshopStore::search(const QList<SearchInput>& inputs, const QString& sortText) const
{
    return readAll(m_ctx.dm.Con1(), searchStatement(inputs, sortText));
}

std::optional<WorkshopRecord> WorkshopStore::load(qint64 rid) const
{
    // RID is bound as an argument; a missing row gives nullopt.
    const auto rows = readAll(m_ctx.dm.Con1(), {u"select "_s + Columns + u" from Courses where RID = ?"_s, {rid}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int WorkshopStore::courseIdLength() const
{
    return m_ctx.settings.readInt(Keys::CourseIdLength);
}

QString WorkshopStore::courseIdPrefix() const
{
    return m_ctx.settings.read(Keys::CourseIdFormat);
}

QString WorkshopStore::nextCourseId() const
{
    // NextSerial looks for the next CourseId in Courses with the configured prefix and length.
    return NextSerial(m_ctx.dm.Con1(), u"Courses"_s, courseIdPrefix(), u"CourseId"_s, courseIdLength());
}

WorkshopRecord WorkshopStore::newRecord() const
{
    const Settings& s = m_ctx.settings;
    WorkshopRecord r;
    r.courseId = nextCourseId();
    r.echelon = u"00"_s;
    r.totHours = s.read(Keys::WorkshopTrainingTotal);
    r.signType = s.read(Keys::WorkshopSwipeKind);
    r.timeStart = s.read(Keys::WorkshopTime);
    r.timeEnd = s.read(Keys::WorkshopEndTime);
    r.place = s.read(Keys::WorkshopPlace);
    r.charge = s.read(Keys::WorkshopOrganizer);
    r.signer = s.read(Keys::WorkshopAudience);
    r.bookin = s.readBool(Keys::WorkshopNeedsRegistration);
    return r;
}

bool WorkshopStore::save(WorkshopRecord& rec)
{
    const QSqlDatabase db = m_ctx.dm.Con1();
    // The checks and the write use a copy, so the caller's record changes only after a successful
    // write.
    WorkshopRecord r = rec;
    r.courseId = r.courseId.trimmed();
    // The echelon is made two-digit before the duplicate check, so "1" and "01" are one number.
    r.echelon = WorkshopRules::twoDigitEchelon(r.echelon);
    // A typed number keeps the rule of numbers from the agency: it becomes a folder name and a
    // LIKE prefix.
    const QString problem = WorkshopNumberProblem(r.courseId, courseIdLength());
    // A non-empty text means the number breaks the rule; it is shown and nothing is written.
    if (!problem.isEmpty()) {
        m_ctx.prompter.message(problem, Prompter::Kind::Warning);
        return false;
    }

    // 1. The same number and echelon on another record.
    QSqlQuery dup(db);
    // When this query cannot run, no duplicate is reported and the save goes on.
    if (PrepareAndRun(dup, u"select RID from Courses where CourseId = ? and Echelon = ?"_s, {r.courseId, r.echelon})) {
        while (dup.next()) {
            // A record under edit finds its own RID and passes; any other RID refuses the save.
            if (dup.value(0).toLongLong() != r.rid) {
                m_ctx.prompter.message(u"課程編號重覆"_s, Prompter::Kind::Warning);
                return false;
            }
        }
    }
    // 2.-3. A one-day workshop ends on its first day; short spans keep no period-day string.
    if (r.dateEnd.trimmed().isEmpty())
        r.dateEnd = r.dateStart;
    // A span under two days, or a date that does not parse, clears DateBet.
    if (!WorkshopRules::keepsDateBet(r.dateStart, r.dateEnd))
        r.dateBet.clear();
    // DateBet is kept to at most 255 characters.
    r.dateBet = r.dateBet.left(255);

    // The order follows both the insert's column list and the update's SET list; the update adds
    // RID last for its WHERE.
    const SqlArgs values = {r.courseId, r.echelon,  r.course,   r.dateStart, r.dateEnd, r.dateBet, r.timeStart,
                            r.timeEnd,  r.place,    r.charge,   r.teacher,   r.teacherId, r.totHours, r.cno2,
                            r.cno4,     r.signType, r.signer,   r.courseContent, r.bookin, r.score};
    bool ok = false;
    // RID 0 marks a record not yet stored, so it is inserted.
    if (r.rid == 0) {
        ok = ExecSqlOn(u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, "
                       "TimeEnd, Place, Charge, Teacher, TeacherId, TotHours, CNo2, CNo4, SignType, Signer, "
                       "CourseContent, Bookin, Score) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                       db, &m_ctx.prompter, values);
        // The duplicate check leaves this number and echelon on the new row alone, so the highest
        // matching RID is its RID.
        if (ok)
            r.rid = QueryScalarOn(u"select max(RID) from Courses where CourseId = ? and Echelon = ?"_s, db,
                                  {r.courseId, r.echelon})
                        .toLongLong();
    } else {
        SqlArgs args = values;
        args.append(r.rid);
        ok = ExecSqlOn(u"update Courses set CourseId = ?, Echelon = ?, Course = ?, DateStart = ?, DateEnd = ?, "
                       "DateBet = ?, TimeStart = ?, TimeEnd = ?, Place = ?, Charge = ?, Teacher = ?, TeacherId = ?, "
                       "TotHours = ?, CNo2 = ?, CNo4 = ?, SignType = ?, Signer = ?, CourseContent = ?, Bookin = ?, "
                       "Score = ? where RID = ?"_s,
                       db, &m_ctx.prompter, args);
    }
    if (!ok)
        return false;
    // The caller's record gets the normalised fields and the RID only after the write succeeded.
    rec = r;

    // After the save: the key, the defaults for the next record, the lecturer on the roster.
    const QString key = WorkshopRules::workshopKey(r.courseId, r.echelon);
    // Later screens read the current workshop key from the shared state.
    m_ctx.state.currentWorkshopKey = key;
    Settings& s = m_ctx.settings;
    s.write(Keys::WorkshopTrainingTotal, r.totHours);
    s.write(Keys::WorkshopSwipeKind, r.signType);
    s.write(Keys::WorkshopTime, r.timeStart);
    s.write(Keys::WorkshopEndTime, r.timeEnd);
    s.write(Keys::WorkshopPlace, r.place);
    s.write(Keys::WorkshopOrganizer, r.charge);
    s.write(Keys::WorkshopAudience, r.signer);
    // Registration is stored as "-1" or "0".
    s.write(Keys::WorkshopNeedsRegistration, r.bookin ? u"-1"_s : u"0"_s);

    const QString teacherId = r.teacherId.trimmed();
    const QString teacher = r.teacher.trimmed();
    // The lecturer is added only with a 10-character ID and a name, and only when no Booking row
    // matches the key's LIKE pattern from LikePrefix for this ID.
    if (teacherId.size() == 10 && !teacher.isEmpty()
        && m_ctx.dm.QueryScalar(u"select count(*) from Booking where Index_key LIKE ? ESCAPE '\\' and ID = ?"_s,
                                {LikePrefix(key), teacherId})
                   .toInt()
               == 0)
        // The workshop itself is stored; a lecturer missing from the roster is said, not hidden.
        (void)ExecSqlOn(u"Insert into Booking ( ID, NAME ,Index_key,CR_TYPE,JOBTYPE ) Values ( ?, ?, ?, ?, ? )"_s, db,
                        &m_ctx.prompter, {teacherId, teacher, key, u"課程"_s, u"講師"_s});
    return true;
}

bool WorkshopStore::remove(const WorkshopRecord& rec)
{
    // A record with RID 0 was never stored, so there is nothing to delete.
    if (rec.rid == 0)
        return false;
    if (!ConfirmDeleteNamed(m_ctx.prompter, u"科目名稱："_s + rec.course))
        return false;
    // Only the Courses row is deleted; rows in Course, Booking and the signs are left as they are.
    return ExecSqlOn(u"delete from Courses where RID = ?"_s, m_ctx.dm.Con1(), &m_ctx.prompter, {rec.rid});
}

bool WorkshopStore::isChosen(const WorkshopRecord& rec)
{
    return !rec.courseId.trimmed().isEmpty() && !rec.echelon.trimmed().isEmpty();
}

bool WorkshopStore::requireChosen(const WorkshopRecord& rec)
{
    if (isChosen(rec))
        return true;
    m_ctx.prompter.message(u"尚未選定課程"_s, Prompter::Kind::Warning);
    return false;
}

bool WorkshopStore::numberLocked(const WorkshopRecord& rec) const
{
    const QString courseId = rec.courseId.trimmed();
    if (courseId.isEmpty())
        return false;
    const QString key = WorkshopRules::workshopKey(courseId, rec.echelon);
    // Course rows are matched on the full key, so the echelon counts; signs below are matched by
    // the number alone.
    if (m_ctx.dm.QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {key}).toInt() > 0)
        return true;
    return SignStore(m_ctx).countOfWorkshop(courseId) > 0;
}

bool WorkshopStore::startKiosk(const WorkshopRecord& rec)
{
    if (!requireChosen(rec))
        return false;
    const QString key = WorkshopRules::workshopKey(rec.courseId, rec.echelon);
    // A blank end counts as a one-day workshop on the start date.
    const QString dateEnd = rec.dateEnd.trimmed().isEmpty() ? rec.dateStart : rec.dateEnd;
    // Only multi-day workshops must have courses set on both the first and the last day.
    if (rec.dateStart != dateEnd) {
        const auto coursesOn = [&](const QString& date) {
            // Counts the courses under this key whose DateStart equals the given date.
            return m_ctx.dm.QueryScalar(u"select count(*) from Course where Index_key = ? and DateStart = ?"_s,
                                        {key, date})
                .toInt();
        };
        if (coursesOn(rec.dateStart) == 0) {
            m_ctx.prompter.message(u"起始日期未設定課程"_s, Prompter::Kind::Warning);
            return false;
        }
        if (coursesOn(dateEnd) == 0) {
            m_ctx.prompter.message(u"結束日期未設定課程"_s, Prompter::Kind::Warning);
            return false;
        }
    }
    // Today is formatted like the stored dates so that todayInPeriod can compare them as text.
    const QString today = FormatDateText(u"YYYY/MM/DD"_s, m_ctx.clock.today());
    switch (WorkshopRules::todayInPeriod(today, rec.dateStart, dateEnd, rec.dateBet)) {
    case WorkshopRules::DayAnswer::Accepted:
        m_ctx.state.currentWorkshopKey = key;
        m_ctx.state.kioskStart = true;
        return true;
    case WorkshopRules::DayAnswer::BetweenNotHeld:
        m_ctx.prompter.message(u"請點選期間日期查看"_s, Prompter::Kind::Warning);
        return false;
    case WorkshopRules::DayAnswer::OutsidePeriod:
        // Falls through to the "today is not a set date" message below.
        break;
    }
    m_ctx.prompter.message(u"今天並不屬設定日期"_s, Prompter::Kind::Warning);
    return false;
}

bool WorkshopStore::markPersonsFromSigns(const WorkshopRecord& rec)
{
    const QString courseId = rec.courseId.trimmed();
    // An empty number would match the signs of every workshop.
    if (courseId.isEmpty()) {
        m_ctx.prompter.message(u"尚未選定課程"_s, Prompter::Kind::Warning);
        return false;
    }
    return SignStore(m_ctx).markSigners(courseId);
}

QList<QPair<QString, QString>> WorkshopStore::subjectCodes() const
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q(m_ctx.dm.Con1());
    // The code type is "課程科目" plus the commission letter, bound as a parameter; both values are
    // trimmed.
    if (PrepareAndRun(q, u"select CODE_SEQ, CODE_DESC from sys_code where CODE_TYPE = ? order by CODE_SEQ"_s,
                      {QString(u"課程科目"_s + CommissionLetter(m_ctx.settings.read(Keys::CommissionNo)))}))
        while (q.next())
            out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

QStringList WorkshopStore::distinctTimes(const QString& column) const
{
    // The column name is pasted into the SQL, so anything other than "TimeEnd" falls back to
    // "TimeStart".
    const QString c = column.compare(u"TimeEnd"_s, Qt::CaseInsensitive) == 0 ? u"TimeEnd"_s : u"TimeStart"_s;
    const QString year = QString::number(m_ctx.clock.today().year());
    // DateStart is compared as text with the bare year: "2024/01/05" > "2024" holds, while
    // "2023/12/31" does not, so this year and later remain.
    return m_ctx.dm.QueryColumnList({}, u"select distinct "_s + c + u" from Courses where DateStart > ?"_s, {year});
}

QStringList WorkshopStore::distinctPlaces() const
{
    // Every place in Courses is listed, with no year limit.
    return m_ctx.dm.QueryColumnList({}, u"select distinct Place from Courses"_s);
}

QStringList WorkshopStore::distinctCharges() const
{
    // Every organiser in Courses is listed, with no year limit.
    return m_ctx.dm.QueryColumnList({}, u"select distinct Charge from Courses"_s);
}
