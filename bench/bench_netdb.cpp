// The kiosk on the networked database: PostgreSQL over a local socket with 1,000,000 signs of
// older workshops, 28,000 roster rows, and a served workshop of 10,000 trainees in its seventh
// day, whose six earlier days hold 120,000 signs. Measures TolvinOK for a typed five-character
// entry; then two kiosk processes signing out 2,000 people each at once, 200 of them at both
// (each person stored once); then the morning peak: 20 kiosk processes, 300 trainees each
// arriving over 60 seconds, and in the same run its floor: 20 processes of bare libpq inserts at
// the same pace (tolvin_pgfloor). Prints the figures; exits non-zero when a target is missed.
//
// Usage: bench_netdb [libpq connection text]
//   default: the test server of TOLVIN_PG_INFO (scripts/pg-test-server.sh start <file>)
// The figures count only on a durable server (fsync and synchronous commit on, as a site's):
//   TOLVIN_PG_DURABLE=1 scripts/pg-test-server.sh start /tmp/durable.info
//   TOLVIN_PG_INFO=/tmp/durable.info build/bench/bench_netdb
// the benchmark says so when the server is not. Works in a schema of its own, dropped at the end.

#include "bench/BenchFloor.h"
#include "bench/BenchPercentile.h"
#include "bench/BenchServer.h"
#include "Fun/Clock.h"
#include "tests/support/ProgramContext.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "base/WorkingDatabase.h"
#include "kiosk/KioskDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int Signs = 1000000;
constexpr int ServedTrainees = 10000;
constexpr int EarlierDays = 6;
constexpr int Rounds = 2000;
// The race: each kiosk signs out its own 1,800 people and the same 200 shared ones.
constexpr int RaceOwn = 1800;
constexpr int RaceShared = 200;
// The morning peak: trainees not yet signed in, 300 to each kiosk, arriving over 60 s.
constexpr int PeakKiosks = 20;
constexpr int PeakTrainees = 300;
constexpr int PeakSeconds = 60;
constexpr int PeakFirst = 4000;

// Workshop 0 runs a week up to today with the served trainees, who signed in and out on each
// earlier day; the other rows and the million signs belong to 39 older workshops. Filled on the
// server in a few statements.
bool fill(const QSqlDatabase& db)
{
    const QString served = QString::number(ServedTrainees - 1);
    const QStringList statements = {
        u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, Bookin, "
        "SignType, Signer) select '1130000' || lpad(w::text, 4, '0'), '00', '講習' || w, "
        "to_char(date '2024-05-01' - 7 * w - case when w = 0 then "_s + QString::number(EarlierDays)
            + u" else 0 end, 'YYYY/MM/DD'), to_char(date '2024-05-01' - 7 * w, 'YYYY/MM/DD'), case when w = 0 then "
              "repeat('1', "_s + QString::number(EarlierDays + 1) + u") else '1' end, "
              "'09:00', '17:00', true, '110000', '外部' from generate_series(0, 39) w"_s,
        u"insert into Course (INDEX_KEY, Subject, CNo4, DateStart, TimeStart, TimeEnd, Hours) select "
        "'1130000' || lpad(w::text, 4, '0') || '00', '法規', 'A001', to_char(date '2024-05-01' - 7 * w, "
        "'YYYY/MM/DD'), '09:00', '17:00', 8 from generate_series(1, 39) w"_s,
        u"insert into Course (INDEX_KEY, Subject, CNo4, DateStart, TimeStart, TimeEnd, Hours) select "
        "'1130000000000', '法規', 'A001', to_char(date '2024-05-01' - d, 'YYYY/MM/DD'), '09:00', '17:00', 8 "
        "from generate_series(0, "_s + QString::number(EarlierDays) + u") d"_s,
        u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) select '1130000000000', 'A1000' || "
        "lpad(p::text, 5, '0'), '00' || lpad(p::text, 5, '0'), '學員' || p, '逐筆' from generate_series(0, "_s
            + served + u") p"_s,
        u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) select '00', "
        "'00' || lpad(p::text, 5, '0'), lpad((extract(year from d) - 1911)::text, 3, '0') || to_char(d, 'MMDD'), "
        "case when k = 0 then '085500' else '170500' end, k::text, 'KB', 'N', '1130000000000A00109:00', 'Y' "
        "from generate_series(0, "_s + served + u") p, generate_series(0, 1) k, (select date '2024-05-01' - d as d "
        "from generate_series(1, "_s + QString::number(EarlierDays) + u") d) days"_s,
        u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) select '1130000' || lpad(w::text, 4, '0') || "
        "'00', 'A1' || lpad(w::text, 3, '0') || lpad(p::text, 5, '0'), lpad(w::text, 2, '0') || "
        "lpad(p::text, 5, '0'), '學員' || p, '逐筆' from generate_series(1, 39) w, generate_series(0, 461) p"_s,
        u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) select '00', "
        "lpad((1 + i % 39)::text, 2, '0') || lpad(((i / 39) % 462)::text, 5, '0'), "
        "lpad((extract(year from d) - 1911)::text, 3, '0') || to_char(d, 'MMDD'), '090000', ((i / 18018) % 2)::text, "
        "'KB', 'N', '1130000' || lpad((1 + i % 39)::text, 4, '0') || '00A00109:00', 'Y' from "
        "(select i, date '2024-05-01' - 1 - (i / 36036) % 700 as d from generate_series(0, 999999) i) s"_s,
        u"analyze"_s,
    };
    for (const QString& s : statements) {
        QString error;
        if (!ExecSqlQuiet(s, db, {}, &error)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

// What kiosk processes printed: every sign's time and how it ended. `notStarted` holds what the
// kiosks that could not start said; then none of them signed.
struct Kiosks {
    std::vector<double> ms;
    int ok = 0;
    int dup = 0;
    int err = 0;
    QStringList notStarted;
};

// Processes started one after the other (`command` gives the k-th program and its arguments, or
// an empty program with the reason it cannot start), as a site's kiosks are switched on, not all
// in the same instant on this one machine's few cores; each says "ready", then all begin when
// the start file appears and print a line "<entry> <ms> ok|dup|err" per sign.
Kiosks runProcesses(const QString& start, int count,
                    const std::function<QPair<QString, QStringList>(int, QString*)>& command,
                    const std::function<void()>& meanwhile)
{
    std::vector<std::unique_ptr<QProcess>> kiosks;
    Kiosks out;
    for (int k = 0; k < count; ++k) {
        QString why;
        const QPair<QString, QStringList> c = command(k, &why);
        if (c.first.isEmpty()) {
            out.notStarted.append(why);
            break;
        }
        auto p = std::make_unique<QProcess>();
        p->start(c.first, c.second);
        if (!p->waitForReadyRead(300000) || p->readLine().trimmed() != "ready")
            out.notStarted.append(u"process %1: "_s.arg(k + 1)
                                  + QString::fromLocal8Bit(p->readAllStandardError()).simplified());
        kiosks.push_back(std::move(p));
    }
    if (!out.notStarted.isEmpty()) {
        // The ready ones wait for the start file; they never get it.
        for (auto& k : kiosks) {
            k->kill();
            k->waitForFinished(10000);
        }
        return out;
    }
    QFile(start).open(QIODevice::WriteOnly);
    // `meanwhile` runs again and again while the kiosks sign.
    while (meanwhile && std::any_of(kiosks.begin(), kiosks.end(), [](const auto& k) {
               return !k->waitForFinished(0) && k->state() != QProcess::NotRunning;
           }))
        meanwhile();
    for (auto& k : kiosks) {
        k->waitForFinished(600000);
        for (const QByteArray& line : k->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3) {
                out.ms.push_back(f[1].toDouble());
                out.ok += f[2] == "ok";
                out.dup += f[2] == "dup";
                out.err += f[2] == "err";
            }
        }
    }
    return out;
}

QString startFile(const QTemporaryDir& temp)
{
    static int run = 0;
    return temp.filePath(u"start%1"_s.arg(++run));
}

// One kiosk process per list of entries, each with a program and data folder of its own (its own
// computer number, roster copy and queue) on the server `connection`.
Kiosks runKiosks(const QTemporaryDir& temp, const QString& connection, const QList<QStringList>& entries,
                 const QString& time, const QString& kind, int paceMs, const std::function<void()>& meanwhile = {})
{
    const QString start = startFile(temp);
    return runProcesses(
        start, int(entries.size()),
        [&](int k, QString* why) -> QPair<QString, QStringList> {
            const QString folder = temp.filePath(u"kiosk_"_s + QFileInfo(start).fileName() + u'_' + QString::number(k));
            if (!LayOutNetworkedKiosk(AppPaths(folder), QStringLiteral(TOLVIN_TEMPLATE_PATH), connection,
                                      PadNumber(k + 1, 2))) {
                *why = u"cannot lay out "_s + folder;
                return {};
            }
            QFile list(folder + u"/entries.txt"_s);
            if (!list.open(QIODevice::WriteOnly)) {
                *why = list.fileName() + u": "_s + list.errorString();
                return {};
            }
            list.write(entries.at(k).join(u'\n').toUtf8() + '\n');
            return {QStringLiteral(TOLVIN_KIOSKRACE_PATH),
                    {folder, start, list.fileName(), time, kind, QString::number(paceMs)}};
        },
        meanwhile);
}

// The floor of the morning peak: as many processes of bare libpq inserts (tolvin_pgfloor), each
// with as many rows at the same pace, on the same server.
Kiosks runFloor(const QTemporaryDir& temp, const QString& connection, int processes, int rows, int paceMs)
{
    const QString start = startFile(temp);
    return runProcesses(
        start, processes,
        [&](int k, QString*) -> QPair<QString, QStringList> {
            return {QStringLiteral(TOLVIN_PGFLOOR_PATH),
                    {connection, start, QString::number(rows), QString::number(paceMs), u"G"_s + PadNumber(k, 2) + u'_'}};
        },
        {});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchSchemaOnServer schema(argc, argv, u"bench_"_s);
    if (!schema.ok())
        return 2;
    const QString& text = schema.connection;
    QString error;

    QTemporaryDir temp;
    const AppPaths paths(temp.path());
    if (!LayOutNetworkedKiosk(paths, QStringLiteral(TOLVIN_TEMPLATE_PATH), text))
        return 2;
    ProgramContext program(paths.programFolder());
    TDM& dm = program.dm;
    SettableClock& clock = program.clock;
    ScriptedPrompter& prompter = program.prompter;
    AppContext& ctx = program.ctx;
    int rc = 0;
    {
        if (!OpenWorkingDatabase(ctx).opened) {
            std::fprintf(stderr, "%s\n", qPrintable(prompter.texts().join(u" | "_s)));
            return 2;
        }
        const QString fsync = dm.QueryScalar(u"select current_setting('fsync')"_s).toString();
        const QString syncCommit = dm.QueryScalar(u"select current_setting('synchronous_commit')"_s).toString();
        QElapsedTimer t;
        t.start();
        if (!fill(dm.Con1()))
            return 2;
        std::printf("database: %lld signs, %lld roster rows (filled in %.1f s)\n",
                    dm.QueryScalar(u"select count(*) from PSIO"_s).toLongLong(),
                    dm.QueryScalar(u"select count(*) from Booking"_s).toLongLong(), double(t.elapsed()) / 1000.0);
        std::fflush(stdout);

        KioskDesk desk(ctx, KioskDevices{});
        desk.FormActivate();
        desk.kindClick(u"0"_s, true);
        std::vector<double> sign;
        for (int n = 0; n < Rounds; ++n) {
            clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0).addSecs(n)));
            QElapsedTimer s;
            s.start();
            desk.entryConfirmed(u"0"_s + PadNumber(n, 4));
            sign.push_back(double(s.nsecsElapsed()) / 1e6);
            if (desk.errorVisible() || desk.lines()[0].hint != u"00"_s + PadNumber(n, 5)) {
                std::fprintf(stderr, "sign %d was not recorded: %s %s %s | %s\n", n,
                             qPrintable(desk.lines()[0].hint), qPrintable(desk.result().title),
                             qPrintable(desk.identification().errorText), qPrintable(prompter.texts().join(u" | "_s)));
                return 2;
            }
        }

        // Two kiosk processes sign out 2,000 people each at 12:00:00, 200 of them at both, each in
        // its own order.
        QList<QStringList> raceEntries(2);
        QList<int> shared(RaceShared);
        std::iota(shared.begin(), shared.end(), 2 * RaceOwn);
        for (int k = 0; k < 2; ++k) {
            QList<int> people(RaceOwn);
            std::iota(people.begin(), people.end(), k * RaceOwn);
            people += shared;
            std::shuffle(people.begin(), people.end(), std::mt19937(unsigned(k + 1)));
            for (const int p : people)
                raceEntries[k].append(u"0"_s + PadNumber(p, 4));
        }
        // Figures of kiosks that could not start would be no figures at all.
        const auto started = [](const Kiosks& k, const char* what) {
            if (k.notStarted.isEmpty())
                return true;
            std::fprintf(stderr, "%s: %lld kiosk(s) did not start:\n  %s\n", what, qint64(k.notStarted.size()),
                         qPrintable(k.notStarted.join(u"\n  "_s)));
            return false;
        };
        const QString signLoad = LoadAverage();
        std::printf("server: fsync %s, synchronous_commit %s\n", qPrintable(fsync), qPrintable(syncCommit));
        std::printf("TolvinOK on PostgreSQL (typed 5 characters, %d signs): median %.2f ms, p99 %.2f ms, max %.2f ms "
                    "(%s)\n",
                    Rounds, Percentile(sign, 0.5), Percentile(sign, 0.99), Percentile(sign, 1.0), qPrintable(signLoad));
        std::fflush(stdout);
        const Kiosks race = runKiosks(temp, text, raceEntries, u"12:00:00"_s, u"1"_s, 0);
        const QString raceLoad = LoadAverage();
        if (!started(race, "two kiosks"))
            return 2;
        const qint64 stored = dm.QueryScalar(u"select count(*) from PSIO where IOTYPE = '1' and IODATE = '1130501'"_s)
                                  .toLongLong();
        const qint64 people = dm.QueryScalar(u"select count(distinct IDNO) from PSIO where IOTYPE = '1' and IODATE = "
                                             "'1130501'"_s)
                                  .toLongLong();
        std::printf("two kiosks, %zu entries over %d people (%d at both): median %.2f ms, p99 %.2f ms; %d stored, %d "
                    "repeats, %d failed; %lld signs on the server for %lld people (%s)\n",
                    race.ms.size(), 2 * RaceOwn + RaceShared, RaceShared, Percentile(race.ms, 0.5),
                    Percentile(race.ms, 0.99), race.ok, race.dup, race.err, stored, people, qPrintable(raceLoad));
        std::fflush(stdout);

        // The morning peak: 20 kiosks, each with its own 300 trainees arriving one every 200 ms.
        QList<QStringList> peakEntries(PeakKiosks);
        for (int k = 0; k < PeakKiosks; ++k)
            for (int i = 0; i < PeakTrainees; ++i)
                peakEntries[k].append(u"0"_s + PadNumber(PeakFirst + k * PeakTrainees + i, 4));
        // Meanwhile this process is one more kiosk at the same pace, and beside each of its signs
        // times the floor: one row inserted and committed on the same server over a connection of
        // its own (people after those of the first measure, not yet signed in).
        std::vector<double> besideSign;
        std::vector<double> floor;
        QString floorError;
        if (!OpenPostgresConnection(u"floor"_s, text, &floorError)) {
            std::fprintf(stderr, "floor: %s\n", qPrintable(floorError));
            return 2;
        }
        const QSqlDatabase floorDb = QSqlDatabase::database(u"floor"_s, false);
        QSqlQuery bare(floorDb);
        if (!bare.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) values "
                          "('99', ?, '1130501', '094000', '9', 'KB', 'N', '1130000000000A00109:00', 'N')"_s)) {
            std::fprintf(stderr, "floor: %s\n", qPrintable(bare.lastError().text()));
            return 2;
        }
        int pairs = 0;
        QElapsedTimer pace;
        pace.start();
        const auto pairAtPace = [&] {
            if (pairs >= PeakFirst - Rounds || pace.elapsed() < qint64(pairs) * PeakSeconds * 1000 / PeakTrainees) {
                QThread::msleep(5);
                return;
            }
            clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 40).addSecs(pairs)));
            QElapsedTimer s;
            s.start();
            desk.entryConfirmed(u"0"_s + PadNumber(Rounds + pairs, 4));
            besideSign.push_back(double(s.nsecsElapsed()) / 1e6);
            if (desk.errorVisible() || desk.result().tone != SignResult::Tone::Stored)
                floorError = u"sign %1: "_s.arg(pairs) + desk.result().title;
            s.restart();
            bare.bindValue(0, QString(u"F"_s + PadNumber(pairs, 6)));
            if (!bare.exec())
                floorError = bare.lastError().text();
            floor.push_back(double(s.nsecsElapsed()) / 1e6);
            ++pairs;
        };
        const Kiosks peak = runKiosks(temp, text, peakEntries, u"09:40:00"_s, u"0"_s, PeakSeconds * 1000 / PeakTrainees,
                                      pairAtPace);
        const QString peakLoad = LoadAverage();
        if (!started(peak, "morning peak"))
            return 2;
        // The floor in the same run: the same processes' load as bare inserts, what the server
        // and this machine give without the program.
        const Kiosks floorPeak = runFloor(temp, text, PeakKiosks, PeakTrainees, PeakSeconds * 1000 / PeakTrainees);
        const QString floorLoad = LoadAverage();
        if (!started(floorPeak, "morning peak floor"))
            return 2;
        const QString peakPeople = u"IOTYPE = '0' and IODATE = '1130501' and IDNO >= '00"_s + PadNumber(PeakFirst, 5)
                                   + u"' and IDNO < '00"_s + PadNumber(PeakFirst + PeakKiosks * PeakTrainees, 5) + u"'"_s;
        const qint64 peakRows = dm.QueryScalar(u"select count(*) from PSIO where "_s + peakPeople).toLongLong();
        const qint64 peakDistinct = dm.QueryScalar(u"select count(distinct IDNO) from PSIO where "_s + peakPeople).toLongLong();
        const qint64 peakLost = qMax<qint64>(0, qint64(peak.ok) - peakDistinct);
        const qint64 peakDoubled = peakRows - peakDistinct;

        std::printf("morning peak, %d kiosks x %d trainees over %d s: %zu signs, median %.2f ms, p99 %.2f ms, max "
                    "%.2f ms; %d confirmed, %d failed; %lld lost, %lld doubled (%s)\n",
                    PeakKiosks, PeakTrainees, PeakSeconds, peak.ms.size(), Percentile(peak.ms, 0.5),
                    Percentile(peak.ms, 0.99), Percentile(peak.ms, 1.0), peak.ok, peak.err, peakLost, peakDoubled,
                    qPrintable(peakLoad));
        const double floorP99 = Percentile(floorPeak.ms, 0.99);
        std::printf("  floor: %d processes of bare libpq inserts (insert + commit in one statement) at the same pace, "
                    "%zu rows: median %.2f ms, p99 %.2f ms, max %.2f ms, %d failed (%s); sign p99 / floor p99 = %.1f\n",
                    PeakKiosks, floorPeak.ms.size(), Percentile(floorPeak.ms, 0.5), floorP99,
                    Percentile(floorPeak.ms, 1.0), floorPeak.err, qPrintable(floorLoad),
                    Percentile(peak.ms, 0.99) / floorP99);
        std::printf("  one more kiosk in the peak, %zu signs: median %.2f ms, p99 %.2f ms; floor beside each (bare "
                    "insert + commit on the server): median %.2f ms, p99 %.2f ms%s%s\n",
                    besideSign.size(), Percentile(besideSign, 0.5), Percentile(besideSign, 0.99), Percentile(floor, 0.5),
                    Percentile(floor, 0.99), floorError.isEmpty() ? "" : "; failed: ", qPrintable(floorError));
        bool ok = true;
        const auto target = [&ok](bool met, const char* what) {
            std::printf("%s %s\n", met ? "met   " : "MISSED", what);
            ok = ok && met;
        };
        target(fsync == u"on"_s && syncCommit == u"on"_s, "durable server (fsync and synchronous_commit on)");
        target(Percentile(sign, 0.5) < 5.0, "TolvinOK median < 5 ms");
        target(Percentile(sign, 0.99) < 20.0, "TolvinOK p99 < 20 ms");
        target(stored == people && stored == 2 * RaceOwn + RaceShared && race.err == 0
                   && race.ok == 2 * RaceOwn + RaceShared && race.dup == RaceShared,
               "two kiosks: each person stored once");
        target(Percentile(race.ms, 0.99) < 20.0, "two kiosks: p99 < 20 ms");
        target(peak.err == 0 && peak.ok == PeakKiosks * PeakTrainees && peakLost == 0 && peakDoubled == 0
                   && peakRows == PeakKiosks * PeakTrainees,
               "morning peak: 0 lost, 0 doubled");
        target(Percentile(peak.ms, 0.99) < 50.0, "morning peak: sign p99 < 50 ms");
        rc = ok ? 0 : 1;
        dm.closeWorking();
    }
    return rc;
}
