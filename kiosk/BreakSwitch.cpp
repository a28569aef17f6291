/*
 * Walks a workshop's courses for one day in order to find the break that contains the current
 * time. When that break is short enough, it records the course that ended and the one that
 * follows. release resets and then fills the shared fields: checked, the two codes and lines,
 * nextStart, and the kind pair prevIn/prevOut. decide reads those fields to choose which sign a
 * swipe makes, and nextCourseBegun uses checked and nextStart, so release must run before either
 * one.
 */
#include "kiosk/BreakSwitch.h"

#include "Fun/DateText.h"
#include "Fun/Prompter.h"
#include "stores/CourseStore.h"
#include "stores/SignStore.h"

using namespace Qt::StringLiterals;

void BreakSwitch::release(const QSqlDatabase& db, Prompter& prompter, const QString& workshopKey,
                          const QDate& today, const QString& now, int limit)
{
    // Cleared first so the switch stays off when the count, the lookup or the break search fails.
    checked = false;
    const QString date = FormatDateText(u"YYYY/MM/DD"_s, today);
    const CourseStore store(db);
    if (store.countOn(workshopKey, date) < 1)
        return;
    const StoreResult<QList<DayCourse>> courses = store.dayCourses(workshopKey, date);
    if (!courses)
        return;

    bool havePrev = false;
    QString prevStart;
    QString prevEnd;
    QString prevCodeSeen;
    QString prevLineSeen;
    QString intervals;
    for (const DayCourse& course : *courses) {
        const QString cno4 = course.cno4.trimmed();
        const QString subject = course.subject.trimmed();
        const QString start = course.timeStart.trimmed();
        const QString end = course.timeEnd.trimmed();
        // Times compare as "HH:MM" text, which orders correctly when zero-padded. From the second
        // course on, now must lie between the previous end and this start, both ends included: a
        // course ending 12:00, the next starting 12:10 and now 12:05 match.
        if (havePrev && prevEnd <= now && now <= start) {
            const int gap = MinutesBetween(prevEnd, start);
            // A break that is too long only shows the limit message and leaves the switch off, and
            // the loop goes on to later courses.
            if (gap > limit) {
                prompter.message(u"課間休息限制 "_s + QString::number(limit) + u" 分鐘內,才會有此功能 "_s,
                                 Prompter::Kind::Information);
            } else {
                checked = true;
                prevCode = prevCodeSeen;
                prevLine = prevLineSeen;
                nextCode = cno4 + start;
                nextLine = cno4 + u':' + subject + u'(' + start + u')';
                nextStart = start;
                prevIn = u"0"_s;
                prevOut = u"1"_s;
                // A previous course spanning 13:00 uses kinds 2/3 and one spanning 18:30 uses 4/5.
                // Both tests run, so a course from 12:00 to 19:00 ends with 4/5.
                if (prevStart < u"13:00"_s && prevEnd > u"13:00"_s) {
                    prevIn = u"2"_s;
                    prevOut = u"3"_s;
                }
                if (prevStart < u"18:30"_s && prevEnd > u"18:30"_s) {
                    prevIn = u"4"_s;
                    prevOut = u"5"_s;
                }
            }
        }
        // Gathers every short enough break as a hint, but only while no break has turned the
        // switch on.
        if (!checked && havePrev && MinutesBetween(prevEnd, start) <= limit)
            intervals += u'(' + prevEnd + u'～' + start + u')';
        havePrev = true;
        prevStart = start;
        prevEnd = end;
        // Same course-number-plus-start form as nextCode, so decide builds both sign keys alike.
        prevCodeSeen = cno4 + start;
        prevLineSeen = cno4 + u':' + subject + u'(' + start + u')';
    }
    if (!checked && !intervals.isEmpty())
        prompter.message(u"時間區間"_s + intervals + u" 才會有自動 功能"_s, Prompter::Kind::Information);
}

BreakSwitch::Decision BreakSwitch::decide(const SignStore& signs, Prompter& prompter, const QString& courseId,
                                          const QString& saveId, const QString& rocToday) const
{
    // a and b are the previous course's arrival and leave under the kinds release chose, and c is
    // the next course's sign-in. A six-character time counts as a sign that exists.
    const QString a = signs.timeOf(courseId + prevCode, saveId, prevIn, rocToday);
    const QString b = signs.timeOf(courseId + prevCode, saveId, prevOut, rocToday);
    const QString c = signs.timeOf(courseId + nextCode, saveId, u"0"_s, rocToday);

    Decision d;
    // Arrival there and leave missing: the swipe signs out of the previous course.
    if (a.size() == 6 && b.size() != 6) {
        d.courseSignKey = courseId + prevCode;
        d.rowKind = prevOut;
        return d;
    }
    if (c.size() != 6) {
        d.courseSignKey = courseId + nextCode;
        d.rowKind = u"0"_s;
        return d;
    }
    // Turns "HHMMSS" into "HH:MM:SS", for example "093015" into "09:30:15".
    const auto hms = [](const QString& t) -> QString { return t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2); };
    QString text;
    if (b.size() == 6)
        text += u" (上一堂課"_s + hms(b) + u"已簽退)  "_s;
    text += u" (下一堂課"_s + hms(c) + u"已簽到)  "_s;
    prompter.message(text, Prompter::Kind::Information);
    // Reached when the next sign-in exists and the previous course needs no leave. The leave time
    // is shown only if there is one.
    d.refused = true;
    return d;
}
