/*
 * Builds the approved-hours report of one workshop and exports it as CSV. exportFile reads the
 * settings again and runs ComputeApprovedHours. That step reads the workshop's signs, roster roles
 * and class periods. It folds the signs of each date into one EvaluationRow per trainee and course
 * code, merges boundary signs using that date's DayConfig, and stores the rows. It then turns each
 * course unit and its rows into score lines through ScoreRow. All table writes happen inside one
 * store transaction, which a scope guard commits. The CSV is then written from the stored score
 * lines, or from the roster hours for the permit export.
 */
#include "reports/ApprovedHours.h"

#include "Fun/DateText.h"
#include "Fun/GridText.h"
#include "Fun/Prompter.h"
#include "Fun/TextToInt.h"
#include "app/TDM.h"
#include "reports/AttendanceEvaluation.h"
#include "reports/ReportFolders.h"
#include "reports/ReportTables.h"
#include "stores/ReportStore.h"
#include "stores/SignStore.h"

#include <QDir>
#include <algorithm>
#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;

namespace {

// Status texts written into a row's arrival or leave status when a sign falls past the day's late
// or early limit.
const QString Late = u"遲到"_s;
const QString Early = u"早退"_s;
// Handed to writeRosterHours when the permit export builds its roster hours.
const QString Elective = u"選修"_s;

// Converts a "YYYMMDD" date text to "YYYY/MM/DD" by parsing and formatting again; store queries
// keyed by date take the latter form.
QString isoOf(const QString& rocDate)
{
    return FormatDateText(u"YYYY/MM/DD"_s, ParseDateText(rocDate, u"YYYMMDD"_s));
}

// Inverse of isoOf; turns store dates into the seven-character form that signs and score units
// use.
QString rocOf(const QString& isoDate)
{
    return FormatDateText(u"YYYMMDD"_s, ParseDateText(isoDate, u"YYYY/MM/DD"_s));
}

// "HHMM" of an "HH:MM" text.
QString hhmm(const QString& time)
{
    // Cuts to five characters first, so a time with seconds such as "08:30:15" is read as "08:30".
    return ColonTimeToHHMM(time.trimmed().left(5));
}

// Break starts bound a part up to their last second; break ends from their first.
QString breakStart(const QString& time)
{
    // Appending "59" makes the bound include the whole start minute, e.g. "12:00" becomes
    // "120059". A blank time stays empty, which CoursePattern reads as "no break".
    return time.trimmed().isEmpty() ? QString() : hhmm(time) + u"59"_s;
}

QString breakEnd(const QString& time)
{
    // A blank time stays empty, as in breakStart, so a missing break end gives an empty lower
    // bound.
    return time.trimmed().isEmpty() ? QString() : hhmm(time);
}

// Whole units of `minutesPerHour` attended between `from` and `to` within lo..hi. A presence
// that lies wholly outside the bounds earns nothing (the texts are not swapped).
int unitsWithin(const QString& in, const QString& out, const QString& lo, const QString& hi, int minutesPerHour)
{
    // A missing sign earns nothing, and a zero or negative unit length is refused before the
    // division below.
    if (in.isEmpty() || out.isEmpty() || minutesPerHour <= 0)
        return 0;
    // Clamps the span to the bounds and cuts both ends to four characters, so a "…59" bound loses
    // its seconds. With a clamped span of 225 minutes and 50 minutes per hour, 225/50 gives 4
    // units; the 25 leftover minutes are dropped.
    const QString from = LaterText(in, lo).left(4);
    const QString to = EarlierText(out, hi).left(4);
    // An empty or reversed span gives 0 instead of a negative count.
    if (from >= to)
        return 0;
    return MinutesBetween(from, to) / minutesPerHour;
}

// One-hour parts get no tolerance: only the signed span inside the bounds counts.
int singleHour(const QString& in, const QString& out, const QString& lo, const QString& hi, const HoursRules& r)
{
    return unitsWithin(in, out, lo, hi, r.minutesPerHour);
}

int multiHour(const QString& in, const QString& out, const QString& lo, const QString& hi, const HoursRules& r)
{
    // Checked here so that TimeArithmetic is never given an empty time.
    if (in.isEmpty() || out.isEmpty())
        return 0;
    // Multi-hour parts widen arrival earlier and leave later by toleranceHHMM before clamping. A
    // sign slightly inside the bounds can thus still reach them, but the clamp keeps the span
    // within lo..hi.
    return unitsWithin(TimeArithmetic(in.left(4), u"-"_s, r.toleranceHHMM),
                       TimeArithmetic(out.left(4), u"+"_s, r.toleranceHHMM), lo, hi, r.minutesPerHour);
}

// Credit of one part worth `hours`: one-hour or multi-hour rule, times the roll-call factor,
// at most `hours`.
int partCredit(int hours, const QString& in, const QString& out, const QString& lo, const QString& hi, int factor,
               const HoursRules& r)
{
    // A part of zero or negative hours earns nothing, whatever the signs.
    if (hours < 1)
        return 0;
    // Example: a 2-hour part whose widened span gives 3 units earns min(3×1, 2) = 2 with factor 1,
    // and 0 when roll call failed (factor 0).
    const int earned = (hours == 1 ? singleHour(in, out, lo, hi, r) : multiHour(in, out, lo, hi, r)) * factor;
    return qMin(earned, hours);
}

// One sign row with its fields trimmed. key is the course key whose tail after the workshop number
// is the course code.
struct Sign {
    QString idno;
    QString date;
    QString time;
    QString kind;
    QString key;
};

} // namespace

// Keeps references only, so the data module, settings and prompter must outlive this object.
ApprovedHours::ApprovedHours(TDM& dm, const Settings& settings, Prompter& prompter)
    : m_dm(dm), m_settings(settings), m_prompter(prompter)
{
}

// Copies the engine text to the caller and shows the failure message. It returns false so that
// callers can write `return failed(...)`.
bool ApprovedHours::failed(QString* error, const QString& engineText)
{
    if (error)
        *error = engineText;
    m_prompter.message(ReportTables::FailureText(engineText), Prompter::Kind::Error);
    return false;
}

// Returns 1 when no roll call is configured for the slot. Otherwise it returns 0 when the
// roll-call sign is missing, earlier than the roll-call time, or more than deadlineMinutes after
// it. remark is always overwritten, with an empty text when the factor stays 1.
int ApprovedHours::RollCallFactor(bool configured, const QString& rollCallTime, const QString& signTime,
                                  int deadlineMinutes, QString* remark)
{
    QString note;
    int factor = 1;
    const QString p = signTime.trimmed();
    if (!configured) {
        factor = 1;
    } else if (p.isEmpty()) {
        note = u"點名未到"_s;
        factor = 0;
    } else if (p < ColonTimeToHHMM(rollCallTime)) {
        note = u"點名提前簽到"_s;
        factor = 0;
    } else if (MinutesBetween(rollCallTime, TimeTextToHHColonMM(p)) > deadlineMinutes) {
        note = u"點名簽到超過"_s + QString::number(deadlineMinutes) + u"分鐘"_s;
        factor = 0;
    }
    if (remark)
        *remark = note;
    return factor;
}

// Fills a missing morning leave from the noon arrival, or a missing noon arrival from the morning
// leave, and likewise for afternoon leave and evening arrival. A time is copied only when it lies
// inside the break window of that boundary.
void ApprovedHours::MergeRow(EvaluationRow& row, const DayConfig& day)
{
    const auto merge = [](QString& leave, QString& arrival, const QString& lo, const QString& hi) {
        // Inclusive on both ends, compared as text.
        const auto within = [&](const QString& t) { return !(t < lo) && !(t > hi); };
        if (leave.isEmpty() && !arrival.isEmpty() && within(arrival))
            leave = arrival;
        if (!leave.isEmpty() && arrival.isEmpty() && within(leave))
            arrival = leave;
    };
    // Trimmed first so that blank-only texts count as empty and stray spaces do not upset the text
    // comparisons.
    for (auto* t : {&row.oTime[0], &row.iTime[1], &row.oTime[1], &row.iTime[2]})
        *t = t->trimmed();
    if (day.mergeMorning)
        merge(row.oTime[0], row.iTime[1], day.morningEnd, day.afternoonStart + u"59"_s);
    if (day.mergeEvening)
        merge(row.oTime[1], row.iTime[2], day.afternoonEnd, day.eveningStart + u"59"_s);
}

// Three flags for morning, afternoon and evening. Example: S "083059" sorts below "1730" and
// starts as "100"; a noon break makes it "110", and a night break as well makes it "111". S
// "180059" with no breaks gives "001".
QString ApprovedHours::CoursePattern(const QString& S, const QString& noonRs, const QString& nightRs)
{
    QString pattern = S > u"1730"_s ? u"001"_s : u"100"_s;
    if (!noonRs.isEmpty())
        pattern[1] = u'1';
    if (!nightRs.isEmpty())
        pattern[2] = u'1';
    return pattern;
}

// Produces the six shown times (arrival and leave of each part), the credited hours capped at the
// unit's hours, and the roll-call remark. The pattern picks which parts are scored.
ScoreLine ApprovedHours::ScoreRow(const ScoreUnit& u, const EvaluationRow& row, const DayConfig& day,
                                  const HoursRules& rules)
{
    ScoreLine line;
    // Every call writes into line.remark, so the remark left is that of the last slot evaluated.
    const auto factor = [&](int slot) {
        const size_t i = size_t(slot);
        return RollCallFactor(day.rollCallSet[i], day.rollCallTimes[i], row.pTime[i], rules.rollCallDeadline,
                              &line.remark);
    };
    const auto& in = row.iTime;
    const auto& out = row.oTime;
    const int a = u.hours;
    int b = 0;

    if (u.pattern == u"100"_s || u.pattern == u"001"_s) {
        // p is both the part index of the signs and half the index into the shown times.
        const size_t p = u.pattern == u"100"_s ? 0 : 2;
        line.t[2 * p] = in[p];
        line.t[2 * p + 1] = out[p];
        const int f = factor(int(p));
        // Without both signs of the part, b stays 0.
        if (!in[p].isEmpty() && !out[p].isEmpty()) {
            if (a == 1)
                b = singleHour(in[p], out[p], u.S, u.E, rules) * f;
            else if (a > 1)
                b = multiHour(in[p], out[p], u.S, u.E, rules) * f;
            b = qMin(b, a);
        }
    } else if (u.pattern == u"110"_s) {
        // h1 and h2 are the whole hours of the parts around the noon break; integer division by 60
        // drops any leftover minutes.
        const int h1 = MinutesBetween(u.timeStart, u.noonRsTime) / 60;
        const int h2 = MinutesBetween(u.timeEnd, u.noonReTime) / 60;
        // A noon arrival stands for the morning's missing sign-out, and the other way round.
        const QString arrival2 = in[1].isEmpty() ? out[0] : in[1];
        const QString leave1 = out[0].isEmpty() ? arrival2 : out[0];
        // The shown times are the filled ones, not the raw signs.
        line.t = {in[0], leave1, arrival2, out[1], QString(), QString()};
        const int f1 = factor(0);
        const int f2 = factor(1);
        b = partCredit(h1, in[0], leave1, u.S, u.noonRs, f1, rules)
            + partCredit(h2, arrival2, out[1], u.noonRe, u.E, f2, rules);
    } else if (u.pattern == u"011"_s) {
        // Same split as pattern "110", around the night break.
        const int h2 = MinutesBetween(u.timeStart, u.nightRsTime) / 60;
        const int h3 = MinutesBetween(u.timeEnd, u.nightReTime) / 60;
        line.t = {QString(), QString(), in[1], out[1], in[2], out[2]};
        const int f2 = factor(1);
        const int f3 = factor(2);
        b = partCredit(h2, in[1], out[1], u.S, u.nightRs, f2, rules)
            + partCredit(h3, in[2], out[2], u.nightRe, u.E, f3, rules);
    } else if (u.pattern == u"111"_s) {
        // Each part is scored by the one-hour rule with its own roll-call factor. The sum is
        // capped below.
        line.t = {in[0], out[0], in[1], out[1], in[2], out[2]};
        const int f1 = factor(0);
        const int f2 = factor(1);
        const int f3 = factor(2);
        b = f1 * singleHour(in[0], out[0], u.S, u.noonRs, rules)
            + f2 * singleHour(in[1], out[1], u.noonRe, u.nightRs, rules)
            + f3 * singleHour(in[2], out[2], u.nightRe, u.E, rules);
        b = qMin(b, a);
    }
    line.gHours = b;
    return line;
}

// Reads the periods of the date and sets which parts (morning, afternoon, evening) have class. It
// records the roll-call times and builds a start and end window for each part. Periods are chained
// into one part while the gap to that part's end stays below breakLimit. Merge flags and HHMM
// boundaries follow, then tolerance is applied.
DayConfig ApprovedHours::ComputeDayWindows(const ReportInputs& in, const QString& rocDate) const
{
    DayConfig day;
    // Parts that no period fills keep "00:00".
    for (size_t p = 0; p < 3; ++p) {
        day.windows.starts[p] = u"00:00"_s;
        day.windows.ends[p] = u"00:00"_s;
    }
    struct Row {
        QString S, E;
    };
    QList<Row> rows;
    auto& [morning, afternoon, evening] = day.flagged;
    // A day that cannot be read counts as one without class periods.
    if (const auto read = ReportStore(m_dm.Con1()).periodsOn(in.workshopKey, isoOf(rocDate))) {
        for (const ReportStore::Period& period : *read) {
            const QString S = period.timeStart.trimmed();
            const QString E = period.timeEnd.trimmed();
            rows.append({S, E});
            // "HH:MM" texts are compared as text. Example: "13:30"–"16:30" flags afternoon only;
            // "08:00"–"20:00" flags all three parts.
            if (S < u"12:30"_s)
                morning = true;
            if (E > u"18:30"_s)
                evening = true;
            if (S < u"12:30"_s && E > u"18:30"_s)
                afternoon = true;
            if (E > u"12:30"_s && E < u"18:30"_s)
                afternoon = true;
            else if (S > u"12:30"_s && S < u"18:30"_s)
                afternoon = true;
            // A period with neither a noon nor a night break resets the flags set by earlier
            // periods and leaves morning only.
            if (period.noonRS.trimmed().isEmpty() && period.nightRS.trimmed().isEmpty()) {
                morning = true;
                afternoon = false;
                evening = false;
            }
            for (size_t r = 0; r < 3; ++r) {
                const QString call = std::array{period.r1, period.r2, period.r3}[r].trimmed();
                // Only five-character times such as "13:30" count. A later period overwrites an
                // earlier one's time for the same slot.
                if (call.size() == 5) {
                    day.rollCallSet[r] = true;
                    day.rollCallTimes[r] = call;
                }
            }
        }
    }
    auto& starts = day.windows.starts;
    auto& ends = day.windows.ends;
    if (!rows.isEmpty()) {
        // The first period seeds the first flagged part; 3 means no part was flagged.
        const size_t first = morning ? 0 : afternoon ? 1 : evening ? 2 : 3;
        if (first < 3) {
            starts[first] = rows.first().S;
            ends[first] = rows.first().E;
        }
    }
    const QString& limit = in.breakLimit;
    // Example: with a 30-minute limit, a morning ending 10:00 followed by a period at 10:10
    // extends the morning end. A period at 13:30 instead starts the afternoon window.
    for (const Row& r : rows) {
        const auto gap = [&](const QString& x) { return TimeArithmetic(r.S, u"-"_s, x, &m_prompter); };
        if (morning && r.S >= ends[0] && gap(ends[0]) < limit)
            ends[0] = r.E;
        if (afternoon && r.S >= ends[0] && !(gap(ends[0]) < limit)) {
            starts[1] = r.S;
            ends[1] = r.E;
        }
        if (afternoon && r.S >= ends[1] && gap(ends[1]) < limit)
            ends[1] = r.E;
        if (evening && r.S >= ends[1] && !(gap(ends[1]) < limit)) {
            starts[2] = r.S;
            ends[2] = r.E;
        }
        if (evening && r.S >= ends[2] && gap(ends[2]) < limit)
            ends[2] = r.E;
    }
    // A boundary is merged only when both neighbouring parts exist and the break between them is
    // not over the limit.
    day.mergeMorning = morning && afternoon && !(TimeArithmetic(starts[1], u"-"_s, ends[0], &m_prompter) > limit);
    day.mergeEvening = afternoon && evening && !(TimeArithmetic(starts[2], u"-"_s, ends[1], &m_prompter) > limit);
    // HHMM forms are what MergeRow compares signs against.
    day.morningEnd = ColonTimeToHHMM(ends[0]);
    day.afternoonStart = ColonTimeToHHMM(starts[1]);
    day.afternoonEnd = ColonTimeToHHMM(ends[1]);
    day.eveningStart = ColonTimeToHHMM(starts[2]);
    // Applied last, so the late and early limits come from the final windows.
    day.windows.applyTolerance(in.tolerance);
    return day;
}

// Applies boundary merging to the stored hours rows of one date. Only rows whose times changed are
// written back. A failure stops at once and hands back the engine text.
bool ApprovedHours::MergeBoundarySigns(const QString& rocDate, const DayConfig& day, QString* error)
{
    // Nothing to merge, so the store is not read.
    if (!day.mergeMorning && !day.mergeEvening)
        return true;
    const ReportStore store(m_dm.Con1());
    auto read = store.hoursRowsOf(rocDate);
    if (!read) {
        if (error)
            *error = read.error().engine;
        return false;
    }
    QList<EvaluationRow> rows = std::move(read).value();
    // Kept to detect which rows the merge changed.
    const QList<EvaluationRow> before = rows;
    MergeBoundarySigns(rows, day);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const EvaluationRow& row = rows.at(i);
        if (row.oTime == before.at(i).oTime && row.iTime == before.at(i).iTime)
            continue;
        const auto updated = store.updateBoundaryTimes(row);
        if (!updated) {
            if (error)
                *error = updated.error().engine;
            return false;
        }
    }
    return true;
}

// In-memory form used while building rows; MergeRow does the work for each row.
void ApprovedHours::MergeBoundarySigns(QList<EvaluationRow>& rows, const DayConfig& day)
{
    if (!day.mergeMorning && !day.mergeEvening)
        return;
    for (EvaluationRow& row : rows)
        MergeRow(row, day);
}

// Returns false after showing the failure. Tables recreated before a failure stay in their partly
// written state under the committed transaction.
bool ApprovedHours::ComputeApprovedHours(const ReportInputs& in, const ReportProgress& progress, QString* error)
{
    QString engine;
    ReportStore store(m_dm.Con1());
    // Keeps the engine's text of a failed step for the message.
    const auto failedStep = [&engine](const auto& step) {
        if (step)
            return false;
        engine = step.error().engine;
        return true;
    };
    const QString number = in.courseId.trimmed();
    const HoursRules rules{in.tolerance, in.minutesPerHour, in.rollCallDeadline};
    AttendanceEvaluation credit(m_dm, m_settings, m_prompter);

    // Every sign of the workshop number from its first day on, by date, course key, person and
    // time. The query follows the sign index (key, person, date), so the database sorts nothing;
    // the few dates are put in order here, and so are the times of one person's key and date.
    QList<Sign> signs;
    // Without a workshop number the prefix would take in the signs of every workshop.
    if (!number.isEmpty()) {
        // Signs are read from the report's start date on.
        const auto read = SignStore::signsFrom(m_dm.Con1(), number, rocOf(in.dateStart));
        if (failedStep(read))
            return failed(error, engine);
        // Seven-character "YYYMMDD" texts have a fixed width, so the map's text order is date
        // order.
        QMap<QString, QList<Sign>> byDate;
        for (const SignStore::ReportSign& s : *read) {
            const QString date = s.date.trimmed();
            byDate[date].append({s.idno.trimmed(), date, s.time.trimmed(), s.kind.trimmed(), s.key.trimmed()});
        }
        // Signs of one course key and person come next to each other in index order, so runs of
        // them can be sorted alone.
        const auto sameGroup = [](const Sign& a, const Sign& b) {
            return a.key.compare(b.key, Qt::CaseInsensitive) == 0 && a.idno.compare(b.idno, Qt::CaseInsensitive) == 0;
        };
        for (QList<Sign>& day : byDate) {
            for (auto run = day.begin(); run != day.end();) {
                auto end = std::find_if(run, day.end(), [&](const Sign& x) { return !sameGroup(*run, x); });
                // stable_sort keeps the read order of equal times; time order makes the last
                // arrival and the last leave of a run win below.
                std::stable_sort(run, end, [](const Sign& a, const Sign& b) { return a.time < b.time; });
                run = end;
            }
            signs.append(day);
        }
    }
    const auto roleRead = store.rosterRoles(in.workshopKey);
    if (failedStep(roleRead))
        return failed(error, engine);
    const QHash<QString, QString>& roles = *roleRead;
    // Sets how many columns the credit table gets.
    const int widest = store.widestDay(in.workshopKey);

    QList<ScoreUnit> units;
    {
        const auto read = store.periods(in.workshopKey);
        if (failedStep(read))
            return failed(error, engine);
        for (const ReportStore::Period& p : *read) {
            ScoreUnit u;
            u.rocDate = rocOf(p.dateStart.trimmed());
            u.timeStart = p.timeStart.trimmed();
            u.timeEnd = p.timeEnd.trimmed();
            u.cno2 = p.cno2.trimmed();
            // The start time is appended so that two periods of one course on one date get
            // different codes.
            u.courseCode = p.cno4.trimmed() + u.timeStart;
            u.hours = TextToInt(p.hours.trimmed(), &m_prompter);
            u.subject = p.subject.trimmed();
            u.noonRsTime = p.noonRS.trimmed();
            u.noonReTime = p.noonRE.trimmed();
            u.nightRsTime = p.nightRS.trimmed();
            u.nightReTime = p.nightRE.trimmed();
            u.noonRs = breakStart(u.noonRsTime);
            u.noonRe = breakEnd(u.noonReTime);
            u.nightRs = breakStart(u.nightRsTime);
            u.nightRe = breakEnd(u.nightReTime);
            units.append(u);
        }
    }
    // With no class periods, the workshop itself becomes the only unit. If the workshop row is
    // absent too, units stays empty and no score rows are written.
    const bool workshopMode = units.isEmpty();
    if (workshopMode) {
        const auto read = store.workshopOrError(in.workshopKey);
        if (failedStep(read))
            return failed(error, engine);
        if (const std::optional<ReportStore::Workshop>& w = *read) {
            ScoreUnit u;
            u.rocDate = rocOf(w->dateStart.trimmed());
            // Cut to "HH:MM".
            u.timeStart = w->timeStart.trimmed().left(5);
            u.timeEnd = w->timeEnd.trimmed().left(5);
            u.cno2 = w->cno2.trimmed();
            u.courseCode = w->cno4.trimmed() + w->timeStart.trimmed();
            u.hours = TextToInt(w->totHours.trimmed(), &m_prompter);
            u.subject = w->course.trimmed();
            units.append(u);
        }
    }
    // Without class periods no sign can carry the workshop's course code (the kiosk asks for a
    // course, the roster's manual sign-in stores the workshop key): the signs under the workshop
    // key count for its single unit as well.
    const QString workshopUnitCode = workshopMode && !units.isEmpty() ? units.first().courseCode : QString();

    // From here the guard commits and ends progress on every return, failures included.
    store.begin();
    struct Finish {
        ReportStore& store;
        const ReportProgress& progress;
        ~Finish()
        {
            store.commit();
            progress.end();
        }
    } finish{store, progress};

    // Both tables are rebuilt on every run.
    if (failedStep(store.recreate(ReportStore::Rpt300, ReportStore::CreditColumns(widest)))
        || failedStep(store.recreate(ReportStore::Rpt200, ReportStore::HoursLayoutColumns())))
        return failed(error, engine);

    // Sign pass, one date at a time: the rows of a date are merged at its boundaries once the
    // date is done, stored, and kept by course code for the hours below.
    progress.begin(int(signs.size()));
    credit.BeginCredits();
    QString current;
    QString currentIso;
    DayConfig day;
    QList<EvaluationRow> rows;
    QHash<QString, qsizetype> rowOf;
    QHash<QString, QHash<QString, QList<EvaluationRow>>> rowsByDate;
    // Stores the finished date's rows after boundary merging. It files them under the date and the
    // upper-case course code, then empties the per-date state.
    const auto flush = [&]() {
        // Before the first date there is nothing to store.
        if (current.isEmpty())
            return true;
        MergeBoundarySigns(rows, day);
        if (failedStep(store.insertRows(rows, true)))
            return false;
        QHash<QString, QList<EvaluationRow>>& byCode = rowsByDate[current];
        // Moved out, which is fine because rows is cleared below.
        for (EvaluationRow& r : rows)
            byCode[r.cno4.toUpper()].append(std::move(r));
        // Trainees of a course in IDNO order, as the table would give them (the signs mostly
        // came in that order already).
        const auto byId = [](const EvaluationRow& a, const EvaluationRow& b) {
            return a.idno.compare(b.idno, Qt::CaseInsensitive) < 0;
        };
        for (QList<EvaluationRow>& list : byCode)
            if (!std::is_sorted(list.begin(), list.end(), byId))
                std::stable_sort(list.begin(), list.end(), byId);
        rows.clear();
        rowOf.clear();
        return true;
    };
    for (qsizetype i = 0; i < signs.size(); ++i) {
        const Sign& s = signs.at(i);
        // At a new date the previous date is flushed first, and the windows are computed once for
        // each date.
        if (s.date != current) {
            if (!flush())
                return failed(error, engine);
            current = s.date;
            currentIso = isoOf(current);
            day = ComputeDayWindows(in, current);
        }
        // Signs under the workshop key itself go to the workshop unit. Any other key gives the
        // text after the workshop number, e.g. number "N1" and key "N1X" give "X".
        const QString code = !workshopUnitCode.isEmpty() && s.key.compare(in.workshopKey, Qt::CaseInsensitive) == 0
                                 ? workshopUnitCode
                                 : s.key.mid(number.size()).trimmed();
        // One row per person and course code within a date, matched case-insensitively. The
        // separator keeps "AB"+"C" apart from "A"+"BC".
        const QString rowKey = s.idno.toUpper() + u'\x1f' + code.toUpper();
        auto found = rowOf.constFind(rowKey);
        if (found == rowOf.constEnd()) {
            EvaluationRow fresh;
            fresh.idno = s.idno;
            fresh.cno4 = code;
            fresh.ioDate = current;
            fresh.jobType = roles.value(s.idno.toUpper());
            rows.append(fresh);
            found = rowOf.insert(rowKey, rows.size() - 1);
        }
        EvaluationRow& row = rows[*found];
        // Negative means the kind is not an arrival or a leave; kind "9" is a roll-call sign.
        const int part = PartOfKind(s.kind);
        if (part >= 0) {
            const size_t p = size_t(part);
            if (IsArrivalKind(s.kind)) {
                row.iTime[p] = s.time;
                if (IsLate(s.time, day.windows.lateLimits[p]))
                    row.istat[p] = Late;
            } else {
                row.oTime[p] = s.time;
                if (IsEarly(s.time, day.windows.earlyLimits[p]))
                    row.ostat[p] = Early;
                // The credit uses the arrival seen so far. Because times are sorted, that is any
                // earlier arrival of the part.
                row.scr[p] = credit.CreditedHours(in, currentIso, row.iTime[p], row.oTime[p], s.idno);
            }
        } else if (s.kind == u"9"_s) {
            // The slot is picked by the "12:00" and "18:00" boundaries.
            row.pTime[size_t(RollCallSlot(s.time, u"12:00"_s, u"18:00"_s))] = s.time;
        }
        progress.advance(int(i + 1));
    }
    // Nothing looks rows of IO_RPT200 (hours layout) or IO_RPT300 up one by one: no index to write.
    if (!flush() || !credit.WriteCredits(&engine))
        return failed(error, engine);

    // Hours per course and trainee.
    if (failedStep(store.recreate(ReportStore::Score, ReportStore::ScoreColumns())))
        return failed(error, engine);


    // The first course of each date decides whether its breaks count at all.
    QHash<QString, bool> firstHasBreaks;
    // Only the first unit of each date in period order is checked. In workshop mode nothing is
    // inserted, so every date reads as false.
    for (const ScoreUnit& u : units)
        if (!workshopMode && !firstHasBreaks.contains(u.rocDate))
            firstHasBreaks.insert(u.rocDate, !u.noonRs.isEmpty() || !u.nightRs.isEmpty());

    QHash<QString, DayConfig> days;
    QList<ReportStore::ScoreRow> scores;

    for (ScoreUnit& u : units) {
        // Windows are computed once per date and cached.
        if (!days.contains(u.rocDate))
            days.insert(u.rocDate, ComputeDayWindows(in, u.rocDate));
        const DayConfig& unitDay = days[u.rocDate];
        // Like the break starts, the unit start takes "59" so that its whole minute counts.
        u.S = hhmm(u.timeStart) + u"59"_s;
        u.E = hhmm(u.timeEnd);
        // Dates whose first course has no breaks, and workshop mode, score every unit as a single
        // morning part.
        u.pattern = workshopMode || !firstHasBreaks.value(u.rocDate, false) ? u"100"_s
                                                                             : CoursePattern(u.S, u.noonRs, u.nightRs);
        // A missing date or code yields an empty list, so units with no signs get no score rows.
        for (const EvaluationRow& r : rowsByDate.value(u.rocDate).value(u.courseCode.toUpper())) {
            const ScoreLine line = ScoreRow(u, r, unitDay, rules);
            ReportStore::ScoreRow score{number, r.idno, u.rocDate, u.cno2, u.courseCode, TimeTextToHHColonMM(u.S),
                                        TimeTextToHHColonMM(u.E), {}, u.subject, line.remark, line.gHours, u.hours};
            for (size_t t = 0; t < score.t.size(); ++t)
                score.t[t] = TimeTextToHHColonMM(line.t[t]);
            scores.append(score);
        }
    }
    // The Score table is indexed by IDNO after the insert.
    if (failedStep(store.insertScores(scores)) || failedStep(store.indexByIdno(ReportStore::Score)))
        return failed(error, engine);
    return true;
}

// Both exports share exportFile; they differ only in file ending and permit flag.
ApprovedHoursResult ApprovedHours::HoursPerCourse(const ReportInputs& in, const ReportProgress& progress)
{
    return exportFile(in, u"_HoursPerCourse.csv"_s, progress, false);
}

ApprovedHoursResult ApprovedHours::PermitHours(const ReportInputs& in, const ReportProgress& progress)
{
    return exportFile(in, u"_PermitHours.csv"_s, progress, true);
}

// Runs the full computation and then writes one CSV into the export folder. result.ok becomes true
// only after the file is written; every failure leaves the error text and shows a message.
ApprovedHoursResult ApprovedHours::exportFile(const ReportInputs& given, const QString& ending,
                                              const ReportProgress& progress, bool permit)
{
    ApprovedHoursResult result;
    // Settings are read afresh for every run.
    const ReportInputs in = ReadReportInputs(m_dm, m_settings, given.workshopKey, &m_prompter);
    if (!ComputeApprovedHours(in, progress, &result.error))
        return result;
    const ReportStore store(m_dm.Con1());
    // Counted from the Score table just rebuilt.
    result.scoreRows = store.scoreRowCount();

    const QString number = in.courseId.trimmed();
    QString folderError;
    const QString folder = ReportExportFolder(m_settings, number, &folderError);
    if (folder.isEmpty()) {
        result.error = folderError;
        m_prompter.message(u"匯出資料夾無法建立：\n"_s + folderError, Prompter::Kind::Error);
        return result;
    }
    // The file name is the workshop number plus the ending, with native separators.
    result.fileName = QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(folder)).filePath(number + ending));

    GridTable table;
    if (permit) {
        // Roster hours are written to the store first and then read back for the file.
        if (const auto written = store.writeRosterHours(in.workshopKey, Elective); !written) {
            failed(&result.error, written.error().engine);
            return result;
        }
        table.titles = {u"講習編號"_s, u"身分證字號"_s, u"姓名"_s, u"時數"_s, u"選修"_s};
        const auto read = store.rosterHours(in.workshopKey);
        if (!read) {
            failed(&result.error, read.error().engine);
            return result;
        }
        for (const QStringList& v : *read)
            table.rows.append({v.at(0).left(11), v.at(1), v.at(2), v.at(3), v.at(4)});
    } else {
        table.titles = {u"講習編號"_s, u"身分證字號"_s, u"課程科目"_s, u"日期"_s,   u"開課起時"_s,
                        u"開課迄時"_s, u"開課時數"_s,   u"起時"_s,     u"迄時"_s, u"時數"_s,
                        u"必選修"_s,   u"課程名稱"_s,   u"備註"_s};
        const auto read = store.scoreLines();
        if (!read) {
            failed(&result.error, read.error().engine);
            return result;
        }
        for (const QStringList& line : *read) {
            const auto v = [&line](int c) { return line.at(c); };
            // Returns the first non-blank text of the list, or an empty one.
            const auto first = [](std::initializer_list<QString> texts) {
                for (const QString& t : texts)
                    if (!t.trimmed().isEmpty())
                        return t;
                return QString();
            };
            // Start is the first non-blank of columns 7, 9, 11 and end the first non-blank of
            // columns 12, 10, 8. A trainee with only some parts thus gets one start and one end.
            table.rows.append({v(0), v(1), v(2), v(3), v(4), v(5), v(6), first({v(7), v(9), v(11)}),
                               first({v(12), v(10), v(8)}), v(13), v(14), v(15), v(16)});
        }
    }
    QString writeError;
    // A negative count means the file could not be written.
    result.exportedRows = WriteGridText(table, u","_s, result.fileName, &writeError);
    if (result.exportedRows < 0) {
        result.error = writeError;
        m_prompter.message(u"檔案無法寫入："_s + result.fileName + u'\n' + writeError, Prompter::Kind::Error);
        return result;
    }
    // Set only after both the computation and the write succeeded.
    result.ok = true;
    return result;
}
