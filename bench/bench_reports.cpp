// Cost of the attendance reports on a large working database (1,000,000 signs of other
// workshops): approved hours of a workshop of 5 days x 6 class periods with 300 trainees
// (about 20,000 signs) and of the same workshop with 600 trainees, and the evaluation of one
// class period of 300 trainees. Most trainees sign every period and the day's roll call in
// time, so most score rows carry credited hours. Each approved-hours run alternates with its
// floor: the workshop's signs read through SQLite's C API. Prints the figures beside the floor
// and the load; exits non-zero when a target is missed.
//
// Usage: bench_reports [folder [--reuse]]   (default: a temporary folder, removed afterwards;
// --reuse measures again on the database an earlier run left in the folder)

#include "bench/BenchFloor.h"
#include "Fun/DateText.h"
#include "Fun/LikePrefix.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/AppPaths.h"
#include "bench/BenchFolder.h"
#include "base/TDM.h"
#include "reports/ApprovedHours.h"
#include "reports/AttendanceEvaluation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int FillerSigns = 1000000;
constexpr int Days = 5;
const QDate FirstDay(2024, 5, 6);
// Class periods of a day: start, end, hours, roll call. The roll call is held on the first day
// only: answers are looked up per class period, so a call every day would leave most score rows
// without credit and the hours unmeasured.
struct Period {
    const char16_t* start;
    const char16_t* end;
    int hours;
    const char16_t* r1;
};
const Period Periods[] = {{u"08:00", u"08:50", 1, u""},  {u"09:00", u"09:50", 1, u""},
                          {u"10:00", u"11:50", 2, u"10:10"}, {u"13:00", u"13:50", 1, u""},
                          {u"14:00", u"15:50", 2, u""},  {u"16:00", u"16:50", 1, u""}};

bool run(QSqlQuery& q, const QVariantList& args)
{
    for (const QVariant& v : args)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "insert failed\n");
        return false;
    }
    return true;
}

QString number(int w)
{
    return u"1130000"_s + PadNumber(w, 4);
}

QString personId(int w, int p)
{
    return u"A1"_s + PadNumber(w, 3) + PadNumber(p, 5);
}

// A workshop with its courses, roster and signs: sign-in and sign-out per trainee and period,
// and the roll calls of the periods that have one.
bool addWorkshop(TDM& dm, int w, int trainees, int* signs)
{
    QSqlDatabase db = dm.Con1();
    db.transaction();
    const QString key = number(w) + u"00"_s;
    QSqlQuery q(db);
    q.prepare(u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, "
              "TotHours, Bookin, SignType, Signer) values (?,'00','講習',?,?,'11111','08:00','17:00','40',1,"
              "'110000','外部')"_s);
    if (!run(q, {number(w), FormatDateText(u"YYYY/MM/DD"_s, FirstDay),
                 FormatDateText(u"YYYY/MM/DD"_s, FirstDay.addDays(Days - 1))}))
        return false;
    QSqlQuery course(db);
    course.prepare(u"insert into Course (INDEX_KEY, Subject, CNo2, CNo4, DateStart, TimeStart, TimeEnd, Hours, R1) "
                   "values (?,'科目','必修',?,?,?,?,?,?)"_s);
    for (int d = 0; d < Days; ++d)
        for (const Period& p : Periods)
            if (!run(course, {key, QString(u"C00"_s + QString::number(d)), FormatDateText(u"YYYY/MM/DD"_s, FirstDay.addDays(d)),
                              QString::fromUtf16(p.start), QString::fromUtf16(p.end), p.hours,
                              d == 0 ? QString::fromUtf16(p.r1) : QString()}))
                return false;
    QSqlQuery booking(db);
    booking.prepare(u"insert into Booking (INDEX_KEY, ID, NAME, JOBTYPE) values (?,?,'學員','學員')"_s);
    for (int t = 0; t < trainees; ++t)
        if (!run(booking, {key, personId(w, t)}))
            return false;
    QSqlQuery psio(db);
    psio.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                 "values ('00',?,?,?,?,'KB','N',?,'Y')"_s);
    for (int d = 0; d < Days; ++d) {
        const QString roc = FormatDateText(u"YYYMMDD"_s, FirstDay.addDays(d));
        for (const Period& p : Periods) {
            const QString start = QString::fromUtf16(p.start);
            const QString signKey = number(w) + u"C00"_s + QString::number(d) + start;
            const QString in = start.left(2) + start.mid(3, 2);
            const QString out = QString::fromUtf16(p.end).left(2) + QString::fromUtf16(p.end).mid(3, 2);
            for (int t = 0; t < trainees; ++t) {
                const QString sec = PadNumber(t % 60, 2);
                if (!run(psio, {personId(w, t), roc, QString(in + sec), u"0"_s, signKey})
                    || !run(psio, {personId(w, t), roc, QString(out + sec), u"1"_s, signKey}))
                    return false;
                *signs += 2;
                // One trainee in ten misses the roll call and earns nothing that day.
                if (d == 0 && *p.r1 && t % 10 != 0) {
                    const QString r = QString::fromUtf16(p.r1);
                    if (!run(psio, {personId(w, t), roc, QString(r.left(2) + r.mid(3, 2) + sec), u"9"_s, signKey}))
                        return false;
                    ++*signs;
                }
            }
        }
    }
    return db.commit();
}

bool fillOthers(TDM& dm)
{
    QSqlDatabase db = dm.Con1();
    db.transaction();
    QSqlQuery psio(db);
    psio.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                 "values ('00',?,?,?,?,'KB','N',?,'Y')"_s);
    for (int i = 0; i < FillerSigns; ++i) {
        const int w = 10 + i % 200;
        const QDate day = FirstDay.addDays(-700 + (i / 1000) % 1400);
        if (!run(psio, {personId(w, (i / 200) % 500), FormatDateText(u"YYYMMDD"_s, day), u"090000"_s,
                        QString::number(i % 2), QString(number(w) + u"C00109:00"_s)}))
            return false;
    }
    if (!db.commit())
        return false;
    QSqlQuery(db).exec(u"ANALYZE"_s);
    QSqlQuery(db).exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    return true;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing {
    double wall = -1; // ms
    double cpu = -1;  // ms of processor time
};

// Least wall and processor time of a few rounds: the machine is shared, and the least is the
// least disturbed.
Timing bestOf(int rounds, const std::function<bool()>& step)
{
    Timing best;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        if (!step())
            return {};
        const double wall = double(t.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - c0;
        best.wall = best.wall < 0 ? wall : std::min(best.wall, wall);
        best.cpu = best.cpu < 0 ? cpu : std::min(best.cpu, cpu);
    }
    return best;
}

// The floor of a report on a workshop: its signs read through the C API, in ms.
double readSignsMs(sqlite3* db, const QString& workshop)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select IDNO, IODATE, IOTIME, IOTYPE, INDEX_KEY from PSIO where INDEX_KEY like ? escape '\\'", -1, &st,
                       nullptr);
    // The program's own escaping, so the floor matches the same rows.
    const QByteArray like = LikePrefix(workshop).toString().toUtf8();
    sqlite3_bind_text(st, 1, like.constData(), int(like.size()), SQLITE_STATIC);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 5; ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    return bytes > 0 ? double(t.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure shows as soon as it is taken
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const bool reuse = argc > 2 && qstrcmp(argv[2], "--reuse") == 0;
    BenchFolder folder;
    if (reuse ? !folder.locate(root) : !folder.prepare(root, QStringLiteral(TOLVIN_TEMPLATE_PATH)))
        return 2;
    const QString& data = folder.data;
    const AppPaths paths(folder.program);
    Settings settings(paths.iniFile());
    settings.write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(data + u"/photos"_s));
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    QString error;
    if (!dm.openWorking(folder.workingFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    QElapsedTimer fillTime;
    fillTime.start();
    int small = 0;
    int large = 0;
    if (reuse) {
        small = dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY like ? ESCAPE '\\'"_s, {LikePrefix(number(1))}).toInt();
        large = dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY like ? ESCAPE '\\'"_s, {LikePrefix(number(2))}).toInt();
    } else if (!fillOthers(dm) || !addWorkshop(dm, 1, 300, &small) || !addWorkshop(dm, 2, 600, &large)) {
        return 2;
    }
    std::printf("database: %d signs (filled in %.1f s); workshop of 300 trainees: %d signs, of 600: %d signs\n",
                dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(), double(fillTime.elapsed()) / 1000.0, small,
                large);

    ApprovedHours hours(dm, settings, prompter);
    const ReportInputs in300 = ReadReportInputs(dm, settings, number(1) + u"00"_s, &prompter);
    const ReportInputs in600 = ReadReportInputs(dm, settings, number(2) + u"00"_s, &prompter);
    // The two sizes take turns, so that both meet the same load on the machine, and the times are
    // averaged: a run that crosses the journal's checkpoint size pays for the runs before it.
    Timing t300{0, 0};
    Timing t600{0, 0};
    double floor300 = 0;
    double floor600 = 0;
    int rows300 = 0;
    int rows600 = 0;
    int credited300 = 0;
    int credited600 = 0;
    BareInsert bare;
    if (!bare.open(folder.workingFile))
        return 2;
    const auto credited = [&dm] {
        return dm.QueryScalar(u"select count(*) from IO_SCORE00 where gHours > 0"_s).toInt();
    };
    constexpr int Rounds = 6;
    for (int round = 0; round < Rounds; ++round) {
        const Timing a = bestOf(1, [&] { return hours.ComputeApprovedHours(in300); });
        rows300 = dm.QueryScalar(u"select count(*) from IO_SCORE00"_s).toInt();
        credited300 = credited();
        const double fa = readSignsMs(bare.handle(), number(1));
        const Timing b = bestOf(1, [&] { return hours.ComputeApprovedHours(in600); });
        rows600 = dm.QueryScalar(u"select count(*) from IO_SCORE00"_s).toInt();
        credited600 = credited();
        const double fb = readSignsMs(bare.handle(), number(2));
        if (a.wall < 0 || b.wall < 0 || fa < 0 || fb < 0)
            return 2;
        t300 = {t300.wall + a.wall / Rounds, t300.cpu + a.cpu / Rounds};
        t600 = {t600.wall + b.wall / Rounds, t600.cpu + b.cpu / Rounds};
        floor300 += fa / Rounds;
        floor600 += fb / Rounds;
    }
    const Timing export300 = bestOf(5, [&] { return hours.PermitHours(in300).ok; });

    AttendanceEvaluation eval(dm, settings, prompter);
    const QString code = u"C00210:00"_s;
    const Timing evaluate = bestOf(5, [&] {
        return eval.EvaluateClassPeriod(in300, FormatDateText(u"YYYMMDD"_s, FirstDay.addDays(2)) + u"(三)"_s, code)
            .ok;
    });
    const int evaluated = dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt();
    if (t300.wall < 0 || t600.wall < 0 || export300.wall < 0 || evaluate.wall < 0 || !prompter.shown().isEmpty()) {
        std::fprintf(stderr, "a report run failed: %s\n", qPrintable(prompter.lastText()));
        return 2;
    }

    const double ratio = t600.wall / t300.wall;
    const double cpuRatio = t600.cpu / t300.cpu;
    std::printf("%s\n", qPrintable(LoadAverage()));
    std::printf("approved hours, 300 trainees: %.0f ms on average (processor %.0f ms; %d score rows, %d with credited "
                "hours); floor (its signs read through the C API, alternating) %.1f ms\n",
                t300.wall, t300.cpu, rows300, credited300, floor300);
    std::printf("approved hours, 600 trainees: %.0f ms on average (processor %.0f ms; %d score rows, %d with credited "
                "hours); floor %.1f ms\n",
                t600.wall, t600.cpu, rows600, credited600, floor600);
    std::printf("600 / 300 trainees: %.2f (processor %.2f)\n", ratio, cpuRatio);
    std::printf("approved hours with roster sums and CSV, 300 trainees: %.0f ms (processor %.0f ms)\n",
                export300.wall, export300.cpu);
    std::printf("evaluation of one class period, 300 trainees: %.1f ms (processor %.1f ms; %d rows)\n",
                evaluate.wall, evaluate.cpu, evaluated);

    bool ok = true;
    if (credited300 * 2 < rows300 || credited600 * 2 < rows600) {
        std::printf("MISSED: fewer than half of the score rows carry credited hours: the fixture measures no credit\n");
        ok = false;
    }
    if (t300.wall > 2000) {
        std::printf("MISSED: approved hours take more than 2 s\n");
        ok = false;
    }
    if (ratio > 2.0) {
        std::printf("MISSED: doubling the trainees more than doubles the time\n");
        ok = false;
    }
    if (evaluate.wall > 300) {
        std::printf("MISSED: the evaluation takes more than 300 ms\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
