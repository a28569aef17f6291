#include "workshop/CourseDayStrings.h"

#include "Fun/DateText.h"
#include "Fun/Statements.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QString slotText(const QVariant& value)
{
    return ColonTimeToHHMM(value.toString().trimmed());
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
    const QString code = courseCode.trimmed();
    QString sql = u"select TimeStart, TimeEnd, noonRS, noonRE, nightRS, nightRE from Course "
                  "where INDEX_KEY = ? and DateStart = ? "_s;
    QVariantList args{workshopKey, date};
    if (!code.isEmpty()) {
        sql += u"and COALESCE(CNo4,'') || COALESCE(TimeStart,'') = ? "_s;
        args.append(code);
    }
    sql += u"order by DateStart, TimeStart"_s;

    QSqlQuery q(db);
    CourseDayStrings out;
    if (!PrepareAndRun(q, sql, args))
        return out;

    QString kinds = u"11"_s;
    while (q.next()) {
        QString times = slotText(q.value(0)) + slotText(q.value(1));
        const QString noonRS = slotText(q.value(2));
        if (!noonRS.isEmpty()) {
            insertBeforeEnd(times, noonRS + slotText(q.value(3)));
            kinds += u"11"_s;
        }
        const QString nightRS = slotText(q.value(4));
        if (!nightRS.isEmpty()) {
            insertBeforeEnd(times, nightRS + slotText(q.value(5)));
            kinds += u"11"_s;
        }
        // The kind text runs on over the rows: its first six characters stay the first course's.
        kinds += u"0000"_s;
        out.timeSlots = times + u"0000000000000000"_s;
        out.kindSlots = kinds;
    }
    return out;
}
