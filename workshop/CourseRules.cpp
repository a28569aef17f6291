#include "workshop/CourseRules.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/TDM.h"
#include "stores/CodeStore.h"
#include "stores/CourseStore.h"
#include "stores/RosterStore.h"
#include "stores/SignStore.h"
#include "workshop/Pickers.h"
#include "workshop/WorkshopRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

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
    // Without a workshop there is nothing to list (an empty condition would list every course).
    if (screenKey.trimmed().isEmpty())
        return {};
    return CourseStore(m_ctx.dm.Con1()).periods(screenKey, sortField);
}

CourseRow CourseRules::loadOne(int rid) const
{
    return CourseStore(m_ctx.dm.Con1()).period(rid);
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
    if (CourseStore(m_ctx.dm.Con1()).countOverlapping(screenKey, row.dateStart, row.rid, row.timeStart, row.timeEnd)
        > 0)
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
    const StoreResult<void> saved = CourseStore(m_ctx.dm.Con1()).savePeriod(row);
    if (!saved && error)
        *error = saved.error().engine;
    return saved.ok();
}

void CourseRules::ADO_CourseAfterPost(const CourseRow& row, const QString& workshopKey) const
{
    const QString id = row.teacherId.trimmed();
    const QString name = row.teacher.trimmed();
    if (id.size() != 10 || name.isEmpty())
        return;
    const RosterStore roster(m_ctx.dm.Con1());
    // The course is stored; a lecturer missing from the roster is said, not hidden.
    if (!roster.hasId(workshopKey, id))
        showFailure(roster.addLecturer(id, name, workshopKey, RosterStore::LecturerFrom::Course));
}

bool CourseRules::confirmDelete(const CourseRow& row) const
{
    return ConfirmDeleteNamed(m_ctx.prompter, u"課程名稱: "_s + row.subject + u" 的資料?"_s);
}

bool CourseRules::remove(int rid) const
{
    return showFailure(CourseStore(m_ctx.dm.Con1()).removePeriod(rid));
}

QString CourseRules::lecturerIdFor(const QString& workshopKey, const QString& name) const
{
    return RosterStore(m_ctx.dm.Con1()).idOfName(workshopKey, name);
}

QStringList CourseRules::distinctValues(const QString& column) const
{
    return CourseStore(m_ctx.dm.Con1()).distinctPeriodValues(column);
}

QList<SubjectCode> CourseRules::subjectCodes() const
{
    QList<SubjectCode> codes;
    const QString type = u"課程科目"_s + m_ctx.settings.read(Keys::CommissionNo).left(1);
    for (const auto& [code, description] : CodeStore(m_ctx.dm.Con1()).codes(type))
        codes.append({code, description});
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
    const CourseStore courses(m_ctx.dm.Con1());
    const auto [start, end] = courses.workshopSpan(workshopKey);
    const QDate first = parseDay(start);
    const QDate last = parseDay(end);
    if (!first.isValid() || !last.isValid())
        return {};
    QList<QDate> days;
    for (const QString& d : courses.periodDays(workshopKey))
        days.append(parseDay(d));
    const QString bet = BuildDateBet(first, last, days).left(255);
    // A workshop whose day string was not rewritten would show the kiosk wrong days: say so.
    if (!showFailure(courses.setDateBet(workshopKey, bet)))
        return {};
    return bet;
}

bool CourseRules::showFailure(const StoreResult<void>& result) const
{
    if (!result)
        m_ctx.prompter.message(result.error().message, Prompter::Kind::Error);
    return result.ok();
}
