#pragma once
// The report tables and every statement of a report run: the temporary tables IO_RPT200 (sheet
// or hours layout), IO_RPT300 and IO_SCORE00, dropped and created again by every run (on the
// server as temporary tables of the connection, so each PC's run sees its own rows only), and
// the reads of workshops, class periods and the roster that the reports work from. The signs
// themselves are read through SignStore. Values are always bound.
//
// Reads whose failure the reports never showed give an empty value; the others return the
// engine's text in a StoreError.

#include "stores/EvaluationRow.h"
#include "stores/StoreResult.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class ReportStore final
{
public:
    explicit ReportStore(const QSqlDatabase& db);

    static inline const QString Rpt200 = QStringLiteral("IO_RPT200");
    static inline const QString Rpt300 = QStringLiteral("IO_RPT300");
    static inline const QString Score = QStringLiteral("IO_SCORE00");

    // Column lists after the table name.
    static QString SheetLayoutColumns();
    static QString HoursLayoutColumns();
    // IO_RPT300 with cos1..cos<max(8, courseColumns)> so that no credited course loses its mark.
    static QString CreditColumns(int courseColumns);
    static QString ScoreColumns();

    // A run's rows go in one transaction; false when none could be opened (the rows are then
    // written one by one). Commit keeps what was written, also after a failure half-way.
    bool begin();
    void commit();

    // Drops `table` when it exists and creates it with `columns`.
    StoreResult<void> recreate(const QString& table, const QString& columns) const;
    // The index on IDNO the sheets look rows up by.
    StoreResult<void> indexByIdno(const QString& table) const;

    // Inserts rows into IO_RPT200; `hoursLayout` adds cno4 and IODATE.
    StoreResult<void> insertRows(const QList<EvaluationRow>& rows, bool hoursLayout) const;
    // Rows of IO_RPT200 (hours layout) of a ROC date, by IDNO.
    StoreResult<QList<EvaluationRow>> hoursRowsOf(const QString& rocDate) const;
    // Writes the boundary times (oTime, iTime2, oTime2, iTime3) of an hours-layout row back.
    StoreResult<void> updateBoundaryTimes(const EvaluationRow& row) const;
    // Every row of IO_RPT200, each column under its lower-case name (NULL reads as "").
    StoreResult<QList<QHash<QString, QString>>> evaluatedRows() const;

    // Number of cos columns IO_RPT300 has.
    int creditColumnCount() const;
    // "V" into cos<position> of the IO_RPT300 row of `id` and `date`, inserting the row when there
    // is none and the column when the table is too narrow (`knownColumns` caches the width; -1
    // unknown).
    StoreResult<void> markCredit(const QString& id, const QString& date, int position, int* knownColumns) const;
    // New IO_RPT300 rows: "V" in the cos column of each position credited to (id, date);
    // `positions` is keyed by the upper-cased id + "\x1f" + date. The table is widened to `widest`
    // columns when needed.
    StoreResult<void> insertCredits(const QList<std::pair<QString, QString>>& rows,
                                    const QHash<QString, QList<int>>& positions, int widest, int* knownColumns) const;

    // A row of IO_SCORE00. Texts that are null are stored as empty texts, except the course's
    // times, which are stored as given.
    struct ScoreRow {
        QString indexKey, idno, ioDate, cno2, cno4, timeStart, timeEnd;
        std::array<QString, 6> t;
        QString subject, memo2;
        int gHours = 0;
        int hours = 0;
    };
    StoreResult<void> insertScores(const QList<ScoreRow>& rows) const;
    int scoreRowCount() const;
    // The export's columns of every IO_SCORE00 row: INDEX_KEY, IDNO, cno4, IODATE, TimeStart,
    // TimeEnd, Hours, t1..t6, gHours, cno2, Subject, Memo2.
    StoreResult<QList<QStringList>> scoreLines() const;

    // The roster's approved hours (GHour: all but electives; Score: electives) from IO_SCORE00.
    StoreResult<void> writeRosterHours(const QString& workshopKey, const QString& elective) const;
    // INDEX_KEY, ID, NAME, GHour, Score of the workshop's roster, by ID.
    StoreResult<QList<QStringList>> rosterHours(const QString& workshopKey) const;
    // Roster roles (JOBTYPE) of a workshop by upper-cased, trimmed ID. The first row of an ID
    // wins, as a lookup of that ID would find it; IDs compare without regard to case.
    StoreResult<QHash<QString, QString>> rosterRoles(const QString& workshopKey) const;
    // Roster entries under the workshop key (a prefix) with the role `role`; 0 when unreadable.
    int rosterCount(const QString& workshopKey, const QString& role) const;
    // The sheet's roster under the workshop key (a prefix), by JOBTYPE and ID, each column under
    // its lower-case name. With `lecturers`: only the role `traineeRole`, `lecturerId` and them.
    StoreResult<QList<QHash<QString, QString>>> sheetRoster(const QString& workshopKey, const QStringList& lecturers,
                                                            const QString& traineeRole,
                                                            const QString& lecturerId) const;

    // The workshop row's columns the reports read (empty texts for NULL).
    struct Workshop {
        QString courseId, course, dateStart, dateEnd, timeStart, timeEnd, totHours, place, signType, cno2, cno4,
            courseContent, echelon;
    };
    // The first workshop row of the key (by RID); nullopt when there is none or it cannot be read.
    std::optional<Workshop> workshop(const QString& workshopKey) const;
    StoreResult<std::optional<Workshop>> workshopOrError(const QString& workshopKey) const;
    // The workshop's CourseId as stored, trimmed; empty when none.
    QString courseIdOf(const QString& workshopKey) const;
    // The workshop's SignType; empty when none.
    QString signTypeOf(const QString& workshopKey) const;

    // A class period's columns the reports read (trimmed; empty texts for NULL).
    struct Period {
        QString dateStart, timeStart, timeEnd, cno2, cno4, hours, subject, noonRS, noonRE, nightRS, nightRE, r1, r2, r3,
            courseContent;
    };
    // Whether the workshop has class periods.
    bool hasPeriods(const QString& workshopKey) const;
    // The workshop's periods by date and start: all, those of one day ("YYYY/MM/DD"), or those of
    // one day under a course code (CNo4 + TimeStart). Unreadable: an error.
    StoreResult<QList<Period>> periods(const QString& workshopKey) const;
    StoreResult<QList<Period>> periodsOn(const QString& workshopKey, const QString& date) const;
    StoreResult<QList<Period>> periodsOf(const QString& workshopKey, const QString& date,
                                         const QString& courseCode) const;
    // The most periods the workshop has on one day.
    int widestDay(const QString& workshopKey) const;
    // TeacherID of the period `cno4` of a workshop number (its first by the engine's order).
    QString lecturerOf(const QString& courseId, const QString& cno4) const;

private:
    StoreResult<QList<Period>> readPeriods(const QString& condition, const QVariantList& args) const;

    QSqlDatabase m_db;
    bool m_tx = false;
};
