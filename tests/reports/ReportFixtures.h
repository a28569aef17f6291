#pragma once
// Builder values of the report tests, set field by field (designated initializers would leave the
// rest unnamed under -Wextra).

#include "tests/support/Builders.h"

#include <QString>

inline CourseData ReportCourse(const QString& start, const QString& end, int hours,
                               const QString& cno4 = QStringLiteral("A001"),
                               const QString& date = QStringLiteral("2024/05/01"))
{
    CourseData c;
    c.start = start;
    c.end = end;
    c.hours = hours;
    c.cno4 = cno4;
    c.date = date;
    return c;
}

// A day course 09:00-16:00 of six hours with the noon break 12:00-13:00.
inline CourseData ReportNoonCourse()
{
    CourseData c = ReportCourse(QStringLiteral("09:00"), QStringLiteral("16:00"), 6);
    c.noonRS = QStringLiteral("12:00");
    c.noonRE = QStringLiteral("13:00");
    return c;
}

inline PersonData ReportPerson(const QString& id, const QString& name,
                               const QString& jobType = QStringLiteral("學員"))
{
    PersonData p;
    p.id = id;
    p.name = name;
    p.jobType = jobType;
    return p;
}

inline WorkshopData ReportWorkshop(const QString& dateStart, const QString& dateEnd)
{
    WorkshopData w;
    w.dateStart = dateStart;
    w.dateEnd = dateEnd;
    return w;
}
