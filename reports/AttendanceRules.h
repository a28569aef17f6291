#pragma once
// Rules shared by the class-period evaluation and the approved hours. Times are texts compared
// as texts: sign times "HHMMSS", course times "HH:MM", limits "HHMMSS"-comparable.

#include <QList>
#include <QString>
#include <array>
#include <utility>

// Window of each part of the day (1 morning, 2 afternoon, 3 evening; index 0..2) and its limits.
struct PartWindows {
    std::array<QString, 3> starts;      // "HH:MM", empty when the part has no window
    std::array<QString, 3> ends;
    std::array<QString, 3> lateLimits;  // start + tolerance followed by "59" ("091559")
    std::array<QString, 3> earlyLimits; // end - tolerance ("1145")

    // Turns every start and end into its limit (a part without window gets 001559 / 0015).
    void applyTolerance(const QString& toleranceHHMM);
};

// Walk over a class period's rows (start, end "HH:MM", in start order) from part 1 open: a row
// that starts at or after the open part's end and less than `breakLimit` ("HH:MM") later extends
// it; more than the limit later it opens the next part (part 3 is only extended). A gap exactly
// at the limit changes nothing.
void ExtendWindows(PartWindows& windows, const QList<std::pair<QString, QString>>& rows, const QString& breakLimit);

// start "HH:MM" (or "HHMM") + tolerance "HHMM", followed by "59".
QString LateLimit(const QString& start, const QString& toleranceHHMM);
// end - tolerance, "HHMM" (the absolute difference, as TimeArithmetic gives it).
QString EarlyLimit(const QString& end, const QString& toleranceHHMM);
// An arrival later than the limit is late; a leave earlier than the limit is early.
bool IsLate(const QString& signTime, const QString& lateLimit);
bool IsEarly(const QString& signTime, const QString& earlyLimit);

// Part (0..2) of a sign kind "0".."5"; -1 for any other kind.
int PartOfKind(const QString& kind);
bool IsArrivalKind(const QString& kind);
bool IsLeaveKind(const QString& kind);

// Roll-call slot (0..2) of a sign time "HHMMSS": compared as text with `noonText` and
// `eveningText` ("12:45"/"18:45" or "12:00"/"18:00"); as ":" sorts after the digits this files
// hours 00-12 into slot 0, 13-18 into slot 1 and 19-23 into slot 2.
int RollCallSlot(const QString& signTime, const QString& noonText, const QString& eveningText);

// A unit of hour credit: a class period of the day, or the whole workshop without periods.
struct CreditUnit {
    int position = 1;  // 1-based place among the day's periods by start time
    QString start;     // "HH:MM"
    QString end;
    int hours = 0;
};

// Hours earned by a presence from `arrival` to `leave` ("HHMMSS") over the units of a day:
// one-hour units credit 1 when at least `minutesPerHour` of them were attended (and their
// positions are added to `oneHourPositions`); longer units credit whole hours of the presence
// widened by the tolerance on both sides. Empty arrival or leave gives 0.
int CreditHours(const QString& arrival, const QString& leave, const QList<CreditUnit>& units,
                const QString& toleranceHHMM, int minutesPerHour, QList<int>* oneHourPositions = nullptr);
