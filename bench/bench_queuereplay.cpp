// The offline queue sent to the server: 1,000 signs a kiosk queued while the server was away,
// sent through the sign store (duplicate rule on arrival, once only) to PostgreSQL over a local
// socket holding 1,000,000 signs. Then a kiosk working offline signs trainees at a trainee's pace
// (one every 2.5 s, run ten times faster) while its thread sends 3,000 queued signs, then with no
// backlog, in alternating rounds; beside each sign a bare SQLite insert and commit in the same
// folder is timed (the floor). Prints the figures, the speed of the sending among them; exits
// non-zero when a target is missed (replay < 5 s; signing during a send p99 < 100 ms and none
// refused).
//
// Usage: bench_queuereplay [libpq connection text]
//   default: the test server of TOLVIN_PG_INFO (scripts/pg-test-server.sh start <file>)
// Works in a schema of its own, dropped at the end.

#include "bench/BenchFloor.h"
#include "bench/BenchServer.h"
#include "Fun/Clock.h"
#include "tests/support/ProgramContext.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/NetDatabase.h"
#include "base/TDM.h"
#include "base/WorkingDatabase.h"
#include "bench/BenchPercentile.h"
#include "Fun/SettingKeys.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/OfflineDesk.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int Queued = 1000;
constexpr int Repeats = 100; // of them, people who had signed already

constexpr int SendQueued = 3000;
constexpr int Rounds = 6;
constexpr int NoBacklogSigns = 40;
// A trainee every 2.5 s at a kiosk, ten times faster: the kiosk's own signs come as they would,
// not back to back, and the send runs beside them as it would at a site.
constexpr int PaceMs = 250;
constexpr int Trainees = 10000;

struct Samples {
    std::vector<double> ms;
    int refused = 0;
};

// Signs and the floor timed beside each.
struct Paired {
    Samples sign;
    std::vector<double> floor;
};

// One sign at the kiosk: the next trainee's entry, timed.
void signNext(KioskDesk& desk, int& next, Samples& into)
{
    QElapsedTimer t;
    t.start();
    desk.entryConfirmed(PadNumber(next++, 5));
    into.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    if (desk.result().tone != SignResult::Tone::Stored && into.refused++ == 0)
        std::fprintf(stderr, "refused: %s %s\n", qPrintable(desk.result().title),
                     qPrintable(desk.identification().errorText));
}

// The kiosk of a served workshop with `Trainees` people, offline on its roster copy, signing
// while its thread sends what an earlier offline time left in the queue.
int signingDuringSend(const QString& connection)
{
    QTemporaryDir dir;
    const AppPaths paths(dir.path());
    if (!LayOutNetworkedKiosk(paths, QStringLiteral(TOLVIN_TEMPLATE_PATH), connection))
        return 2;
    ProgramContext program(paths.programFolder());
    TDM& dm = program.dm;
    AppContext& ctx = program.ctx;
    if (!OpenWorkingDatabase(ctx).opened)
        return 2;
    QString error;
    for (const QString& sql : QStringList{
         u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, Bookin, "
          "SignType, Signer) values ('11300000777', '00', '講習', '2024/05/01', '2024/05/01', '1', '09:00', '17:00', "
          "true, '110000', '外部')"_s,
          u"insert into Course (INDEX_KEY, Subject, CNo4, DateStart, TimeStart, TimeEnd, Hours) values "
          "('1130000077700', '法規', 'A001', '2024/05/01', '09:00', '17:00', 8)"_s,
          u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) select '1130000077700', 'B1' || "
          "lpad(p::text, 8, '0'), 'P' || lpad(p::text, 9, '0'), '學員' || p, '逐筆' from generate_series(0, "_s
              + QString::number(Trainees - 1) + u") p"_s,
          u"analyze"_s})
        if (!ExecSqlQuiet(sql, dm.Con1(), {}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    KioskDesk desk(ctx, KioskDevices{});
    desk.offlineDesk().retryMs = 100;
    if (!desk.FormActivate()) // on the server: the roster copy is taken
        return 2;
    SignQueue queue(desk.offlineDesk().queuePath());
    if (!queue.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const QString key = u"1130000077700A001"_s;
    int waiting = 0; // queued signs of earlier offline times, each a person of its own
    const auto fillQueue = [&] {
        for (int i = 0; i < SendQueued; ++i, ++waiting) {
            QueuedSign s{0, {u"W"_s + PadNumber(waiting, 9), u"1130501"_s, u"083000"_s, u"0"_s, key, u"KB"_s, u"02"_s},
                         u"N"_s, key, false};
            if (!queue.enqueue(s, &error))
                return false;
        }
        return true;
    };
    if (!fillQueue() || !desk.FormActivate() || !desk.offline()) { // signs wait: offline, and sending
        std::fprintf(stderr, "the kiosk did not start offline: %s\n", qPrintable(error));
        return 2;
    }
    desk.kindClick(u"0"_s, true);
    // The floor beside every sign, timed right after it: one row inserted and committed in a
    // SQLite file of the same folder with the same durability, what a sign offline cannot do
    // without. Pairs in both phases, so the machine's load at that moment is in both figures.
    const QString floorFile = dir.filePath(u"floor.db"_s);
    BareInsert bare;
    if (!QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), floorFile)
        || !QFile::setPermissions(floorFile, QFile::ReadOwner | QFile::WriteOwner) || !bare.open(floorFile))
        return 2;
    Paired during;
    Paired idle;
    int next = 0;
    int floorRows = 0;
    bool floorFailed = false;
    QElapsedTimer pace;
    pace.start();
    qint64 due = 0;
    const auto pair = [&](Paired& into) {
        desk.timerTick(); // the screen's timer runs between trainees
        if (pace.elapsed() < due)
            QThread::msleep(quint64(due - pace.elapsed()));
        due = qMax(due, pace.elapsed()) + PaceMs;
        signNext(desk, next, into.sign);
        const double ms = bare.insert(u"F"_s + PadNumber(floorRows++, 9), u"1130501"_s, u"083000"_s, key);
        floorFailed = floorFailed || ms < 0;
        into.floor.push_back(ms);
    };
    double sendSeconds = 0;
    int sent = 0; // queued signs that left the queue within the timed sending
    for (int round = 0; round < Rounds && !floorFailed; ++round) {
        // The kiosk went back to the server once the last round's queue was sent: the next
        // backlog is one it finds at activation, as after an offline time, so its thread sends it.
        if (round > 0 && (!fillQueue() || !desk.FormActivate() || !desk.offline())) {
            std::fprintf(stderr, "round %d: the kiosk did not take up its queue\n", round + 1);
            return 2;
        }
        QElapsedTimer send;
        send.start();
        while (queue.pendingCount() > 0 && next < Trainees - NoBacklogSigns && send.elapsed() < 120000 && !floorFailed)
            pair(during);
        // The sending ended at most one pace before the kiosk saw its queue empty.
        sendSeconds += double(send.elapsed()) / 1000.0;
        sent += SendQueued - qMin(SendQueued, queue.pendingCount());
        // No backlog: the queue holds only the kiosk's own sign of the moment.
        for (int i = 0; i < NoBacklogSigns && next < Trainees && !floorFailed; ++i)
            pair(idle);
        QElapsedTimer wait;
        wait.start();
        while (queue.pendingCount() > 0 && wait.elapsed() < 30000)
            QThread::msleep(20);
    }
    if (floorFailed)
        return 2;
    const auto show = [](const char* what, const Paired& p) {
        std::printf("%s: %zu signs, median %.2f ms, p99 %.2f ms, max %.2f ms, %d refused; floor beside them "
                    "(bare insert + commit): median %.2f ms, p99 %.2f ms\n",
                    what, p.sign.ms.size(), Percentile(p.sign.ms, 0.5), Percentile(p.sign.ms, 0.99),
                    Percentile(p.sign.ms, 1.0), p.sign.refused, Percentile(p.floor, 0.5), Percentile(p.floor, 0.99));
    };
    std::printf("signing offline at a trainee every %d ms, %d rounds of a send of %d queued signs (%.1f s sending, "
                "%.0f signs/s), then of no backlog:\n",
                PaceMs, Rounds, SendQueued, sendSeconds, double(sent) / sendSeconds);
    show("  during the send", during);
    show("  no backlog     ", idle);
    // Every sign, queued before or taken now, reached the server once.
    QString check;
    const qint64 stored = OpenPostgresConnection(u"benchCheck"_s, connection, &check)
                              ? QueryScalarOn(u"select count(*) from PSIO where INDEX_KEY like '11300000777%'"_s,
                                              QSqlDatabase::database(u"benchCheck"_s, false), {}, &check)
                                    .toLongLong()
                              : -1;
    CloseConnection(u"benchCheck"_s);
    const qint64 confirmed = qint64(waiting) + next - during.sign.refused - idle.sign.refused;
    std::printf("on the server: %lld signs of %lld confirmed %s\n", stored, confirmed, qPrintable(check));
    const bool met = !during.sign.ms.empty() && Percentile(during.sign.ms, 0.99) < 100.0 && during.sign.refused == 0
                     && idle.sign.refused == 0 && queue.pendingCount() == 0 && stored == confirmed;
    std::printf("%s signing during a send: p99 < 100 ms, none refused, queue sent (%s)\n",
                met ? "met   " : "MISSED", qPrintable(LoadAverage()));
    return met ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchSchemaOnServer schema(argc, argv, u"bench_queue_"_s);
    if (!schema.ok())
        return 2;
    const QString& connection = schema.connection;
    QString error;
    int rc = 0;
    {
        QTemporaryDir dir;
        const AppPaths paths(dir.path());
        QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), paths.templateFile());
        Settings settings(paths.iniFile());
        AppState state;
        SettableClock clock;
        ScriptedPrompter prompter;
        TDM dm(paths.templateFile());
        AppContext ctx{paths, dm, settings, state, clock, prompter};
        if (!dm.openWorkingNet(connection, &error) || !PrepareNetDatabase(dm.ConSample(), dm.Con1(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            rc = 2;
        }
        // 1,000,000 older signs of 40 workshops, and the first `Repeats` people already signed today.
        if (rc == 0
            && !ExecSqlQuiet(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                             "select '01', lpad((s % 20000)::text, 10, '0'), '113' || lpad((s % 400)::text, 4, '0'), "
                             "'090000', (s % 2)::text, 'KB', 'N', '1130000' || lpad((s % 40)::text, 4, '0') || '00A001', "
                             "'N' from generate_series(1, 1000000) s"_s,
                             dm.Con1(), {}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            rc = 2;
        }
        if (rc == 0 && !ExecSqlQuiet(u"analyze PSIO"_s, dm.Con1(), {}, &error))
            std::fprintf(stderr, "analyze: %s\n", qPrintable(error)); // only slower plans follow
        SignQueue queue(dir.filePath(SignQueue::FileName));
        if (rc == 0 && !queue.open(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            rc = 2;
        }
        const QString key = u"11399999999A001"_s;
        for (int i = 0; rc == 0 && i < Queued; ++i) {
            const QString idno = u"Q"_s + PadNumber(i % (Queued - Repeats), 9);
            QueuedSign s{0, {idno, u"1130501"_s, u"09"_s + PadNumber(i / 60 % 60, 2) + PadNumber(i % 60, 2), u"0"_s, key,
                             u"KB"_s, u"01"_s}, u"N"_s, key, false};
            if (!queue.enqueue(s, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                rc = 2;
            }
        }
        if (rc == 0) {
            QElapsedTimer t;
            t.start();
            const SignQueueSender::Pass pass = SignQueueSender::sendPending(queue, SignStore(ctx));
            const double seconds = double(t.nsecsElapsed()) / 1e9;
            const int stored = queue.count(SignQueue::State::Stored);
            const int repeats = queue.count(SignQueue::State::Duplicate);
            std::printf("queue replay: %d signs in %.3f s (%d stored, %d repeats, %d left); target < 5 s; "
                        "%s\n",
                        pass.sent, seconds, stored, repeats, queue.pendingCount(), qPrintable(LoadAverage()));
            if (!pass.done || stored != Queued - Repeats || repeats != Repeats || seconds >= 5.0)
                rc = 1;
        }
    }
    if (rc != 2) {
        const int during = signingDuringSend(connection);
        rc = during == 0 ? rc : during;
    }
    return rc;
}
