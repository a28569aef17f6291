#pragma once
// Evaluation of one class period (or of the workshop's first day when it has no class periods):
// one IO_RPT200 row per signer with times, late/early marks, roll calls, photo names and the
// hours of each part, credited one-hour courses marked in IO_RPT300, and the sheet counts.
//
// The course picker is a screen: the caller shows it when HasClassPeriods() and passes what it
// returned; "abort" as the picked date ends the evaluation without touching a table.

#include "reports/AttendanceRules.h"
#include "reports/ReportInputs.h"
#include "reports/ReportProgress.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Prompter;
class Settings;
class TDM;

struct EvaluationResult {
    bool aborted = false;   // picker left without a choice: nothing was evaluated
    bool ok = false;        // false: a database error was reported and the command ends
    QString error;

    bool hasClassPeriods = false;
    QString pickedDateText; // ROC "YYYMMDD" + "(" + weekday + ")"
    QString courseCode;     // CNo4 + TimeStart "HH:MM"; empty without class periods
    QString signPrefix;     // CourseId (+ course code): the signs evaluated
    QString date;           // evaluated date "YYYY/MM/DD"
    QString rocDate;        // the same as "YYYMMDD"
    QString lecturerId;     // TeacherID of the class period

    // Part flags of the sheets: the kind-slot string of the evaluated class period; without
    // class periods the workshop's sign-kind selection.
    QString partFlags;
    PartWindows windows;

    QStringList lecturers;  // signers whose roster role is "講師", in the order first seen
    int expected = 0;       // trainees on the roster
    int present = 0;        // signers minus lecturers
    int absent = 0;         // expected - present, never below 0
    std::array<int, 3> rollCalls{0, 0, 0}; // signers with a first, second and third roll call

    // "('A123456789' ,'B123456789' )" as the lecturer list is written; empty without lecturers.
    QString lecturerListText() const;
};

class AttendanceEvaluation final
{
public:
    AttendanceEvaluation(TDM& dm, const Settings& settings, Prompter& prompter);

    // The workshop has Course rows (the course picker is shown only then).
    static bool HasClassPeriods(const TDM& dm, const QString& workshopKey);
    // DateStart as ROC "YYYMMDD" followed by "(" + weekday character + ")".
    static QString WorkshopDateText(const QString& dateStart);

    // Rebuilds IO_RPT200 (sheet layout) and IO_RPT300 for the picked class period. Without class
    // periods the picked values are ignored and the workshop's first day is evaluated.
    EvaluationResult EvaluateClassPeriod(const ReportInputs& in, const QString& pickedDateText,
                                         const QString& courseCode, const ReportProgress& progress = {});

    // Window limits of `date` ("YYYY/MM/DD") for the class period `courseCode` (ignored without
    // class periods); `partFlags` receives the kind-slot string (or the workshop's SignType).
    PartWindows ComputeCourseWindows(const ReportInputs& in, const QString& date, const QString& courseCode,
                                     QString* partFlags = nullptr) const;

    // Hours of a presence over the units of `date` ("YYYY/MM/DD"): the day's class periods, or
    // the workshop itself without them. Each credited one-hour course is marked for `id`.
    int CreditedHours(const ReportInputs& in, const QString& date, const QString& arrival,
                      const QString& leave, const QString& id);
    // "V" into cos<position> of the IO_RPT300 row of `id` and `date`, inserting it when missing.
    bool MarkCourseCredit(const QString& id, const QString& date, int position);

    // From BeginCredits on, marks are gathered and WriteCredits stores them in one go (IO_RPT300
    // is rebuilt empty at the start of a run, so each signer and date becomes one new row).
    void BeginCredits();
    bool WriteCredits(QString* error = nullptr);

    // The units of a day as CreditedHours counts them.
    QList<CreditUnit> CreditUnits(const ReportInputs& in, const QString& date) const;

private:
    bool fail(EvaluationResult& result, const QString& engineText);
    const QList<CreditUnit>& unitsOf(const ReportInputs& in, const QString& date);

    TDM& m_dm;
    const Settings& m_settings;
    Prompter& m_prompter;
    // Per run: the day's units (read once, not at every leave sign) and IO_RPT300's width.
    QString m_unitsKey;
    QList<CreditUnit> m_units;
    int m_creditColumns = -1;
    bool m_gathering = false;
    QList<std::pair<QString, QString>> m_creditRows; // (id, date) in the order first credited
    QHash<QString, QList<int>> m_creditPositions;   // by id + date
};
