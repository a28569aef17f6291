/*
 * Picks the kiosk's workshop and current course from Courses rows read through CourseStore.
 * Records are copied into WorkshopRow values. Dates are compared as "YYYY/MM/DD" text and times as
 * "HH:MM" text, so text order stands for time order. heldOn decides whether a workshop runs on a
 * day, and CheckVDefaultChoice combines it with a time window widened by the before and after
 * margins.
 */
#include "kiosk/WorkshopChoice.h"

#include "Fun/DateText.h"
#include "stores/CourseStore.h"
#include "workshop/WorkshopRules.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDate& d)
{
    return FormatDateText(u"YYYY/MM/DD"_s, d);
}

QList<WorkshopRow> rowsOf(const QList<QSqlRecord>& records)
{
    QList<WorkshopRow> rows;
    for (const QSqlRecord& r : records)
        rows.append(WorkshopRow::fromRecord(r));
    return rows;
}

} // namespace

WorkshopRow WorkshopRow::fromRecord(const QSqlRecord& r)
{
    WorkshopRow w;
    w.courseId = r.value(u"CourseId"_s).toString();
    w.echelon = r.value(u"Echelon"_s).toString();
    w.course = r.value(u"Course"_s).toString();
    // Dates and signer are trimmed so the text comparisons in heldOn match; id and echelon are
    // kept as stored.
    w.dateStart = r.value(u"DateStart"_s).toString().trimmed();
    w.dateEnd = r.value(u"DateEnd"_s).toString().trimmed();
    w.dateBet = r.value(u"DateBet"_s).toString();
    w.timeStart = r.value(u"TimeStart"_s).toString();
    w.timeEnd = r.value(u"TimeEnd"_s).toString();
    w.signType = r.value(u"SignType"_s).toString();
    w.signer = r.value(u"Signer"_s).toString().trimmed();
    w.bookin = r.value(u"Bookin"_s).toBool();
    return w;
}

QString WorkshopRow::key() const
{
    return WorkshopRules::workshopKey(courseId, echelon);
}

QList<WorkshopRow> WorkshopChoice::rowsOn(const QSqlDatabase& db, const QDate& today)
{
    return rowsOf(CourseStore(db).workshopsOver(dateText(today)));
}

std::optional<WorkshopRow> WorkshopChoice::rowByKey(const QSqlDatabase& db, const QString& key)
{
    // Every row with the key's course id is loaded, and the one whose own key equals the trimmed
    // key is returned; nothing when none matches.
    const QString id = WorkshopRules::courseIdOfKey(key);
    for (const WorkshopRow& row : rowsOf(CourseStore(db).workshopsNumbered(id)))
        if (row.key() == key.trimmed())
            return row;
    return std::nullopt;
}

bool WorkshopChoice::heldOn(const WorkshopRow& row, const QDate& today)
{
    const QString t = dateText(today);
    // The first and last day count even when the period-day string does not mark them.
    if (t == row.dateStart || t == row.dateEnd)
        return true;
    const QDate start = ParseDateText(row.dateStart, u"YYYY/MM/DD"_s);
    if (!start.isValid())
        return false;
    // One-based day of the period: today two days after the start gives 3, so the third character
    // must be '1'; days before the start or past the string's end give false.
    const qint64 dayIndex = start.daysTo(today) + 1;
    return dayIndex >= 1 && dayIndex <= row.dateBet.size() && row.dateBet.at(dayIndex - 1) == u'1';
}

std::optional<WorkshopRow> WorkshopChoice::CheckVDefaultChoice(const QSqlDatabase& db, const QDate& today,
                                                               const QString& now, const QString& before,
                                                               const QString& after, bool autoSync)
{
    const QList<WorkshopRow> rows = rowsOn(db, today);
    const auto window = [&](const WorkshopRow& row) {
        // Only the "HH:MM" part is used; when either time is empty the window is left unwidened.
        const QString s = row.timeStart.trimmed().left(5);
        const QString e = row.timeEnd.trimmed().left(5);
        if (s.isEmpty() || e.isEmpty())
            return std::pair{s, e};
        return std::pair{TimeArithmetic(s, u"-"_s, before), TimeArithmetic(e, u"+"_s, after)};
    };
    const bool noLead = before == u"00:00"_s;
    // A single workshop uses strict bounds and is taken at any time when auto-sync is off.
    if (rows.size() == 1) {
        const WorkshopRow& row = rows.first();
        if (!heldOn(row, today))
            return std::nullopt;
        const auto [s, e] = window(row);
        if ((s < now && now < e) || noLead || !autoSync)
            return row;
        return std::nullopt;
    }
    // Several workshops use inclusive bounds, ignore auto-sync, and the first in table order that
    // qualifies wins.
    for (const WorkshopRow& row : rows) {
        if (!heldOn(row, today))
            continue;
        const auto [s, e] = window(row);
        if ((s <= now && now <= e) || noLead)
            return row;
    }
    return std::nullopt;
}

QStringList WorkshopChoice::courseLines(const QSqlDatabase& db, const QString& workshopKey, const QDate& today)
{
    return CourseStore(db).courseLines(workshopKey, dateText(today));
}

QString WorkshopChoice::preselectCourse(const QSqlDatabase& db, const QString& workshopKey, const QDate& today,
                                        const QString& now, const QString& limit)
{
    // now plus and minus the limit bound the courses runningAt returns.
    const QString t1 = TimeArithmetic(now, u"+"_s, limit);
    const QString t2 = TimeArithmetic(now, u"-"_s, limit);
    // A course running or about to start wins over one that has just ended: arriving trainees
    // must not be signed out of the earlier one.
    QString ended;
    for (const CourseLine& c : CourseStore(db).runningAt(workshopKey, dateText(today), t1, t2)) {
        const QString& line = c.line;
        // Text comparison of "HH:MM": end "10:30" with now "10:15" is still running and returned
        // at once; otherwise the first ended line is kept as the fallback.
        if (c.timeEnd.trimmed().left(5) >= now)
            return line;
        if (ended.isEmpty())
            ended = line;
    }
    return ended;
}
