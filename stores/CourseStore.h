#pragma once
// The home of the workshops (table Courses) and their class periods (table Course): the workshop
// and course screens' rows, the kiosk's, the break switch's and the course upload's reads.

#include "Fun/Search.h"
#include "stores/CourseRow.h"
#include "stores/StoreResult.h"
#include "stores/WorkshopRecord.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>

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

    // --- The workshop screen's rows of Courses. A failed write's message is the statement
    // followed by "執行失敗", as the operator has always been shown it.

    // Rows matching the search boxes; ordered by DateStart and Echelon, newest first, unless a
    // grid sort text (a sortable column, optionally " DESC") is given.
    QList<WorkshopRecord> workshops(const QList<SearchInput>& inputs, const QString& sortText = {}) const;
    std::optional<WorkshopRecord> workshop(qint64 rid) const;
    // RIDs of the rows numbered `courseId` with `echelon`.
    QList<qint64> workshopRids(const QString& courseId, const QString& echelon) const;
    // Inserts (rid 0; then `r.rid` is set) or updates the row.
    StoreResult<void> saveWorkshop(WorkshopRecord& r) const;
    StoreResult<void> removeWorkshop(qint64 rid) const;
    // The next free workshop number of `prefix` and `length`.
    QString nextCourseId(const QString& prefix, int length) const;
    // Distinct TimeStart or TimeEnd of the workshops starting after `year`.
    QStringList distinctWorkshopTimes(const QString& column, const QString& year) const;
    QStringList distinctPlaces() const;
    QStringList distinctCharges() const;
    // DateStart and DateEnd of the workshop; empty texts when there is none.
    QPair<QString, QString> workshopSpan(const QString& workshopKey) const;
    StoreResult<void> setDateBet(const QString& workshopKey, const QString& dateBet) const;

    // --- The course screen's rows of Course.

    // Rows of the workshop whose INDEX_KEY is `workshopKey`; `sortField` is a column of the list
    // (optionally + " DESC"), empty for date and start order.
    QList<CourseRow> periods(const QString& workshopKey, const QString& sortField = {}) const;
    CourseRow period(int rid) const;
    int countPeriods(const QString& workshopKey) const;
    // Periods of the workshop's `date` other than `rid` overlapping or touching `start`-`end`.
    int countOverlapping(const QString& workshopKey, const QString& date, int rid, const QString& start,
                         const QString& end) const;
    // Inserts (rid 0; then `row.rid` is set) or updates the row; the error carries the engine's text.
    StoreResult<void> savePeriod(CourseRow& row) const;
    StoreResult<void> removePeriod(int rid) const;
    // Distinct non-empty values of Subject, TimeStart, TimeEnd or teacher over all workshops.
    QStringList distinctPeriodValues(const QString& column) const;
    // Days (DateStart) of the workshop's periods by date and start.
    QStringList periodDays(const QString& workshopKey) const;
    // The course picker's entries "CNo4:DateStart(TimeStart-TimeEnd):Subject" under keys
    // beginning with `keyPrefix`, by date and start.
    QStringList courseEntries(const QString& keyPrefix) const;

private:
    QSqlDatabase m_db;
};
