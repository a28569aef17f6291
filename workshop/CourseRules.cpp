#include "workshop/CourseRules.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/LikePrefix.h"
#include "Fun/Search.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/TextToInt.h"
#include "app/AppContext.h"
#include "app/TDM.h"
#include "stores/SignStore.h"
#include "workshop/Pickers.h"
#include "workshop/WorkshopRules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

const QStringList kListFields = {u"DateStart"_s, u"Subject"_s, u"TimeStart"_s, u"TimeEnd"_s,
                                 u"Hours"_s,     u"teacher"_s, u"CNo4"_s};

QString text(const QSqlQuery& q, const char* column)
{
    // A NULL number reads as 0 on the server: it is shown empty, as on the file.
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

CourseRow rowFrom(const QSqlQuery& q)
{
    CourseRow r;
    r.rid = q.value(u"RID"_s).toInt();
    r.indexKey = text(q, "INDEX_KEY");
    r.cno2 = text(q, "CNo2");
    r.cno4 = text(q, "CNo4");
    r.subject = text(q, "Subject");
    r.dateStart = text(q, "DateStart");
    r.timeStart = text(q, "TimeStart");
    r.timeEnd = text(q, "TimeEnd");
    r.hours = text(q, "Hours");
    r.teacher = text(q, "teacher");
    r.teacherId = text(q, "teacherID");
    r.noonRS = text(q, "noonRS");
    r.noonRE = text(q, "noonRE");
    r.nightRS = text(q, "nightRS");
    r.nightRE = text(q, "nightRE");
    r.r1 = text(q, "R1");
    r.r2 = text(q, "R2");
    r.r3 = text(q, "R3");
    r.courseContent = text(q, "CourseContent");
    return r;
}

// The minutes of an "HH:MM" difference.
QString minutesPart(const QString& hhmm)
{
    return hhmm.mid(3, 2);
}

QDate parseDay(const QString& text)
{
    return ParseDateText(text.trimmed(), u"YYYY/MM/DD"_s);
}

} // namespace

QList<CourseRow> CourseRules::load(const QString& screenKey, const QString& sortField) const
{
    QList<CourseRow> rows;
    // Without a workshop there is nothing to list (an empty condition would list every course).
    if (screenKey.trimmed().isEmpty())
        return rows;
    // The key is compared whole: a prefix match would also list the courses of a workshop whose
    // key merely begins with this one.
    SqlCondition sql = BuildFormFilter({{u"INDEX_KEY"_s, u"="_s + screenKey}},
                                       {u"select * from Course "_s, {}}, QString(), QString());
    QString order = u"DateStart ,TimeStart"_s;
    const QString field = sortField.endsWith(u" DESC"_s) ? sortField.chopped(5) : sortField;
    if (kListFields.contains(field))
        order = sortField + u", DateStart, TimeStart"_s;
    sql += u" order by "_s + order;

    QSqlQuery q(m_ctx.dm.Con1());
    if (!PrepareAndRun(q, sql.sql, sql.args))
        return rows;
    while (q.next())
        rows.append(rowFrom(q));
    return rows;
}

CourseRow CourseRules::loadOne(int rid) const
{
    QSqlQuery q(m_ctx.dm.Con1());
    if (PrepareAndRun(q, u"select * from Course where RID = ?"_s, {rid}) && q.next())
        return rowFrom(q);
    return {};
}

QString CourseRules::checkBeforePost(const CourseRow& row, const QString& screenKey,
                                     const RememberedCourse& remembered) const
{
    // 1. Times: start and end exactly "HH:MM" long, breaks and roll calls blank or as long.
    bool timesOk = row.timeStart.size() == 5 && row.timeEnd.size() == 5;
    for (const QString* t : {&row.noonRS, &row.noonRE, &row.nightRS, &row.nightRE, &row.r1, &row.r2, &row.r3})
        timesOk = timesOk && isTimeFieldTextValid(*t);
    if (!timesOk)
        return u"時間格式錯誤"_s;

    // 2. The date must read back as written.
    const QString normalised =
        FormatDateText(u"YYYY/MM/DD"_s, ParseDateTextOrToday(row.dateStart, u"YYYY/MM/DD"_s, &m_ctx.clock));
    if (row.dateStart != normalised)
        return u"請輸入正確日期"_s;

    // 3. The subject code.
    if (row.cno4.trimmed().isEmpty())
        return u"請輸入編號"_s;

    // 4. No other period of the day may overlap, or even touch, this one.
    const QString& s = row.timeStart;
    const QString& e = row.timeEnd;
    const int overlapping =
        m_ctx.dm
            .QueryScalar(
                u"select count(*) from Course where INDEX_KEY = ? and DateStart = ? and RID <> ? and "
                "(( TimeStart <= ? and TimeEnd >= ? ) or ( TimeStart <= ? and TimeEnd >= ? ) or "
                "( TimeStart >= ? and TimeEnd <= ? ))"_s,
                {screenKey, row.dateStart, row.rid, s, s, e, e, s, e})
            .toInt();
    if (overlapping > 0)
        return u"課程起訖時間請勿重疊 "_s;

    // 5. Signs are stored under the date, start time and code: once there are any, those stay.
    const bool keyChanged = row.timeStart != remembered.timeStart || row.dateStart != remembered.dateStart ||
                            row.cno4 != remembered.cno4;
    const bool hadKey =
        !(remembered.dateStart.isEmpty() && remembered.timeStart.isEmpty() && remembered.cno4.isEmpty());
    if (keyChanged && hadKey) {
        const QString signKey = WorkshopRules::courseIdOfKey(screenKey) + remembered.cno4 + remembered.timeStart;
        const QString rocDate = FormatDateText(
            u"YYYMMDD"_s, ParseDateTextOrToday(remembered.dateStart, u"YYYY/MM/DD"_s, &m_ctx.clock));
        const int signs = SignStore(m_ctx).countUnderKeyOn(signKey, rocDate);
        if (signs > 0)
            return u"已經開始刷卡,不允許變更日期、起始時間 或 編號 "_s;
    }

    // 6. The kiosk finds the start time of a course line by its "(".
    if (row.subject.contains(u'('))
        return u"系統限制課程名稱不得使用 ( 括號  "_s;

    // 7. The morning part (start to noon break) and the evening part (evening break end to end)
    // are whole hours.
    bool whole = true;
    if (!row.noonRS.trimmed().isEmpty())
        whole = minutesPart(TimeArithmetic(row.timeStart, u"-"_s, row.noonRS, &m_ctx.prompter)) == u"00"_s;
    if (whole && !row.nightRE.trimmed().isEmpty())
        whole = minutesPart(TimeArithmetic(row.timeEnd, u"-"_s, row.nightRE, &m_ctx.prompter)) == u"00"_s;
    if (!whole)
        return u"每個時段請整點!!"_s;
    return {};
}

bool CourseRules::ADO_CourseBeforePost(CourseRow& row, const QString& screenKey,
                                       const RememberedCourse& remembered) const
{
    const QString refusal = checkBeforePost(row, screenKey, remembered);
    if (!refusal.isEmpty()) {
        m_ctx.prompter.message(refusal, Prompter::Kind::Warning);
        return false;
    }
    row.indexKey = screenKey;
    return true;
}

bool CourseRules::store(CourseRow& row, QString* error) const
{
    const QVariant hours = row.hours.trimmed().isEmpty() ? QVariant() : QVariant(TextToInt(row.hours));
    const SqlArgs values{
        row.indexKey, row.cno2,    row.cno4,    row.subject,   row.dateStart, row.timeStart,
        row.timeEnd,  hours,       row.teacher, row.teacherId, row.noonRS,    row.noonRE,
        row.nightRS,  row.nightRE, row.r1,      row.r2,        row.r3,        row.courseContent};
    QSqlQuery q(m_ctx.dm.Con1());
    if (row.rid == 0) {
        if (!PrepareAndRun(
                q,
                u"insert into Course (INDEX_KEY, CNo2, CNo4, Subject, DateStart, TimeStart, TimeEnd, Hours, "
                "teacher, teacherID, noonRS, noonRE, nightRS, nightRE, R1, R2, R3, CourseContent) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                values, error))
            return false;
        row.rid = InsertedRid(q, m_ctx.dm.Con1()).toInt();
        return true;
    }
    SqlArgs args = values;
    args.append(row.rid);
    return PrepareAndRun(
        q,
        u"update Course set INDEX_KEY = ?, CNo2 = ?, CNo4 = ?, Subject = ?, DateStart = ?, "
        "TimeStart = ?, TimeEnd = ?, Hours = ?, teacher = ?, teacherID = ?, noonRS = ?, noonRE = ?, "
        "nightRS = ?, nightRE = ?, R1 = ?, R2 = ?, R3 = ?, CourseContent = ? where RID = ?"_s,
        args, error);
}

void CourseRules::ADO_CourseAfterPost(const CourseRow& row, const QString& workshopKey) const
{
    const QString id = row.teacherId.trimmed();
    const QString name = row.teacher.trimmed();
    if (id.size() != 10 || name.isEmpty())
        return;
    const int known = m_ctx.dm
                          .QueryScalar(u"select count(*) from Booking where INDEX_KEY like ? ESCAPE '\\' and ID = ?"_s,
                                       {LikePrefix(workshopKey), id})
                          .toInt();
    // The course is stored; a lecturer missing from the roster is said, not hidden.
    if (known == 0)
        (void)ExecSqlOn(u"insert into Booking (ID, NAME, INDEX_KEY, CR_TYPE, JOBTYPE) values (?, ?, ?, '課程', '講師')"_s,
                        m_ctx.dm.Con1(), &m_ctx.prompter, {id, name, workshopKey});
}

bool CourseRules::confirmDelete(const CourseRow& row) const
{
    return ConfirmDeleteNamed(m_ctx.prompter, u"課程名稱: "_s + row.subject + u" 的資料?"_s);
}

bool CourseRules::remove(int rid) const
{
    return ExecSqlOn(u"delete from Course where RID = ?"_s, m_ctx.dm.Con1(), &m_ctx.prompter, {rid});
}

QString CourseRules::lecturerIdFor(const QString& workshopKey, const QString& name) const
{
    return m_ctx.dm
        .QueryScalar(u"select ID from Booking where INDEX_KEY like ? ESCAPE '\\' and NAME = ?"_s,
                     {LikePrefix(workshopKey), name})
        .toString();
}

QStringList CourseRules::distinctValues(const QString& column) const
{
    static const QStringList allowed = {u"Subject"_s, u"TimeStart"_s, u"TimeEnd"_s, u"teacher"_s};
    if (!allowed.contains(column))
        return {};
    QStringList values =
        m_ctx.dm.QueryColumnList(QString(), u"select distinct "_s + column + u" from Course where "_s +
                                                column + u" <> '' order by 1"_s);
    values.removeDuplicates();
    return values;
}

QList<SubjectCode> CourseRules::subjectCodes() const
{
    QList<SubjectCode> codes;
    const QString type = u"課程科目"_s + m_ctx.settings.read(Keys::CommissionNo).left(1);
    QSqlQuery q(m_ctx.dm.Con1());
    if (!PrepareAndRun(q, u"select CODE_SEQ, CODE_DESC from sys_code where CODE_TYPE = ? order by CODE_SEQ"_s,
                       {type}))
        return codes;
    while (q.next())
        codes.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return codes;
}

bool CourseRules::isTimeFieldTextValid(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t.size() == 5;
}

QString CourseRules::BuildDateBet(const QDate& first, const QDate& last, const QList<QDate>& courseDays)
{
    const qint64 span = first.daysTo(last);
    QString bet(qMax<qint64>(span, 0), u'0');
    QList<QDate> days = courseDays;
    std::sort(days.begin(), days.end());
    for (const QDate& day : days) {
        const qint64 position = first.daysTo(day) + 1;
        // The last day lies just past the text and extends it; days outside the workshop are left out.
        if (!day.isValid() || position < 1 || position > span + 1)
            continue;
        if (position == bet.size() + 1)
            bet += u'1';
        else if (position <= bet.size())
            bet[position - 1] = u'1';
    }
    return bet;
}

QString CourseRules::rewriteDateBet(const QString& workshopKey) const
{
    const SqlArgs key{workshopKey};
    const QString where = u" from Courses where "_s + WorkshopRules::KeySql + u" = ?"_s;
    const QDate first = parseDay(m_ctx.dm.QueryScalar(u"select DateStart"_s + where, key).toString());
    const QDate last = parseDay(m_ctx.dm.QueryScalar(u"select DateEnd"_s + where, key).toString());
    if (!first.isValid() || !last.isValid())
        return {};
    QList<QDate> days;
    for (const QString& d : m_ctx.dm.QueryColumnList(
             QString(), u"select DateStart from Course where INDEX_KEY = ? order by DateStart, TimeStart"_s,
             key))
        days.append(parseDay(d));
    const QString bet = BuildDateBet(first, last, days).left(255);
    // A workshop whose day string was not rewritten would show the kiosk wrong days: say so.
    if (!ExecSqlOn(u"update Courses set DateBet = ? where "_s + WorkshopRules::KeySql + u" = ?"_s, m_ctx.dm.Con1(),
                   &m_ctx.prompter, {bet, workshopKey}))
        return {};
    return bet;
}
