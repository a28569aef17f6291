/*
 * Holds the workshop rules that need neither the database nor a window. Every date rule goes
 * through parseDate and daySpan, so a date not written exactly as "YYYY/MM/DD" makes these rules
 * give false, nothing or an empty list. DateBet and SignType are strings of '0' and '1', one
 * character per day or per sign kind, and are converted to and from tick lists for the editors.
 * todayInPeriod combines the dates with DateBet for the kiosk start.
 */
#include "workshop/WorkshopRules.h"

#include "Fun/DateText.h"
#include "Fun/TextToInt.h"

using namespace Qt::StringLiterals;

namespace {
const QString DateFormat = u"YYYY/MM/DD"_s;
constexpr int SignKindCount = 6;
} // namespace

QString WorkshopRules::workshopKey(const QString& courseId, const QString& echelon)
{
    // "A12" with echelon "1" gives "A1201".
    return courseId.trimmed() + twoDigitEchelon(echelon);
}


QString WorkshopRules::courseIdOfKey(const QString& workshopKey)
{
    const QString key = workshopKey.trimmed();
    // qMin keeps the chop within the text: "A1201" gives "A12", and a key of one character gives
    // "".
    return key.chopped(qMin<qsizetype>(2, key.size()));
}

QString WorkshopRules::twoDigitEchelon(const QString& echelon)
{
    bool ok = false;
    const int n = echelon.trimmed().toInt(&ok);
    // A text that is not a number counts as 0, so it becomes "00".
    return PadNumber(ok ? n : 0, 2);
}

QDate WorkshopRules::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    // Anything that is not ten characters long is refused before parsing.
    if (t.size() != 10)
        return {};
    const QDate d = ParseDateText(t, DateFormat);
    // Only texts written exactly as "YYYY/MM/DD" count.
    return d.isValid() && FormatDateText(DateFormat, d) == t ? d : QDate();
}

std::optional<qint64> WorkshopRules::daySpan(const QString& dateStart, const QString& dateEnd)
{
    const QDate s = parseDate(dateStart);
    const QDate e = parseDate(dateEnd);
    if (!s.isValid() || !e.isValid())
        return std::nullopt;
    // The span is negative when the end comes before the start.
    return s.daysTo(e);
}

bool WorkshopRules::periodButtonVisible(const QString& dateStart, const QString& dateEnd)
{
    const auto span = daySpan(dateStart, dateEnd);
    // Both bounds are inclusive: 2024/05/01 to 2024/05/03 is a span of 2, so the button shows.
    return span && *span >= 2 && *span <= 251;
}

bool WorkshopRules::exceedsDayLimit(const QString& dateStart, const QString& dateEnd)
{
    const auto span = daySpan(dateStart, dateEnd);
    return span && *span > 250;
}

bool WorkshopRules::keepsDateBet(const QString& dateStart, const QString& dateEnd)
{
    const auto span = daySpan(dateStart, dateEnd);
    // A span above 1 means at least three calendar days.
    return span && *span > 1;
}

int WorkshopRules::weekdayNumber(const QDate& date)
{
    // Monday (1) becomes 2 and Sunday (7) becomes 1.
    return date.dayOfWeek() % 7 + 1;
}

QList<QDate> WorkshopRules::periodDays(const QString& dateStart, const QString& dateEnd)
{
    QList<QDate> days;
    const QDate s = parseDate(dateStart);
    const QDate e = parseDate(dateEnd);
    if (!s.isValid() || !e.isValid())
        return days;
    // A reversed range runs zero times and leaves the list empty.
    for (QDate d = s; d <= e; d = d.addDays(1))
        days.append(d);
    return days;
}

QString WorkshopRules::periodDayLabel(const QDate& date)
{
    return FormatDateText(DateFormat, date) + u'(' + WeekdayChar(weekdayNumber(date)) + u')';
}

QList<bool> WorkshopRules::ticksFromDateBet(const QString& dateBet, int dayCount)
{
    QList<bool> ticks;
    for (int i = 0; i < dayCount; ++i)
        ticks.append(i < dateBet.size() && dateBet.at(i) == u'1');
    return ticks;
}

QString WorkshopRules::dateBetFromTicks(const QList<bool>& ticks)
{
    QString out;
    for (bool t : ticks)
        out += t ? u'1' : u'0';
    return out;
}

QList<bool> WorkshopRules::tickWeekdays(const QList<QDate>& days, const QList<bool>& ticks, const QString& digits,
                                        bool exclusive)
{
    QList<bool> out = ticks;
    // The result is padded with false, or cut, to one tick per day.
    out.resize(days.size());
    for (int i = 0; i < days.size(); ++i) {
        // This uses Qt's numbering (1 = Monday) directly, not weekdayNumber, so with "135" the
        // days Monday, Wednesday and Friday are hit.
        const bool hit = digits.contains(QString::number(days.at(i).dayOfWeek()));
        if (hit)
            out[i] = true;
        else if (exclusive)
            out[i] = false;
    }
    return out;
}

QList<bool> WorkshopRules::signKindChecks(const QString& signType)
{
    QList<bool> checks;
    for (int i = 0; i < SignKindCount; ++i)
        checks.append(i < signType.size() && signType.at(i) == u'1');
    return checks;
}

QString WorkshopRules::signTypeFromChecks(const QList<bool>& checks)
{
    QString out;
    for (int i = 0; i < SignKindCount; ++i)
        out += (i < checks.size() && checks.at(i)) ? u'1' : u'0';
    return out;
}

bool WorkshopRules::timeTextAccepted(const QString& text)
{
    if (text.isEmpty())
        return true;
    // Only the form is checked: two characters then ":". The minutes are not examined.
    if (text.size() < 3 || text.at(2) != u':')
        return false;
    const QString hours = text.left(2);
    bool ok = false;
    const int h = hours.toInt(&ok);
    // The padding comparison refuses hours written any other way, such as "+1".
    return ok && h >= 0 && PadNumber(h, 2) == hours;
}

std::optional<std::pair<QString, QString>> WorkshopRules::dateSearchConditions(const QString& dateText)
{
    const QString t = dateText.trimmed();
    const QDate d = parseDate(t);
    // A start condition "<=D" and an end condition ">=D" match workshops that start on or before D
    // and end on or after it.
    if (d.isValid())
        return std::pair{u"<="_s + t, u">="_s + t};
    // A four-character text is not checked to be digits before it is used as a year.
    if (t.size() == 4)
        return std::pair{u"<="_s + t + u"/12/31"_s, u">="_s + t + u"/01/01"_s};
    return std::nullopt;
}

QString WorkshopRules::leadingOperator(const QString& text)
{
    const QString t = text.trimmed();
    // The two-character operators are tried first, so that "<=" is not read as "<".
    for (const QString& op : {u"<>"_s, u"<="_s, u">="_s, u"="_s, u"<"_s, u">"_s})
        if (t.startsWith(op))
            return op;
    return {};
}

WorkshopRules::DayAnswer WorkshopRules::todayInPeriod(const QString& today, const QString& dateStart,
                                                      const QString& dateEnd, const QString& dateBet)
{
    // The first and last days are accepted whatever DateBet holds.
    if (today == dateStart || today == dateEnd)
        return DayAnswer::Accepted;
    // Text comparison works here because "YYYY/MM/DD" sorts in date order.
    if (today > dateStart && today < dateEnd) {
        // With start 2024/05/01 and today 2024/05/03 the index is 2, so character 2 of DateBet
        // decides.
        const auto index = daySpan(dateStart, today); // 0-based position of today
        if (index && *index >= 0 && *index < dateBet.size() && dateBet.at(*index) == u'1')
            return DayAnswer::Accepted;
        return DayAnswer::BetweenNotHeld;
    }
    return DayAnswer::OutsidePeriod;
}
