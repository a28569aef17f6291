#pragma once
// The home of the workshops (table Courses) and their class periods (table Course) as the kiosk,
// its break switch and the course upload read them.

#include "stores/StoreResult.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

// A class period of one day, its texts as stored.
struct DayCourse {
    QString cno4, subject, timeStart, timeEnd, noonRS, noonRE, nightRS, nightRE;
};

// A kiosk's course line ("CNo4:Subject(TimeStart)") and the period's end.
struct CourseLine {
    QString line;
    QString timeEnd;
};

class CourseStore final
{
public:
    explicit CourseStore(const QSqlDatabase& db) : m_db(db) {}

    // Workshops held over `date` ("YYYY/MM/DD"), in RID order.
    QList<QSqlRecord> workshopsOver(const QString& date) const;
    // Workshops (every echelon) of the number `courseId`, in RID order.
    QList<QSqlRecord> workshopsNumbered(const QString& courseId) const;

    // Of the workshop whose key (trimmed CourseId and echelon) is `workshopKey`: its sign-kind
    // selection (SignType), whether it needs registration (Bookin), its trimmed number; empty
    // or false when there is none.
    QString signTypeOf(const QString& workshopKey) const;
    bool needsRegistration(const QString& workshopKey) const;
    QString courseIdOf(const QString& workshopKey) const;

    int countOn(const QString& workshopKey, const QString& date) const;
    // The workshop's periods of `date` by start; with `code` (CNo4 followed by TimeStart) only
    // that one.
    StoreResult<QList<DayCourse>> dayCourses(const QString& workshopKey, const QString& date,
                                             const QString& code = {}) const;
    // Course lines of `date` under keys beginning with `keyPrefix`, by start.
    QStringList courseLines(const QString& keyPrefix, const QString& date) const;
    // Those of them running at `t1` or at `t2` ("HH:MM").
    QList<CourseLine> runningAt(const QString& keyPrefix, const QString& date, const QString& t1,
                                const QString& t2) const;
    // Every period of the workshop, whole rows, by date and start.
    StoreResult<QList<QSqlRecord>> periodsOf(const QString& workshopKey) const;

private:
    QSqlDatabase m_db;
};
