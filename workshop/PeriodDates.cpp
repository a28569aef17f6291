/*
 * Builds the "yyymmdd(W)" day entries of a date range and turns a chosen range of those entries
 * into a date list and a header line. PeriodEntries makes one text per day through
 * PeriodEntryText, and BuildPeriodChoice later picks among them by plain text comparison.
 */
#include "workshop/PeriodDates.h"

#include "Fun/DateText.h"

using namespace Qt::StringLiterals;

QString PeriodEntryText(const QDate& day)
{
    // Qt's dayOfWeek runs 1 = Monday to 7 = Sunday, so "% 7 + 1" maps Sunday to 1 and Wednesday
    // (3) to 4.
    return FormatDateText(u"YYYMMDD"_s, day) + u'(' + WeekdayChar(day.dayOfWeek() % 7 + 1) + u')';
}

QStringList PeriodEntries(const QDate& from, const QDate& to, const QString& periodDays)
{
    QStringList out;
    if (!from.isValid() || !to.isValid())
        return out;
    // The count includes both ends: the same day gives 1, and an end before the start gives 0 or
    // less, so the loop adds nothing.
    const qint64 count = from.daysTo(to) + 1;
    for (qint64 i = 1; i <= count; ++i) {
        // Short workshops list every day; longer ones only the days they are held.
        if (count > 2 && periodDays.mid(i - 1, 1) != u"1"_s)
            continue;
        out.append(PeriodEntryText(from.addDays(i - 1)));
    }
    return out;
}

PeriodChoice BuildPeriodChoice(const QStringList& entries, const QString& chosenFrom, const QString& chosenTo)
{
    // The header starts with six blanks before any day.
    PeriodChoice choice{QString(), QString(6, u' ')};
    for (const QString& entry : entries) {
        // Both bounds are inclusive, and the comparison is on the entry text.
        if (entry < chosenFrom || entry > chosenTo)
            continue;
        // For "1130501(三)", left(7) keeps "1130501" and mid(5, 5) gives "01(三)".
        choice.dateList += u"::"_s + entry.left(7);
        choice.dayHeader += QString(5, u' ') + entry.mid(5, 5);
    }
    return choice;
}
