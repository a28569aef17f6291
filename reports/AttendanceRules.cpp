/*
 * Time-window and hour-credit rules that work on time texts. Limits and comparisons rely on
 * fixed-width text ordering rather than parsed times, so callers must pass times in the documented
 * forms.
 */
#include "reports/AttendanceRules.h"

#include "Fun/DateText.h"

using namespace Qt::StringLiterals;

void PartWindows::applyTolerance(const QString& toleranceHHMM)
{
    for (size_t p = 0; p < 3; ++p) {
        lateLimits[p] = LateLimit(starts[p], toleranceHHMM);
        earlyLimits[p] = EarlyLimit(ends[p], toleranceHHMM);
    }
}

// Example with break limit 00:30: part 0 runs 09:00–12:00. A row 12:10–13:00 has a gap of 00:10,
// which is below the limit, so part 0 ends at 13:00. A following row 14:00–16:00 has a gap of
// 01:00, which opens part 1.
void ExtendWindows(PartWindows& w, const QList<std::pair<QString, QString>>& rows, const QString& breakLimit)
{
    size_t open = 0;
    for (const auto& [S, E] : rows) {
        // Rows that start before the open part's end, overlapping or already covered, leave the
        // windows unchanged.
        if (S < w.ends[open])
            continue;
        const QString gap = TimeArithmetic(S, u"-"_s, w.ends[open]);
        if (gap < breakLimit) {
            w.ends[open] = E;
        } else if (gap > breakLimit && open < 2) {
            ++open;
            w.starts[open] = S;
            w.ends[open] = E;
        }
    }
}

// Start "09:00" with tolerance "0015" gives "0915" + "59" = "091559", so a sign at 091559 is on
// time and one at 091600 is late.
QString LateLimit(const QString& start, const QString& toleranceHHMM)
{
    return TimeArithmetic(ColonTimeToHHMM(start), u"+"_s, toleranceHHMM) + u"59"_s;
}

// End "12:00" with tolerance "0015" gives "1145". "114459" sorts after "1145" (it is longer), so a
// leave within 11:45 is not early, but one at 114400 is.
QString EarlyLimit(const QString& end, const QString& toleranceHHMM)
{
    return TimeArithmetic(ColonTimeToHHMM(end), u"-"_s, toleranceHHMM);
}

bool IsLate(const QString& signTime, const QString& lateLimit)
{
    return signTime > lateLimit;
}

bool IsEarly(const QString& signTime, const QString& earlyLimit)
{
    return signTime < earlyLimit;
}

// Kinds "0"/"1" give part 0, "2"/"3" part 1 and "4"/"5" part 2.
int PartOfKind(const QString& kind)
{
    if (kind.size() != 1 || kind < u"0"_s || kind > u"5"_s)
        return -1;
    return (kind.at(0).unicode() - u'0') / 2;
}

bool IsArrivalKind(const QString& kind)
{
    return kind == u"0"_s || kind == u"2"_s || kind == u"4"_s;
}

bool IsLeaveKind(const QString& kind)
{
    return kind == u"1"_s || kind == u"3"_s || kind == u"5"_s;
}

int RollCallSlot(const QString& signTime, const QString& noonText, const QString& eveningText)
{
    if (signTime < noonText)
        return 0;
    if (signTime < eveningText)
        return 1;
    return 2;
}

// Example with tolerance "0015" and a 45-minute hour: arrival 085500 and leave 101000 over a
// one-hour unit 09:00–10:00 take the later start and earlier end, 09:00–10:00; 60 minutes is at
// least 45, so the unit credits 1.
int CreditHours(const QString& arrival, const QString& leave, const QList<CreditUnit>& units,
                const QString& toleranceHHMM, int minutesPerHour, QList<int>* oneHourPositions)
{
    const QString a0 = arrival.trimmed();
    const QString b0 = leave.trimmed();
    if (a0.isEmpty() || b0.isEmpty())
        return 0;
    const auto colon = [](const QString& t) -> QString { return t.left(2) + u':' + t.mid(2, 2); };
    const QString a = colon(a0);
    const QString b = colon(b0);
    const QString tolerance = colon(toleranceHHMM);

    int total = 0;
    for (const CreditUnit& u : units) {
        // Units that do not overlap the presence are skipped, compared as "HH:MM" text.
        if (!(b > u.start && a < u.end))
            continue;
        if (u.hours == 1) {
            const QString from = LaterText(u.start, a);
            const QString to = EarlierText(u.end, b);
            if (TimeTextToMinutes(to) - TimeTextToMinutes(from) >= minutesPerHour) {
                ++total;
                if (oneHourPositions)
                    oneHourPositions->append(u.position);
            }
        } else if (u.hours > 1) {
            const QString from = LaterText(u.start, TimeArithmetic(a, u"-"_s, tolerance));
            const QString to = EarlierText(u.end, TimeArithmetic(b, u"+"_s, tolerance));
            // Whole hours are truncated, so 170 overlapping minutes credit 2. Units with 0 or
            // fewer hours credit nothing.
            total += (TimeTextToMinutes(to) - TimeTextToMinutes(from)) / 60;
        }
    }
    return total;
}
