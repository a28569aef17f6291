/*
 * Evaluates one class period into IO_RPT200 and IO_RPT300. EvaluateClassPeriod works out the date
 * and sign prefix, gets the part windows from ComputeCourseWindows, and reads the day's signs and
 * roster roles. It then recreates both tables and folds every sign into one EvaluationRow per
 * upper-cased ID. Each leave sign credits hours through CreditedHours, which takes the day's units
 * from the one-entry cache in unitsOf and hands each credited one-hour position to
 * MarkCourseCredit. Between BeginCredits and WriteCredits those marks are gathered in memory and
 * written in one go; outside that span MarkCourseCredit writes each mark at once.
 */
#include "reports/AttendanceEvaluation.h"

#include "Fun/DateText.h"
#include "Fun/Prompter.h"
#include "Fun/TextToInt.h"
#include "app/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "reports/ReportTables.h"
#include "stores/ReportStore.h"
#include "stores/SignStore.h"
#include "workshop/CourseDayStrings.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

const QString Abort = u"abort"_s;
const QString Late = u"遲到"_s;
const QString Early = u"早退"_s;
const QString Lecturer = u"講師"_s;

struct Sign {
    QString idno; // as stored
    QString date;
    QString time;
    QString kind;
    QString way;
};

} // namespace

// Builds the quoted list with a space after every ID and a comma before each one after the first;
// for example ["A1", "B2"] gives "('A1' ,'B2' )".
QString EvaluationResult::lecturerListText() const
{
    if (lecturers.isEmpty())
        return {};
    QString text = u"('"_s + lecturers.first() + u"' "_s;
    for (qsizetype i = 1; i < lecturers.size(); ++i)
        text += u",'"_s + lecturers.at(i) + u"' "_s;
    return text + u')';
}

AttendanceEvaluation::AttendanceEvaluation(TDM& dm, const Settings& settings, Prompter& prompter)
    : m_dm(dm), m_settings(settings), m_prompter(prompter)
{
}

bool AttendanceEvaluation::HasClassPeriods(const TDM& dm, const QString& workshopKey)
{
    return ReportStore(dm.Con1()).hasPeriods(workshopKey);
}

// QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, so "% 7 + 1" hands WeekdayChar 1 for
// Sunday, 2 for Monday and so on up to 7 for Saturday.
QString AttendanceEvaluation::WorkshopDateText(const QString& dateStart)
{
    const QDate d = ParseDateText(dateStart.trimmed(), u"YYYY/MM/DD"_s);
    return FormatDateText(u"YYYMMDD"_s, d) + u'(' + WeekdayChar(d.dayOfWeek() % 7 + 1) + u')';
}

// Records the engine text in the result, shows it formatted as an error message, and always
// returns false; callers return the result right after.
bool AttendanceEvaluation::fail(EvaluationResult& result, const QString& engineText)
{
    result.ok = false;
    result.error = engineText;
    m_prompter.message(ReportTables::FailureText(engineText), Prompter::Kind::Error);
    return false;
}

EvaluationResult AttendanceEvaluation::EvaluateClassPeriod(const ReportInputs& in, const QString& pickedDateText,
                                                           const QString& courseCode, const ReportProgress& progress)
{
    EvaluationResult r;
    ReportStore store(m_dm.Con1());
    const QString courseId = store.courseIdOf(in.workshopKey);
    r.signPrefix = courseId;
    r.date = in.dateStart;
    r.hasClassPeriods = HasClassPeriods(m_dm, in.workshopKey);
    // Without class periods the picked date and course are ignored, and the bare CourseId stays
    // the sign prefix, so every sign of the workshop on that date is taken.
    if (!r.hasClassPeriods) {
        r.pickedDateText = WorkshopDateText(in.dateStart);
    } else {
        // "abort" returns before any sign is read or any table is recreated, leaving ok false and
        // aborted true.
        if (pickedDateText == Abort) {
            r.aborted = true;
            return r;
        }
        r.pickedDateText = pickedDateText;
        r.courseCode = courseCode;
        r.signPrefix = courseId + courseCode;
        r.lecturerId = store.lecturerOf(courseId, courseCode.left(4));
    }
    // A one-day workshop keeps DateStart. Otherwise the first seven characters of the picked text,
    // the ROC "YYYMMDD", are turned back into "YYYY/MM/DD".
    if (in.dateStart != in.dateEnd)
        r.date = FormatDateText(u"YYYY/MM/DD"_s, ParseDateText(r.pickedDateText.left(7), u"YYYMMDD"_s));
    r.rocDate = FormatDateText(u"YYYMMDD"_s, ParseDateText(r.date, u"YYYY/MM/DD"_s));

    // Windows are fixed before the sign loop because every late or early mark below is compared
    // against their limits.
    r.windows = ComputeCourseWindows(in, r.date, r.courseCode, &r.partFlags);

    // Read the signs first: the progress bar needs their number.
    QList<Sign> signs;
    // Without a workshop number the prefix would take in the signs of every workshop.
    if (!r.signPrefix.trimmed().isEmpty()) {
        const auto read = SignStore::signsOfDay(m_dm.Con1(), r.signPrefix, r.rocDate);
        if (!read) {
            fail(r, read.error().engine);
            return r;
        }
        for (const SignStore::ReportSign& s : *read)
            signs.append({s.idno, s.date.trimmed(), s.time.trimmed(), s.kind.trimmed(), s.way.trimmed()});
    }
    // Roles are looked up below with the trimmed, upper-cased ID. An ID missing from the roster
    // gets an empty job type.
    const auto roleRead = store.rosterRoles(in.workshopKey);
    if (!roleRead) {
        fail(r, roleRead.error().engine);
        return r;
    }
    const QHash<QString, QString>& roles = *roleRead;

    // finish commits on success and on failure alike, so rows posted before a failing step are
    // kept.
    store.begin();
    const auto finish = [&](bool good) {
        store.commit(); // rows posted so far stay, as with a failure half-way
        progress.end();
        return good;
    };
    QString error;
    // Returns true on failure and copies the engine text into error. This lets the chained "||"
    // conditions stop at the first failing step.
    const auto failed = [&](const StoreResult<void>& step) {
        if (step)
            return false;
        error = step.error().engine;
        return true;
    };

    const QList<CreditUnit>& units = unitsOf(in, r.date);
    int widest = 0;
    for (const CreditUnit& u : units)
        widest = qMax(widest, u.position);
    if (failed(store.recreate(ReportStore::Rpt200, ReportStore::SheetLayoutColumns()))
        || failed(store.recreate(ReportStore::Rpt300, ReportStore::CreditColumns(widest)))) {
        fail(r, error);
        finish(false);
        return r;
    }
    // IO_RPT300 is treated as at least 8 credit columns wide even when the day has fewer units.
    m_creditColumns = qMax(8, widest);
    // From here on, MarkCourseCredit gathers marks in memory instead of writing one row per leave
    // sign.
    BeginCredits();

    progress.begin(int(signs.size()));
    QList<EvaluationRow> rows;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < signs.size(); ++i) {
        const Sign& s = signs.at(i);
        const QString id = s.idno.trimmed();
        // Signs whose IDs differ only in case share one row, and the row keeps the trimmed
        // spelling of the first sign seen. A later sign of the same kind and part overwrites the
        // earlier time in that row.
        const QString idKey = id.toUpper();
        auto found = rowOf.constFind(idKey);
        if (found == rowOf.constEnd()) {
            EvaluationRow fresh;
            fresh.idno = id;
            fresh.jobType = roles.value(idKey);
            if (fresh.jobType == Lecturer)
                r.lecturers.append(id);
            rows.append(fresh);
            found = rowOf.insert(idKey, rows.size() - 1);
        }
        EvaluationRow& row = rows[*found];
        const QString photo = in.photoOn
                                  ? PhotoFileName({in.workshopKey, s.idno, s.date, s.time, s.kind, s.way})
                                  : QString();
        // Kinds "0" to "5" map to parts 0 to 2, even kinds being arrivals; for example "3" is the
        // afternoon leave. Kind "9" is a roll call, and any other kind only moves the progress
        // bar.
        const int part = PartOfKind(s.kind);
        if (part >= 0) {
            const size_t p = size_t(part);
            if (IsArrivalKind(s.kind)) {
                row.iTime[p] = s.time;
                if (in.photoOn)
                    row.ipic[p] = photo;
                if (IsLate(s.time, r.windows.lateLimits[p]))
                    row.istat[p] = Late;
            } else {
                row.oTime[p] = s.time;
                if (in.photoOn)
                    row.opic[p] = photo;
                if (IsEarly(s.time, r.windows.earlyLimits[p]))
                    row.ostat[p] = Early;
                // Hours are computed at the leave sign from whatever arrival the row holds so far.
                // A leave with no earlier arrival gives 0, because CreditHours returns 0 on an
                // empty arrival.
                row.scr[p] = CreditedHours(in, r.date, row.iTime[p], row.oTime[p], id);
            }
        } else if (s.kind == u"9"_s) {
            // A roll call at "124500" sorts before "12:45" (digit 4 before ":"), so it lands in
            // slot 0, while "130000" lands in slot 1.
            const size_t slot = size_t(RollCallSlot(s.time, u"12:45"_s, u"18:45"_s));
            row.pTime[slot] = s.time;
            if (in.photoOn)
                row.ppic[slot] = photo;
        }
        progress.advance(int(i + 1));
    }
    // The sheets look the rows up by IDNO, one roster entry at a time.
    if (!WriteCredits(&error) || failed(store.insertRows(rows, false)) || failed(store.indexByIdno(ReportStore::Rpt200))) {
        fail(r, error);
        finish(false);
        return r;
    }
    finish(true);

    // Counts are taken after the commit. Every non-lecturer signer counts as present, whether or
    // not they are on the roster.
    r.expected = store.rosterCount(in.workshopKey, u"學員"_s);
    r.present = int(rows.size() - r.lecturers.size());
    // Signers who are not on the roster count as present; they never make anyone less absent.
    r.absent = qMax(0, r.expected - r.present);
    // An empty time sorts before "0" and any time text after it, so this counts the signers who
    // have a time in each roll-call slot.
    for (const EvaluationRow& row : rows)
        for (size_t i = 0; i < 3; ++i)
            if (row.pTime[i] > u"0"_s)
                ++r.rollCalls[i];
    r.ok = true;
    return r;
}

// Without class periods, the characters at positions 0, 2 and 4 of SignType select which parts get
// the workshop's whole start-to-end window. With class periods, the windows come from the course's
// periods on that date.
PartWindows AttendanceEvaluation::ComputeCourseWindows(const ReportInputs& in, const QString& date,
                                                       const QString& courseCode, QString* partFlags) const
{
    PartWindows w;
    if (!HasClassPeriods(m_dm, in.workshopKey)) {
        const QString signType = ReportStore(m_dm.Con1()).signTypeOf(in.workshopKey);
        for (int p = 0; p < 3; ++p) {
            if (signType.mid(2 * p, 1) != u"1"_s)
                continue;
            const size_t i = size_t(p);
            w.starts[i] = in.timeStart;
            w.ends[i] = in.timeEnd;
            w.lateLimits[i] = LateLimit(w.starts[i], in.tolerance);
            w.earlyLimits[i] = EarlyLimit(w.ends[i], in.tolerance);
        }
        if (partFlags)
            *partFlags = signType;
        return w;
    }

    const QString kindSlots = get_IOtypeTimeString_new(m_dm.Con1(), in.workshopKey, date, courseCode).kindSlots;
    if (partFlags)
        *partFlags = kindSlots;

    QList<std::pair<QString, QString>> rows;
    // A period that cannot be read leaves the windows empty, as one that is not there.
    if (const auto read = ReportStore(m_dm.Con1()).periodsOf(in.workshopKey, date, courseCode)) {
        for (const ReportStore::Period& period : *read) {
            const QString S = period.timeStart.trimmed();
            const QString E = period.timeEnd.trimmed();
            // The first period opens part 0. When the kind slots start with "1111" and the period
            // spans the noon break, it is split: 09:00–16:00 with noon 12:00–13:00 becomes
            // 09:00–12:00 for part 0 and 13:00–16:00 for part 1.
            if (rows.isEmpty()) {
                w.starts[0] = S;
                w.ends[0] = E;
                // Split at the noon break when the course spans it.
                const QString noonRS = period.noonRS.trimmed();
                const QString noonRE = period.noonRE.trimmed();
                if (kindSlots.startsWith(u"1111"_s) && S < noonRS && E > noonRE) {
                    w.ends[0] = noonRS;
                    w.starts[1] = noonRE;
                    w.ends[1] = E;
                }
            }
            // The first period is also passed on. ExtendWindows skips it because it starts before
            // the end it has just set.
            rows.append({S, E});
        }
    }
    // Tolerance is applied after extension, so the limits follow the final windows, including
    // those of parts left empty.
    ExtendWindows(w, rows, in.breakLimit);
    w.applyTolerance(in.tolerance);
    return w;
}

// Units are numbered 1, 2, … in the order the periods are read, with hours parsed by TextToInt. If
// there are no periods, or they cannot be read, the whole workshop becomes a single unit 1.
QList<CreditUnit> AttendanceEvaluation::CreditUnits(const ReportInputs& in, const QString& date) const
{
    QList<CreditUnit> units;
    if (const auto read = ReportStore(m_dm.Con1()).periodsOn(in.workshopKey, date)) {
        for (const ReportStore::Period& p : *read)
            units.append({int(units.size()) + 1, p.timeStart.trimmed(), p.timeEnd.trimmed(),
                          TextToInt(p.hours, &m_prompter)});
    }
    if (units.isEmpty())
        units.append({1, in.timeStart, in.timeEnd, TextToInt(in.totHours, &m_prompter)});
    return units;
}

// A one-entry cache keyed by workshop and date. The returned reference is to the member itself, so
// its contents change on the next call with another key.
const QList<CreditUnit>& AttendanceEvaluation::unitsOf(const ReportInputs& in, const QString& date)
{
    const QString key = in.workshopKey + u'|' + date;
    if (key != m_unitsKey) {
        m_units = CreditUnits(in, date);
        m_unitsKey = key;
    }
    return m_units;
}

int AttendanceEvaluation::CreditedHours(const ReportInputs& in, const QString& date, const QString& arrival,
                                        const QString& leave, const QString& id)
{
    QList<int> marked;
    const int hours = CreditHours(arrival, leave, unitsOf(in, date), in.tolerance, in.minutesPerHour, &marked);
    for (int position : marked)
        MarkCourseCredit(id, date, position);
    return hours;
}

void AttendanceEvaluation::BeginCredits()
{
    m_gathering = true;
    m_creditRows.clear();
    m_creditPositions.clear();
}

// Gathering ends before the write, even on failure, so later marks go straight to the store. The
// widest gathered position is passed so the store can widen the credit columns; the store updates
// m_creditColumns.
bool AttendanceEvaluation::WriteCredits(QString* error)
{
    m_gathering = false;
    int widest = 0;
    for (const QList<int>& positions : std::as_const(m_creditPositions))
        for (int p : positions)
            widest = qMax(widest, p);
    const auto written = ReportStore(m_dm.Con1()).insertCredits(m_creditRows, m_creditPositions, widest, &m_creditColumns);
    if (!written) {
        if (error)
            *error = written.error().engine;
        return false;
    }
    // The gathered marks are cleared only after a successful write; a failed write keeps them.
    m_creditRows.clear();
    m_creditPositions.clear();
    return true;
}

bool AttendanceEvaluation::MarkCourseCredit(const QString& id, const QString& date, int position)
{
    if (m_gathering) {
        // Marks are keyed by upper-cased ID, a unit-separator character and the date. A repeated
        // position for the same key is stored once, and rows keep the order in which they were
        // first credited.
        const QString key = id.toUpper() + u'\x1f' + date;
        auto found = m_creditPositions.find(key);
        if (found == m_creditPositions.end()) {
            m_creditRows.append({id, date});
            found = m_creditPositions.insert(key, {});
        }
        if (!found->contains(position))
            found->append(position);
        return true;
    }
    // Outside a gathering run each mark is written directly. A failure is shown as an error
    // message and returns false.
    const auto marked = ReportStore(m_dm.Con1()).markCredit(id, date, position, &m_creditColumns);
    if (marked)
        return true;
    m_prompter.message(ReportTables::FailureText(marked.error().engine), Prompter::Kind::Error);
    return false;
}
