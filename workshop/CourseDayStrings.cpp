#include "workshop/CourseDayStrings.h"

#include "Fun/DateText.h"
#include "stores/CourseStore.h"

using namespace Qt::StringLiterals;

namespace {

QString slotText(const QString& value)
{
    return ColonTimeToHHMM(value.trimmed());
}

// Breaks go in front of the day's end, which is the last four characters.
void insertBeforeEnd(QString& times, const QString& pair)
{
    const qsizetype at = qMax<qsizetype>(0, times.size() - 4);
    times.insert(at, pair);
}

} // namespace

CourseDayStrings get_IOtypeTimeString_new(const QSqlDatabase& db, const QString& workshopKey, const QString& date,
                                          const QString& courseCode)
{
    CourseDayStrings out;
    const StoreResult<QList<DayCourse>> courses = CourseStore(db).dayCourses(workshopKey, date, courseCode.trimmed());
    if (!courses)
        return out;

    QString kinds = u"11"_s;
    for (const DayCourse& c : *courses) {
        QString times = slotText(c.timeStart) + slotText(c.timeEnd);
        const QString noonRS = slotText(c.noonRS);
        if (!noonRS.isEmpty()) {
            insertBeforeEnd(times, noonRS + slotText(c.noonRE));
            kinds += u"11"_s;
        }
        const QString nightRS = slotText(c.nightRS);
        if (!nightRS.isEmpty()) {
            insertBeforeEnd(times, nightRS + slotText(c.nightRE));
            kinds += u"11"_s;
        }
        // The kind text runs on over the rows: its first six characters stay the first course's.
        kinds += u"0000"_s;
        out.timeSlots = times + u"0000000000000000"_s;
        out.kindSlots = kinds;
    }
    return out;
}
