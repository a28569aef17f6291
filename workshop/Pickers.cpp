/*
 * Computes what the date and course pickers need. It gives the date picker's opening day, reads
 * the course entries from CourseStore, and splits a chosen entry into its period code, sign key
 * and date text.
 */
#include "workshop/Pickers.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "base/TDM.h"
#include "stores/CourseStore.h"
#include "workshop/PeriodDates.h"
#include "workshop/WorkshopRules.h"

using namespace Qt::StringLiterals;


QDate PickerStartDate(const QString& text, const QString& formatName, const Clock& clock)
{
    // Short texts go straight to today without being parsed.
    if (text.trimmed().size() < 7)
        return clock.today();
    return ParseDateTextOrToday(text, formatName, &clock).date();
}

QStringList CourseEntries(const TDM& dm, const QString& workshopKey)
{
    return CourseStore(dm.Con1()).courseEntries(workshopKey);
}

CourseEntryChoice ParseCourseEntry(const QString& entry, const QString& workshopKey, const Clock& clock)
{
    const qsizetype colon = entry.indexOf(u':');
    // Without a colon the whole entry is the code and the date part is empty.
    const QString cno4 = colon < 0 ? entry : entry.left(colon);
    const QString afterCode = colon < 0 ? QString() : entry.mid(colon + 1);
    // Date "YYYY/MM/DD", then "(", then the start time "HH:MM".
    const QString dateText = afterCode.left(10);
    // The date fills characters 0–9 and "(" is at 10, so the start time is at 11–15. For
    // "0001:2024/05/01(09:00-12:00):X" the code becomes "000109:00".
    const QString start = afterCode.mid(11, 5);

    CourseEntryChoice choice;
    choice.code = cno4 + start;
    // The sign key is built from the workshop number alone, without the echelon digits of the key.
    choice.signKey = WorkshopRules::courseIdOfKey(workshopKey) + choice.code;
    const QDate date = ParseDateTextOrToday(dateText, u"YYYY/MM/DD"_s, &clock).date();
    choice.dateText = PeriodEntryText(date);
    return choice;
}
