#pragma once
// Approved hours ("核定時數") of every trainee for every course of the current workshop, from all
// signs of the workshop number: IO_RPT200 in the hours layout, IO_SCORE00, and the two exports
// "<number>_HoursPerCourse.csv" and "<number>_PermitHours.csv" (the latter after writing the sums
// into Booking.GHour / Booking.Score).

#include "reports/AttendanceRules.h"
#include "stores/EvaluationRow.h"
#include "reports/ReportInputs.h"
#include "reports/ReportProgress.h"

#include <QString>
#include <array>

class Prompter;
class Settings;
class TDM;

// How the courses of one date divide the day (see ComputeDayWindows).
struct DayConfig {
    std::array<bool, 3> flagged{false, false, false}; // morning, afternoon, evening
    PartWindows windows;                               // "00:00" where not opened
    QString morningEnd, afternoonStart, afternoonEnd, eveningStart; // "HHMM", before tolerance
    bool mergeMorning = false;   // morning and afternoon at most a break apart
    bool mergeEvening = false;   // afternoon and evening at most a break apart
    std::array<bool, 3> rollCallSet{false, false, false};
    std::array<QString, 3> rollCallTimes; // "HH:MM"
};

// One course (or the workshop without class periods) as the hours are computed for it.
struct ScoreUnit {
    QString rocDate;      // "YYYMMDD"
    QString cno2;
    QString courseCode;   // trimmed CNo4 + trimmed TimeStart
    QString subject;
    QString timeStart;    // "HH:MM"
    QString timeEnd;
    QString S;            // "HHMM" of the start followed by "59"
    QString E;            // "HHMM" of the end
    int hours = 0;
    QString noonRs, noonRe, nightRs, nightRe; // "HHMM59" (starts) / "HHMM" (ends), or empty
    QString noonRsTime, noonReTime, nightRsTime, nightReTime; // as stored, "HH:MM"
    QString pattern;      // "100", "001", "110", "011", "111"
};

// The outcome for one trainee and course.
struct ScoreLine {
    std::array<QString, 6> t; // t1..t6 as used, "HHMMSS" (written "HH:MM")
    int gHours = 0;
    QString remark;           // roll-call remark of the last factor computed
};

struct HoursRules {
    QString toleranceHHMM = QStringLiteral("0015");
    int minutesPerHour = 45;
    int rollCallDeadline = 30;
};

struct ApprovedHoursResult {
    bool ok = false;
    QString error;
    int scoreRows = 0;     // rows of IO_SCORE00
    QString fileName;      // the CSV written
    int exportedRows = 0;
};

class ApprovedHours final
{
public:
    ApprovedHours(TDM& dm, const Settings& settings, Prompter& prompter);

    // The whole computation for the workshop: IO_RPT300, IO_RPT200 (hours layout), IO_SCORE00.
    bool ComputeApprovedHours(const ReportInputs& in, const ReportProgress& progress = {},
                              QString* error = nullptr);

    // "學員各課程核定時數明細": compute, then "<number>_HoursPerCourse.csv".
    ApprovedHoursResult HoursPerCourse(const ReportInputs& in, const ReportProgress& progress = {});
    // "學員講習核定時數清單": compute, Booking.GHour / Score, then "<number>_PermitHours.csv".
    ApprovedHoursResult PermitHours(const ReportInputs& in, const ReportProgress& progress = {});

    // Day configuration of `rocDate` ("YYYMMDD") from that date's courses.
    DayConfig ComputeDayWindows(const ReportInputs& in, const QString& rocDate) const;
    // Boundary merge of the IO_RPT200 rows of `rocDate` (when a merge flag of `day` is on).
    bool MergeBoundarySigns(const QString& rocDate, const DayConfig& day, QString* error = nullptr);
    // The same on rows of one date held in memory.
    static void MergeBoundarySigns(QList<EvaluationRow>& rows, const DayConfig& day);

    // 1 when the roll call is not configured or was signed in time; 0 with a remark otherwise
    // ("點名未到", "點名提前簽到", "點名簽到超過<deadline>分鐘"). `remark` is emptied first.
    static int RollCallFactor(bool configured, const QString& rollCallTime, const QString& signTime,
                              int deadlineMinutes, QString* remark);
    // The merge rule on one row.
    static void MergeRow(EvaluationRow& row, const DayConfig& day);
    // The hours of one trainee's row for one unit, by the unit's pattern.
    static ScoreLine ScoreRow(const ScoreUnit& unit, const EvaluationRow& row, const DayConfig& day,
                              const HoursRules& rules);
    // Part pattern of a course from its start and breaks (before the first-course rule).
    static QString CoursePattern(const QString& S, const QString& noonRs, const QString& nightRs);

private:
    bool failed(QString* error, const QString& engineText);
    ApprovedHoursResult exportFile(const ReportInputs& in, const QString& ending, const ReportProgress& progress,
                                   bool permit);

    TDM& m_dm;
    const Settings& m_settings;
    Prompter& m_prompter;
};
