#include "reports/AttendanceEvaluation.h"

#include "Fun/DateText.h"
#include "Fun/LikePrefix.h"
#include "Fun/Prompter.h"
#include "Fun/Statements.h"
#include "Fun/TextToInt.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "reports/ReportTables.h"
#include "workshop/CourseDayStrings.h"
#include "workshop/WorkshopRules.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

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
    return dm.QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {workshopKey}).toInt() >= 1;
}

QString AttendanceEvaluation::WorkshopDateText(const QString& dateStart)
{
    const QDate d = ParseDateText(dateStart.trimmed(), u"YYYY/MM/DD"_s);
    return FormatDateText(u"YYYMMDD"_s, d) + u'(' + WeekdayChar(d.dayOfWeek() % 7 + 1) + u')';
}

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
    const QString courseId =
        m_dm.QueryScalar(u"select CourseId from Courses where "_s + WorkshopRules::KeySql + u" = ? "_s, {in.workshopKey})
            .toString();
    r.signPrefix = courseId;
    r.date = in.dateStart;
    r.hasClassPeriods = HasClassPeriods(m_dm, in.workshopKey);
    if (!r.hasClassPeriods) {
        r.pickedDateText = WorkshopDateText(in.dateStart);
    } else {
        if (pickedDateText == Abort) {
            r.aborted = true;
            return r;
        }
        r.pickedDateText = pickedDateText;
        r.courseCode = courseCode;
        r.signPrefix = courseId + courseCode;
        r.lecturerId = m_dm.QueryScalar(u"select TeacherID from Course where INDEX_KEY like ? ESCAPE '\\' and CNO4 = ?"_s,
                                        {LikePrefix(courseId), courseCode.left(4)})
                           .toString();
    }
    if (in.dateStart != in.dateEnd)
        r.date = FormatDateText(u"YYYY/MM/DD"_s, ParseDateText(r.pickedDateText.left(7), u"YYYMMDD"_s));
    r.rocDate = FormatDateText(u"YYYMMDD"_s, ParseDateText(r.date, u"YYYY/MM/DD"_s));

    r.windows = ComputeCourseWindows(in, r.date, r.courseCode, &r.partFlags);

    // Read the signs first: the progress bar needs their number.
    QList<Sign> signs;
    // Without a workshop number the prefix would take in the signs of every workshop.
    if (!r.signPrefix.trimmed().isEmpty()) {
        QSqlQuery q(m_dm.Con1());
        QString error;
        if (!ReportTables::Select(q,
                                  u"select IDNO, IODATE, IOTIME, IOTYPE, IOWay from PSIO where INDEX_KEY like ? ESCAPE '\\' "
                                  "and IODATE = ? order by IDNO, IODATE, IOTIME"_s,
                                  {LikePrefix(r.signPrefix), r.rocDate}, &error)) {
            fail(r, error);
            return r;
        }
        while (q.next())
            signs.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                          q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    }
    QString error;
    const QHash<QString, QString> roles = ReportTables::RosterRoles(m_dm, in.workshopKey, &error);
    if (!error.isEmpty()) {
        fail(r, error);
        return r;
    }

    QSqlDatabase db = m_dm.Con1();
    const bool tx = db.transaction();
    const auto finish = [&](bool good) {
        if (tx)
            db.commit(); // rows posted so far stay, as with a failure half-way
        progress.end();
        return good;
    };

    const QList<CreditUnit>& units = unitsOf(in, r.date);
    int widest = 0;
    for (const CreditUnit& u : units)
        widest = qMax(widest, u.position);
    if (!ReportTables::Recreate(m_dm, ReportTables::Rpt200, ReportTables::SheetLayoutColumns(), &error)
        || !ReportTables::Recreate(m_dm, ReportTables::Rpt300, ReportTables::CreditColumns(widest), &error)) {
        fail(r, error);
        finish(false);
        return r;
    }
    m_creditColumns = qMax(8, widest);
    BeginCredits();

    progress.begin(int(signs.size()));
    QList<EvaluationRow> rows;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < signs.size(); ++i) {
        const Sign& s = signs.at(i);
        const QString id = s.idno.trimmed();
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
                row.scr[p] = CreditedHours(in, r.date, row.iTime[p], row.oTime[p], id);
            }
        } else if (s.kind == u"9"_s) {
            const size_t slot = size_t(RollCallSlot(s.time, u"12:45"_s, u"18:45"_s));
            row.pTime[slot] = s.time;
            if (in.photoOn)
                row.ppic[slot] = photo;
        }
        progress.advance(int(i + 1));
    }
    // The sheets look the rows up by IDNO, one roster entry at a time.
    if (!WriteCredits(&error) || !ReportTables::InsertRows(m_dm, rows, false, &error)
        || !ExecSqlQuiet(u"create index IX_IO_RPT200_IDNO on "_s + ReportTables::Rpt200 + u" (IDNO)"_s, db, {},
                         &error)) {
        fail(r, error);
        finish(false);
        return r;
    }
    finish(true);

    r.expected = m_dm.QueryScalar(u" select count(*) from  Booking where INDEX_KEY LIKE ? ESCAPE '\\' and JOBTYPE = ?"_s,
                                  {LikePrefix(in.workshopKey), u"學員"_s})
                     .toInt();
    r.present = int(rows.size() - r.lecturers.size());
    // Signers who are not on the roster count as present; they never make anyone less absent.
    r.absent = qMax(0, r.expected - r.present);
    for (const EvaluationRow& row : rows)
        for (size_t i = 0; i < 3; ++i)
            if (row.pTime[i] > u"0"_s)
                ++r.rollCalls[i];
    r.ok = true;
    return r;
}

PartWindows AttendanceEvaluation::ComputeCourseWindows(const ReportInputs& in, const QString& date,
                                                       const QString& courseCode, QString* partFlags) const
{
    PartWindows w;
    if (!HasClassPeriods(m_dm, in.workshopKey)) {
        const QString signType =
            m_dm.QueryScalar(u"select SignType from Courses where "_s + WorkshopRules::KeySql + u" = ? "_s, {in.workshopKey})
                .toString();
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

    QSqlQuery q(m_dm.Con1());
    QList<std::pair<QString, QString>> rows;
    if (ReportTables::Select(q,
                             u" select TimeStart, TimeEnd, noonRS, noonRE from Course where INDEX_KEY = ? "
                             "and DateStart = ? and COALESCE(CNo4,'') || COALESCE(TimeStart,'') = ? order by TimeStart"_s,
                             {in.workshopKey, date, courseCode})) {
        while (q.next()) {
            const QString S = q.value(0).toString().trimmed();
            const QString E = q.value(1).toString().trimmed();
            if (rows.isEmpty()) {
                w.starts[0] = S;
                w.ends[0] = E;
                // Split at the noon break when the course spans it.
                const QString noonRS = q.value(2).toString().trimmed();
                const QString noonRE = q.value(3).toString().trimmed();
                if (kindSlots.startsWith(u"1111"_s) && S < noonRS && E > noonRE) {
                    w.ends[0] = noonRS;
                    w.starts[1] = noonRE;
                    w.ends[1] = E;
                }
            }
            rows.append({S, E});
        }
    }
    ExtendWindows(w, rows, in.breakLimit);
    w.applyTolerance(in.tolerance);
    return w;
}

QList<CreditUnit> AttendanceEvaluation::CreditUnits(const ReportInputs& in, const QString& date) const
{
    QList<CreditUnit> units;
    QSqlQuery q(m_dm.Con1());
    if (ReportTables::Select(q, u" select TimeStart, TimeEnd, Hours from Course where INDEX_KEY = ? and DateStart = ? "
                                "order by TimeStart"_s,
                             {in.workshopKey, date})) {
        while (q.next())
            units.append({int(units.size()) + 1, q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                          TextToInt(q.value(2).toString(), &m_prompter)});
    }
    if (units.isEmpty())
        units.append({1, in.timeStart, in.timeEnd, TextToInt(in.totHours, &m_prompter)});
    return units;
}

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

bool AttendanceEvaluation::WriteCredits(QString* error)
{
    m_gathering = false;
    int widest = 0;
    for (const QList<int>& positions : std::as_const(m_creditPositions))
        for (int p : positions)
            widest = qMax(widest, p);
    if (!ReportTables::InsertCredits(m_dm, m_creditRows, m_creditPositions, widest, &m_creditColumns, error))
        return false;
    m_creditRows.clear();
    m_creditPositions.clear();
    return true;
}

bool AttendanceEvaluation::MarkCourseCredit(const QString& id, const QString& date, int position)
{
    if (m_gathering) {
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
    QString error;
    if (ReportTables::MarkCredit(m_dm, id, date, position, &m_creditColumns, &error))
        return true;
    m_prompter.message(ReportTables::FailureText(error), Prompter::Kind::Error);
    return false;
}
