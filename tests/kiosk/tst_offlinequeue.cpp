// The kiosk without its server: signs wait in the offline queue, confirmed as usual and marked
// "離線"; the queue is sent in order when the server is back, with the duplicate rule applied on
// arrival, once only, even when the sender is killed half-way; offline lookups use the roster
// copy taken at activation.

#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/TDM.h"
#include "base/WorkingDatabase.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/OfflineDesk.h"
#include "kiosk/PhotoFiles.h"
#include "stores/RosterCopy.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueSender.h"
#include "kiosk/SignQueueThread.h"
#include "kiosk/StrandedQueue.h"
#include "admin/SystemSettings.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/kiosk/OfflineSite.h"
#include "tests/support/Builders.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgServer.h"
#include "tests/support/RivalWriter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/WorkshopRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <thread>

#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const char* const ReplayHome = "TOLVIN_QUEUE_REPLAY_HOME";
constexpr int ReplaySigns = 1500;

QueuedSign queued(const QString& idno, const QString& time, const QString& door, const QString& kind = u"0"_s)
{
    return {0, {idno, u"1130501"_s, time, kind, u"11300000001A001"_s, u"KB"_s, door}, u"N"_s, u"11300000001A001"_s,
            kind == u"9"_s};
}

// A kiosk on a schema of its own on the shared test server, with a workshop and its class
// period today, not yet activated.
struct SharedServerKiosk {
    QString error;
    QString schema = PgServer::freshSchema(&error);
    TestEnv env{false};
    FakeSoundPlayer sound;
    std::unique_ptr<KioskDesk> desk;
    SharedServerKiosk()
    {
        if (schema.isEmpty())
            return;
        if (!openOnServer(env, schema)) {
            error = u"cannot open the working database on the test server"_s;
            return;
        }
        AddCourse(*env.dm, AddWorkshop(*env.dm));
        desk = std::make_unique<KioskDesk>(*env.ctx, KioskDevices{nullptr, &sound});
    }
};

#define REQUIRE_SERVER()                                                                                     \
    if (PgServer::connectionText().isEmpty())                                                                \
        QSKIP("no PostgreSQL test server")
} // namespace

// The child of killedDuringReplay: sends a queue until it is killed, printing each row marked.
class TestQueueReplayLoop : public QObject
{
    Q_OBJECT
private slots:
    void sendUntilKilled()
    {
        const QString home = qEnvironmentVariable(ReplayHome);
        TestEnv env(false);
        const QString connection = QString::fromUtf8(qgetenv("TOLVIN_QUEUE_REPLAY_SERVER"));
        QString error;
        QVERIFY2(OpenPostgresConnection(u"replay"_s, connection, &error), qPrintable(error));
        SignQueue queue(home + u"/"_s + SignQueue::FileName);
        QVERIFY(queue.open());
        const SignQueueSender::Pass pass = SignQueueSender::sendPending(
            queue, SignStore(*env.ctx, QSqlDatabase::database(u"replay"_s, false)),
            [](const QueuedSign& s, SignQueue::State) {
                std::printf("SENT %lld\n", s.qid);
                std::fflush(stdout);
            });
        QVERIFY2(pass.done, qPrintable(pass.error));
    }
};

class TestOfflineQueue : public QObject
{
    Q_OBJECT
private slots:
    // The server stops while the kiosk signs: signs are confirmed from the queue and the kiosk is
    // marked offline; once the server is back the queue goes out, repeats are found on arrival,
    // and the kiosk records on the server again.
    void serverStoppedWhileSigning()
    {
        OwnSite site;
        REQUIRE_CLUSTER(site.server);
        QVERIFY(site.open());
        TestEnv& env = site.env;
        PgCluster& server = site.server;
        const QStringList ids = AddTrainees(*env.dm, site.key, 5);
        FakeSoundPlayer sound;
        KioskDesk desk(*env.ctx, KioskDevices{nullptr, &sound});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);
        QCOMPARE(desk.checkedKind(), u"0"_s);
        QVERIFY(QFileInfo::exists(desk.offlineDesk().copyPath()));

        desk.entryConfirmed(ids[0].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QVERIFY(!desk.offline());
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO"_s), 1);

        QVERIFY2(server.pause(), qPrintable(server.error()));
        for (const QString& id : {ids[1], ids[2]}) {
            env.clock.advanceSecs(20);
            sound.played.clear();
            desk.entryConfirmed(id.right(5));
            QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
            QCOMPARE(sound.played, QStringList{u"TolvinOK.wav"_s});
            QVERIFY(desk.offline());
        }
        // A repeat is told offline too, of a queued sign and of one the server stored.
        desk.entryConfirmed(ids[1].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Repeat);
        desk.entryConfirmed(ids[0].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Repeat);
        QVERIFY2(desk.result().title.endsWith(u" 09:00"_s), qPrintable(desk.result().title));
        SignQueue queue(desk.offlineDesk().queuePath());
        QVERIFY(queue.open());
        QCOMPARE(queue.pendingCount(), 2);
        // The timer runs on while the server is away.
        desk.timerTick();
        QVERIFY(desk.offline());

        QVERIFY2(server.resume(), qPrintable(server.error()));
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        QCOMPARE(queue.pendingCount(), 0);
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(queue.count(SignQueue::State::Stored), 2);
        QCOMPARE(EngineOf(db), SqlEngine::Postgres);
        QCOMPARE(queryCount(db, u"select count(*) from PSIO"_s), 3);
        QCOMPARE(queryCount(db, u"select count(*) from (select IDNO from PSIO group by IDNO, IOTYPE having count(*) > 1) x"_s),
                 0);

        // Back on the server: the next sign goes there directly.
        desk.entryConfirmed(ids[3].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QCOMPARE(queryCount(db, u"select count(*) from PSIO"_s), 4);
        QCOMPARE(queue.count(SignQueue::State::Stored), 2);
    }

    // The server stops answering without closing anything (a hung server process): the sign
    // waiting for it is cut off within a few seconds, confirmed from the queue and marked
    // offline; it reaches the server once the server answers again.
    void serverStopsAnswering()
    {
        REQUIRE_SERVER();
        ProxiedSite site;
        QVERIFY2(site.open(), qPrintable(site.error));
        TestEnv& env = site.env;
        FreezingProxy& proxy = *site.proxy;
        const QStringList ids = AddTrainees(*env.dm, site.key, 3);
        FakeSoundPlayer sound;
        KioskDesk desk(*env.ctx, KioskDevices{nullptr, &sound});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);
        desk.entryConfirmed(ids[0].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QVERIFY(!desk.offline());

        proxy.freeze();
        env.clock.advanceSecs(20);
        sound.played.clear();
        QElapsedTimer waited;
        waited.start();
        desk.entryConfirmed(ids[1].right(5));
        QVERIFY2(!proxy.cutFrozen(), "the sign was still waiting on the frozen server after 10 s: the statement "
                                     "deadline never cut the connection");
        QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QCOMPARE(sound.played, QStringList{u"TolvinOK.wav"_s});
        QVERIFY(desk.offline());

        proxy.thaw();
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(EngineOf(db), SqlEngine::Postgres);
        QCOMPARE(queryCount(db, u"select count(*) from PSIO"_s), 2);
        QCOMPARE(queryCount(db, u"select count(distinct IDNO) from PSIO"_s), 2);
    }

    // The server hangs while the queue is being sent: the kiosk goes on signing at once, none
    // refused, and the sender gives up within the kiosk's own deadline instead of waiting on.
    void sendingLeavesTheKioskFree()
    {
        REQUIRE_SERVER();
        ProxiedSite site;
        QVERIFY2(site.open(), qPrintable(site.error));
        TestEnv& env = site.env;
        FreezingProxy& proxy = *site.proxy;
        const QStringList ids = AddTrainees(*env.dm, site.key, 4);
        FakeSoundPlayer sound;
        KioskDesk desk(*env.ctx, KioskDevices{nullptr, &sound});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate()); // on the server: the roster copy is taken
        constexpr int Waiting = 1000;
        SignQueue watch(desk.offlineDesk().queuePath());
        QVERIFY(watch.open());
        for (int i = 0; i < Waiting; ++i) {
            QueuedSign s = queued(u"W"_s + PadNumber(i, 9), u"083000"_s, u"02"_s);
            QVERIFY(watch.enqueue(s));
        }
        QVERIFY(desk.FormActivate()); // signs of an earlier run wait: offline, and sending
        QVERIFY(desk.offline());
        desk.kindClick(u"0"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.count(SignQueue::State::Stored) > 0, 10000);
        proxy.freeze();
        const auto thawed = qScopeGuard([&] { proxy.thaw(); }); // before the kiosk ends its sender
        QElapsedTimer frozen;
        frozen.start();
        for (const QString& id : ids) {
            env.clock.advanceSecs(20);
            QElapsedTimer took;
            took.start();
            desk.entryConfirmed(id.right(5));
            QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed()) + u" ms"_s));
            QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        }
        // The sender's statement is cut off like the kiosk's: its failure is noted on the row.
        QVERIFY(OpenSqliteConnection(u"queueWatch"_s, watch.path()));
        const auto failures = [] {
            return queryCount(QSqlDatabase::database(u"queueWatch"_s, false),
                              u"select count(*) from SignQueue where LAST_ERROR is not null"_s);
        };
        QTRY_VERIFY_WITH_TIMEOUT(failures() > 0, 10000);
        const qint64 gaveUp = frozen.elapsed();
        CloseConnection(u"queueWatch"_s);
        QVERIFY2(gaveUp < SignStore::ServerDeadlineMs + 1000, qPrintable(QString::number(gaveUp) + u" ms"_s));
        proxy.thaw();
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(queryCount(db, u"select count(*) from PSIO"_s), qint64(Waiting + ids.size()));
        QCOMPARE(queryCount(db, u"select count(distinct IDNO) from PSIO"_s), qint64(Waiting + ids.size()));
    }

    // Another kiosk holds the lock of the person's day: the sender waits for it no longer than
    // a kiosk would, and leaves the sign to a later pass on a connection still usable.
    void senderWaitsForLocksLikeTheKiosk()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        const QString connection = PgServer::freshSchema();
        QVERIFY(openOnServer(env, connection));
        QTemporaryDir dir;
        SignQueue queue(dir.filePath(SignQueue::FileName));
        QVERIFY(queue.open());
        QueuedSign s = queued(u"L100000001"_s, u"090000"_s, u"01"_s);
        QVERIFY(queue.enqueue(s));
        NewSign rivalSign = s.sign;
        rivalSign.time = u"090100"_s;
        rivalSign.door = u"02"_s;
        RivalWriter rival(DatabaseAddress::server(connection), rivalSign, 4000);
        QVERIFY(rival.waitUntilLocked());
        QElapsedTimer took;
        took.start();
        const SignQueueSender::Pass pass = SignQueueSender::sendPending(queue, SignStore(*env.ctx));
        const qint64 waited = took.elapsed();
        QVERIFY2(!pass.done, "the sender waited for the other kiosk's commit");
        QVERIFY2(waited < SignStore::ServerDeadlineMs, qPrintable(QString::number(waited) + u" ms"_s));
        QCOMPARE(queue.pendingCount(), 1);
        QVERIFY2(rival.finish(), qPrintable(rival.error()));
        // The next pass finds the other kiosk's sign, a later one: this earlier sign takes its row.
        QVERIFY(SignQueueSender::sendPending(queue, SignStore(*env.ctx)).done);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IDNO = 'L100000001'"_s), 1);
    }

    // A kiosk that starts while the server is away works on the roster copy of its last
    // activation: it knows the people of that copy, not those added since.
    void offlineLookupsUseRosterCopy()
    {
        OwnSite site;
        REQUIRE_CLUSTER(site.server);
        QVERIFY(site.open());
        TestEnv& env = site.env;
        PgCluster& server = site.server;
        const QString key = site.key;
        AddPerson(*env.dm, key, {u"B123456789"_s, u"王小明"_s, u"1001"_s, {}});
        AddPerson(*env.dm, key, {u"D123498765"_s, u"陳大同"_s, u"1003"_s, {}});
        {
            KioskDesk first(*env.ctx, KioskDevices{});
            QVERIFY(first.FormActivate());
            first.kindClick(u"0"_s, true);
            first.entryConfirmed(u"98765"_s);
            QCOMPARE(first.result().tone, SignResult::Tone::Stored);
            QVERIFY(first.FormActivate()); // the copy now holds that sign
        }
        AddPerson(*env.dm, key, {u"C223344556"_s, u"林新來"_s, u"1002"_s, {}});
        QVERIFY2(server.pause(), qPrintable(server.error()));
        env.state = AppState(); // a new start of the program

        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        QVERIFY(desk.offline());
        QCOMPARE(env.dm->Con1().databaseName(), desk.offlineDesk().copyPath());
        QCOMPARE(env.state.servedWorkshopKey, key);
        desk.kindClick(u"0"_s, true);
        QCOMPARE(desk.checkedKind(), u"0"_s);
        desk.entryConfirmed(u"56789"_s);
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QVERIFY2(desk.result().title.contains(u"王小明"_s), qPrintable(desk.result().title));
        desk.entryConfirmed(u"44556"_s);
        QCOMPARE(desk.result().tone, SignResult::Tone::Refused);
        // A sign of the day taken on the server before the copy is a repeat here too.
        desk.entryConfirmed(u"98765"_s);
        QCOMPARE(desk.result().tone, SignResult::Tone::Repeat);
        // Changes to the copy would be lost with the next one: they fail instead.
        QVERIFY(!env.dm->ExecSql(u"update Booking set NAME = 'x'"_s));

        QVERIFY2(server.resume(), qPrintable(server.error()));
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO"_s), 2);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IDNO in ('B123456789', '1001')"_s), 1);
    }

    // Signs left in the queue by an earlier run are sent before the kiosk signs on the server
    // again, so a later sign never overtakes them.
    void queuedSignsOfEarlierRunGoFirst()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        const QStringList ids = AddTrainees(*env.dm, key, 2);
        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        {
            SignQueue queue(desk.offlineDesk().queuePath());
            QVERIFY(queue.open());
            QueuedSign s = queued(u"E000000001"_s, u"085900"_s, u"01"_s);
            QVERIFY(queue.enqueue(s));
        }
        QVERIFY(desk.FormActivate());
        QVERIFY(desk.offline());
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        desk.kindClick(u"0"_s, true);
        desk.entryConfirmed(ids[0].right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QCOMPARE(QueryColumnListOn(u"IOTIME"_s, u"select IOTIME from PSIO order by RID"_s, env.dm->Con1()),
                 (QStringList{u"085900"_s, u"090000"_s}));
    }

    // Two kiosks queued a sign of the same person: one is stored, the other arrives as a repeat
    // and keeps the time of the stored one.
    void sameSignQueuedOnTwoKiosks()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        QTemporaryDir dir;
        SignQueue a(dir.filePath(u"a.db"_s));
        SignQueue b(dir.filePath(u"b.db"_s));
        QVERIFY(a.open() && b.open());
        QueuedSign first = queued(u"A100000001"_s, u"090001"_s, u"01"_s);
        QueuedSign second = queued(u"A100000001"_s, u"090002"_s, u"02"_s);
        QVERIFY(a.enqueue(first) && b.enqueue(second));
        const SignStore store(*env.ctx);
        QVERIFY(SignQueueSender::sendPending(a, store).done);
        QVERIFY(SignQueueSender::sendPending(b, store).done);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IDNO = 'A100000001'"_s), 1);
        QCOMPARE(a.count(SignQueue::State::Stored), 1);
        QCOMPARE(b.count(SignQueue::State::Duplicate), 1);
        QCOMPARE(b.queuedTime(u"A100000001"_s, u"0"_s, u"1130501"_s, u"11300000001"_s), u"090001"_s);
    }

    // A kiosk took a sign offline; another took the same person's sign of the kind later, online,
    // which reached the server first. The sign taken first wins when it arrives: it takes the
    // row with its own time, way and door (so the row names its photo); the later one, sent
    // again from a queue, is the repeat. Every kind keeps its first sign.
    void firstTakenSignWins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sign-in") << u"0"_s;
        QTest::newRow("sign-out") << u"1"_s;
        QTest::newRow("kind 3") << u"3"_s;
    }
    void firstTakenSignWins()
    {
        QFETCH(QString, kind);
        REQUIRE_SERVER();
        TestEnv env(false);
        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        QTemporaryDir dir;
        SignQueue a(dir.filePath(u"a.db"_s));
        SignQueue b(dir.filePath(u"b.db"_s));
        QVERIFY(a.open() && b.open());
        QueuedSign offline = queued(u"F100000001"_s, u"090000"_s, u"01"_s, kind);
        offline.sign.way = u"SC"_s;
        QVERIFY(a.enqueue(offline));
        const SignStore store(*env.ctx);
        NewSign online = offline.sign;
        online.time = u"090020"_s;
        online.way = u"KB"_s;
        online.door = u"02"_s;
        const RecordResult taken = store.record(online, SignStore::sameDayUnder(offline.sameKey, online.date));
        QCOMPARE(taken.outcome, RecordResult::Outcome::Stored);

        QVERIFY(SignQueueSender::sendPending(a, store).done);
        QCOMPARE(a.count(SignQueue::State::Stored), 1);
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(queryCount(db, u"select count(*) from PSIO where IDNO = 'F100000001'"_s), 1);
        QSqlQuery row(db);
        QVERIFY(row.exec(u"select IOTIME, IOWay, DOOR, IODATE, IOTYPE from PSIO where IDNO = 'F100000001'"_s) && row.next());
        QCOMPARE(row.value(0).toString(), u"090000"_s);
        QCOMPARE(row.value(1).toString(), u"SC"_s);
        QCOMPARE(row.value(2).toString(), u"01"_s);
        const QString served = u"1130000000100"_s;
        QCOMPARE(PhotoFileName({served, u"F100000001"_s, row.value(3).toString(), row.value(0).toString(),
                                row.value(4).toString(), row.value(1).toString()}),
                 PhotoFileName({served, offline.sign.idno, offline.sign.date, offline.sign.time, kind, u"SC"_s}));

        // The later sign arriving once more (from a queue) is the repeat of the first.
        QueuedSign later{0, online, u"N"_s, offline.sameKey, false};
        QVERIFY(b.enqueue(later));
        QVERIFY(SignQueueSender::sendPending(b, store).done);
        QCOMPARE(b.count(SignQueue::State::Duplicate), 1);
        QCOMPARE(b.queuedTime(u"F100000001"_s, kind, u"1130501"_s, u"11300000001"_s), u"090000"_s);
        QCOMPARE(queryCount(db, u"select count(*) from PSIO where IDNO = 'F100000001'"_s), 1);
    }

    // Two kiosks send their queues at once, each with a sign of the same 60 people: every person
    // is stored once, with the sign taken first.
    void twoQueuesSentAtOnce()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        const QString connection = PgServer::freshSchema();
        QVERIFY(openOnServer(env, connection));
        QTemporaryDir dir;
        const QStringList files = {dir.filePath(u"a.db"_s), dir.filePath(u"b.db"_s)};
        for (int k = 0; k < 2; ++k) {
            SignQueue queue(files[k]);
            QVERIFY(queue.open());
            for (int i = 0; i < 60; ++i) {
                QueuedSign s = queued(u"T"_s + PadNumber(i, 9), u"0900"_s + PadNumber(k, 2), u"0"_s + QString::number(k));
                QVERIFY(queue.enqueue(s));
            }
        }
        SignQueueThread a(*env.ctx, files[0], connection, 50);
        SignQueueThread b(*env.ctx, files[1], connection, 50);
        a.start();
        b.start();
        QTRY_VERIFY_WITH_TIMEOUT(a.serverReached() && b.serverReached(), 30000);
        a.finish();
        b.finish();
        // Kiosk 0 took every sign a second earlier: its signs stand, each stored once, whichever
        // queue reached the server first. A sign of kiosk 1 that came first was stored, then gave
        // its row to the earlier one.
        QList<int> stored;
        QList<int> repeats;
        for (const QString& f : files) {
            SignQueue queue(f);
            QVERIFY(queue.open());
            QCOMPARE(queue.pendingCount(), 0);
            stored.append(queue.count(SignQueue::State::Stored));
            repeats.append(queue.count(SignQueue::State::Duplicate));
        }
        QCOMPARE(stored[0], 60);
        QCOMPARE(repeats[0], 0);
        QCOMPARE(stored[1] + repeats[1], 60);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO"_s), 60);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IOTIME = '090000' and DOOR = '00'"_s), 60);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(distinct IDNO) from PSIO"_s), 60);
    }

    // A sender that stored a sign but died before marking it sends it again: the sign is found
    // and not written twice, roll calls (no duplicate rule) included.
    void resentAfterCrashBeforeMark_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sign-in") << u"0"_s;
        QTest::newRow("roll call") << u"9"_s;
    }
    void resentAfterCrashBeforeMark()
    {
        QFETCH(QString, kind);
        REQUIRE_SERVER();
        TestEnv env(false);
        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        QTemporaryDir dir;
        SignQueue queue(dir.filePath(SignQueue::FileName));
        QVERIFY(queue.open());
        QueuedSign s = queued(u"A100000002"_s, u"090500"_s, u"01"_s, kind);
        QVERIFY(queue.enqueue(s));
        const SignStore store(*env.ctx);
        const RecordResult before =
            store.recordOnce(s.sign, s.ntp, SignStore::sameDayUnder(s.sameKey, s.sign.date), s.repeatAllowed);
        QCOMPARE(before.outcome, RecordResult::Outcome::Stored);
        QVERIFY(!before.alreadyThere);
        const SignQueueSender::Pass pass = SignQueueSender::sendPending(queue, store);
        QVERIFY(pass.done);
        QCOMPARE(pass.sent, 1);
        QCOMPARE(queue.count(SignQueue::State::Stored), 1);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IDNO = 'A100000002'"_s), 1);
        QCOMPARE(QueryScalarOn(u"select NTP from PSIO where IDNO = 'A100000002'"_s, env.dm->Con1()).toString(), u"N"_s);
    }

    // SIGKILL while the queue is being sent: sent again afterwards, every sign is on the server
    // once and every queue row carries its result.
    void killedDuringReplay()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        const QString connection = PgServer::freshSchema();
        QVERIFY(openOnServer(env, connection));
        const QString home = env.dataFolder();
        {
            SignQueue queue(home + u"/"_s + SignQueue::FileName);
            QVERIFY(queue.open());
            for (int i = 0; i < ReplaySigns; ++i) {
                QueuedSign s = queued(u"K"_s + PadNumber(i, 9), u"090000"_s, u"01"_s);
                QVERIFY(queue.enqueue(s));
            }
        }
        QProcess child;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QString::fromLatin1(ReplayHome), home);
        penv.insert(u"TOLVIN_QUEUE_REPLAY_SERVER"_s, connection);
        child.setProcessEnvironment(penv);
        child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"TestQueueReplayLoop"_s});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (out.count("SENT ") < 100 && child.state() == QProcess::Running && wait.elapsed() < 120000) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        SignQueue queue(home + u"/"_s + SignQueue::FileName);
        QVERIFY(queue.open());
        QVERIFY(queue.pendingCount() > 0); // killed half-way
        QVERIFY(queue.pendingCount() <= ReplaySigns - 100);
        const SignQueueSender::Pass pass = SignQueueSender::sendPending(queue, SignStore(*env.ctx));
        QVERIFY2(pass.done, qPrintable(pass.error));
        QCOMPARE(queue.pendingCount(), 0);
        QCOMPARE(queue.count(SignQueue::State::Stored), ReplaySigns);
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(queryCount(db, u"select count(*) from PSIO"_s), qint64(ReplaySigns));
        QCOMPARE(queryCount(db, u"select count(distinct IDNO) from PSIO"_s), qint64(ReplaySigns));
    }

    // Turning the networked mode off or moving the data folder would leave the queue file's
    // signs behind: they are sent first when the server answers; otherwise the operator is told
    // how many wait and the settings stay as they are unless the operator saves anyway.
    void settingsChangeSendsQueueFirst_data()
    {
        QTest::addColumn<bool>("keepNetworked");
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("networked off, server up") << false << true;
        QTest::newRow("folder moved, server up") << true << true;
        QTest::newRow("networked off, server away") << false << false;
        QTest::newRow("folder moved, server away") << true << false;
    }
    void settingsChangeSendsQueueFirst()
    {
        QFETCH(bool, keepNetworked);
        QFETCH(bool, serverUp);
        REQUIRE_SERVER();
        TestEnv env(false);
        const QString connection = PgServer::freshSchema();
        QVERIFY(openOnServer(env, connection));
        {
            SignQueue queue(env.dataFolder() + u"/"_s + SignQueue::FileName);
            QVERIFY(queue.open());
            for (int i = 0; i < 3; ++i) {
                QueuedSign s = queued(u"H"_s + PadNumber(i, 9), u"090000"_s, u"01"_s);
                QVERIFY(queue.enqueue(s));
            }
        }
        if (!serverUp)
            env.settings->write(Keys::NetDBConnection, u"host=/nonexistent-tolvin-server port=5432 dbname=x user=y"_s);
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        v.useNetDb = keepNetworked;
        if (keepNetworked)
            v.dataBasePath = QDir::toNativeSeparators(env.root() + u"/elsewhere"_s);
        env.prompter.setNextAnswer(1); // keep the settings when asked
        const bool saved = logic.save(v);
        SignQueue queue(env.dataFolder() + u"/"_s + SignQueue::FileName);
        QVERIFY(queue.open());
        if (serverUp) {
            QVERIFY(saved);
            QCOMPARE(env.prompter.texts(), QStringList{u"已先將 3 筆離線簽到送到網路資料庫。"_s});
            QCOMPARE(queue.pendingCount(), 0);
            QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO where IDNO like 'H%'"_s), 3);
        } else {
            QVERIFY(!saved);
            QCOMPARE(env.prompter.shown().size(), 1);
            const QString told = env.prompter.lastText();
            QVERIFY2(told.startsWith(u"此電腦尚有 3 筆離線簽到未送到網路資料庫"_s), qPrintable(told));
            QCOMPARE(env.settings->readBool(Keys::UseNetDB), true);
            QCOMPARE(queue.pendingCount(), 3);
        }
    }

    // A kiosk started after the networked mode was turned off tells how many queued signs wait,
    // and sends them once the server answers.
    void networkedOffStillSendsQueue()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        const QString connection = PgServer::freshSchema();
        QVERIFY(openOnServer(env, connection));
        {
            SignQueue queue(env.dataFolder() + u"/"_s + SignQueue::FileName);
            QVERIFY(queue.open());
            for (int i = 0; i < 2; ++i) {
                QueuedSign s = queued(u"J"_s + PadNumber(i, 9), u"090000"_s, u"01"_s);
                QVERIFY(queue.enqueue(s));
            }
        }
        env.settings->write(Keys::UseNetDB, u"False"_s);
        env.dm->closeWorking();
        QVERIFY(QFile::copy(env.paths->templateFile(), env.workingDbPath()));
        QFile::setPermissions(env.workingDbPath(), QFile::ReadOwner | QFile::WriteOwner);
        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        (void)desk.FormActivate();
        QVERIFY2(env.prompter.texts().contains(StrandedQueue::warningText(2, env.settings->read(Keys::DataBaseLocationPath),
                                                                          StrandedQueue::When::AfterChange)),
                 qPrintable(env.prompter.texts().join(u" | "_s)));
        QVERIFY(!desk.offline());
        SignQueue queue(env.dataFolder() + u"/"_s + SignQueue::FileName);
        QVERIFY(queue.open());
        QTRY_COMPARE_WITH_TIMEOUT(queue.pendingCount(), 0, 15000);
        QVERIFY(OpenPostgresConnection(u"serverCheck"_s, connection));
        QCOMPARE(queryCount(QSqlDatabase::database(u"serverCheck"_s, false), u"select count(*) from PSIO"_s), 2);
        CloseConnection(u"serverCheck"_s);
    }

    // Rows sent long ago leave the queue file when it is opened; rows still to send stay however old.
    void oldSentRowsDropped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(SignQueue::FileName);
        {
            SignQueue queue(path);
            QVERIFY(queue.open());
            for (const QString& idno : {u"S1"_s, u"S2"_s, u"S3"_s}) {
                QueuedSign s = queued(idno, u"090000"_s, u"01"_s);
                QVERIFY(queue.enqueue(s));
                if (idno != u"S3"_s)
                    QVERIFY(queue.markSent(s.qid, SignQueue::State::Stored, {}));
            }
        }
        QVERIFY(OpenSqliteConnection(u"aged"_s, path));
        const QString old = QDateTime::currentDateTime().addDays(-SignQueue::KeepSentDays - 1).toString(Qt::ISODateWithMs);
        QVERIFY(ExecSqlQuiet(u"update SignQueue set SENT_AT = ?, QUEUED_AT = ? where IDNO in ('S1', 'S3')"_s,
                             QSqlDatabase::database(u"aged"_s, false), {old, old}));
        CloseConnection(u"aged"_s);
        SignQueue queue(path);
        QVERIFY(queue.open());
        QCOMPARE(queue.count(SignQueue::State::Stored), 1); // S2, sent lately
        QCOMPARE(queue.pendingCount(), 1);                  // S3, never sent
    }

    // The queue's file is its owner's alone, as made and as found from before, whatever the umask.
    void queueFileOwnerOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new") << false;
        QTest::newRow("made before, readable by all") << true;
    }
    void queueFileOwnerOnly()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(SignQueue::FileName);
        const mode_t before = ::umask(022);
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        SignQueue queue(path);
        const bool opened = queue.open();
        ::umask(before);
        QVERIFY(opened);
        QueuedSign s = queued(u"S1"_s, u"090000"_s, u"01"_s);
        QVERIFY(queue.enqueue(s));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
    }

    // The server refuses the kiosk (an unknown user here; a wrong password, a pg_hba refusal or a
    // TLS demand the server cannot meet read alike): the operator is told why, in Chinese with the
    // server's own words after it, on the badge and in the readiness line.
    void refusedConnectionTold()
    {
        REQUIRE_SERVER();
        SharedServerKiosk site;
        QVERIFY2(site.error.isEmpty(), qPrintable(site.error));
        const QString& schema = site.schema;
        TestEnv& env = site.env;
        KioskDesk& desk = *site.desk;
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        QVERIFY(QFileInfo::exists(desk.offlineDesk().copyPath()));
        QCOMPARE(desk.view().serverBadge, QString());

        env.settings->write(Keys::NetDBConnection, schema + u" user=nobody_at_this_site"_s);
        QVERIFY(desk.FormActivate());
        QVERIFY(desk.offline());
        const QString words = u"\"nobody_at_this_site\""_s; // the server's: role "..." does not exist
        const QString badge = desk.view().serverBadge;
        QVERIFY2(badge.startsWith(u"網路資料庫無法連線：簽到退先存在本機，連線恢復後自動補送。"_s), qPrintable(badge));
        QVERIFY2(badge.contains(u"\n無法連線網路資料庫，請檢查伺服器與連線字串："_s) && badge.contains(words),
                 qPrintable(badge));
        QVERIFY2(desk.readinessText().contains(u"離線，簽到退暫存本機：無法連線網路資料庫"_s)
                     && desk.readinessText().contains(words),
                 qPrintable(desk.readinessText()));
        // The sending thread's later tries keep the words up to date.
        QVERIFY(tickUntil(desk, [&] { return desk.offlineDesk().trouble().contains(words); }));
        QVERIFY(desk.view().ready);

        // A kiosk that never had a roster copy says that nobody can be looked up.
        TestEnv fresh(false);
        fresh.settings->write(Keys::UseNetDB, u"True"_s);
        fresh.settings->write(Keys::NetDBConnection, schema + u" user=nobody_at_this_site"_s);
        QDir().mkpath(fresh.dataFolder());
        KioskDesk bare(*fresh.ctx, KioskDevices{nullptr, &site.sound});
        bare.FormActivate();
        const KioskView v = bare.view();
        QVERIFY2(v.serverBadge.startsWith(u"網路資料庫無法連線，本機也沒有名冊副本：無法查詢任何學員"_s),
                 qPrintable(v.serverBadge));
        QVERIFY2(v.serverBadge.contains(words), qPrintable(v.serverBadge));
        QCOMPARE(v.readiness, u"未就緒：無法查詢學員（網路資料庫無法連線，本機沒有名冊副本）"_s);
        QVERIFY(!v.ready);
    }

    // A server that holds the activation's statements (here another connection's lock; a hung
    // server process reads the same) keeps the kiosk's screen no longer than a sign's deadline.
    void activationBoundedByDeadline()
    {
        REQUIRE_SERVER();
        SharedServerKiosk site;
        QVERIFY2(site.error.isEmpty(), qPrintable(site.error));
        const QString& schema = site.schema;
        TestEnv& env = site.env;
        KioskDesk& desk = *site.desk;
        QVERIFY(desk.FormActivate());

        // The lock is held on a thread of its own for 8 s, so a kiosk that waits for it ends too.
        QSemaphore locked;
        std::atomic<bool> lockFailed{false};
        std::thread holder([&] {
            {
                QString why;
                bool ok = OpenPostgresConnection(u"lock-holder"_s, schema, &why);
                QSqlDatabase db = QSqlDatabase::database(u"lock-holder"_s, false);
                ok = ok && db.transaction()
                     && ExecSqlQuiet(u"lock table sys_code, Courses, Booking, PSPN in access exclusive mode"_s, db);
                lockFailed = !ok;
                locked.release();
                if (ok)
                    QThread::msleep(8000);
                db.rollback();
            }
            CloseConnection(u"lock-holder"_s);
        });
        const bool gotLock = locked.tryAcquire(1, 10000);
        env.prompter.clear();
        QElapsedTimer waited;
        waited.start();
        if (gotLock && !lockFailed)
            desk.FormActivate();
        const qint64 ms = waited.elapsed();
        holder.join();
        QVERIFY2(gotLock && !lockFailed, "the lock was not taken");
        QVERIFY2(ms < 4000, qPrintable(QString::number(ms)));
        // No version mismatch is claimed for a version that could not be read.
        QVERIFY2(!env.prompter.texts().contains(u"資料庫版本不一致 必須先執行資料庫備份轉換作業"_s),
                 qPrintable(env.prompter.texts().join(u'\n')));
    }

    // The copy holds the served workshop's rows only, and a failed refresh keeps the old copy.
    void rosterCopyContents()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        AddTrainees(*env.dm, key, 4);
        WorkshopData second;
        second.courseId = u"11300000002"_s;
        const QString other = AddWorkshop(*env.dm, second);
        AddTrainees(*env.dm, other, 3);
        // Signs: the workshop's of the day are copied, not another day's nor another workshop's.
        const QString here = WorkshopRules::courseIdOfKey(key) + u"01A00109:00"_s;
        AddSign(*env.dm, here, u"S1"_s, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(*env.dm, here, u"S2"_s, u"1130430"_s, u"090000"_s, u"0"_s);
        AddSign(*env.dm, WorkshopRules::courseIdOfKey(other) + u"01A00109:00"_s, u"S3"_s, u"1130501"_s, u"090000"_s,
                u"0"_s);
        const QString path = env.dataFolder() + u"/"_s + RosterCopy::FileName;
        QString error;
        QVERIFY2(RosterCopy::refresh(env.dm->Con1(), env.paths->templateFile(), key, u"1130501"_s, path, &error), qPrintable(error));
        QVERIFY(OpenSqliteConnection(u"copy"_s, path));
        {
            const QSqlDatabase copy = QSqlDatabase::database(u"copy"_s, false);
            QCOMPARE(queryCount(copy, u"select count(*) from Booking"_s), 4);
            QCOMPARE(queryCount(copy, u"select count(*) from Booking where INDEX_KEY <> ?"_s, {key}), 0);
            QCOMPARE(queryCount(copy, u"select count(*) from Courses"_s), 1);
            QCOMPARE(queryCount(copy, u"select count(*) from Course"_s), 1);
            QCOMPARE(QueryColumnListOn(u"IDNO"_s, u"select IDNO from PSIO"_s, copy), QStringList{u"S1"_s});
            QCOMPARE(queryCount(copy, u"select count(*) from sys_code"_s), queryCount(env.dm->Con1(), u"select count(*) from sys_code"_s));
        }
        CloseConnection(u"copy"_s);
        QVERIFY(!RosterCopy::refresh(env.dm->Con1(), env.root() + u"/missing.mdb"_s, key, u"1130501"_s, path, &error));
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // The roster copy at activation waits for the server no longer than a sign does, but writing
    // the copy is the PC's own work: a PC that needs longer than that deadline to write it keeps
    // its connection and its copy, and signs online.
    void slowCopyKeepsTheServer()
    {
        REQUIRE_SERVER();
        TestEnv env(false);
        // Each roster row written into the copy costs the PC a fixed piece of work: a trigger of
        // the template, which the copy starts from.
        int perRowMs = 0;
        {
            QVERIFY(OpenSqliteConnection(u"slowTemplate"_s, env.paths->templateFile()));
            const QSqlDatabase t = QSqlDatabase::database(u"slowTemplate"_s, false);
            QVERIFY(ExecSqlQuiet(u"create table Burn (x integer)"_s, t));
            QVERIFY(ExecSqlQuiet(u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 1500) "
                                 "insert into Burn select x from c"_s, t));
            QVERIFY(ExecSqlQuiet(u"create trigger SlowRoster after insert on Booking begin "
                                 "select count(*) from Burn a, Burn b where a.x <> b.x; end"_s, t));
            QSqlDatabase tx = t;
            QVERIFY(tx.transaction());
            QElapsedTimer c;
            c.start();
            for (int i = 0; i < 5; ++i)
                QVERIFY(ExecSqlQuiet(u"insert into Booking (INDEX_KEY, ID) values ('x', 'y')"_s, t));
            perRowMs = int(qMax<qint64>(1, c.elapsed() / 5));
            QVERIFY(tx.rollback());
        }
        CloseConnection(u"slowTemplate"_s);
        const int people = qMin(2000, (SignStore::ServerDeadlineMs + 1500) / perRowMs + 1);

        QVERIFY(openOnServer(env, PgServer::freshSchema()));
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        const QStringList ids = AddTrainees(*env.dm, key, people);
        KioskDesk desk(*env.ctx, KioskDevices{});
        QElapsedTimer activation;
        activation.start();
        QVERIFY(desk.FormActivate());
        QVERIFY2(activation.elapsed() > SignStore::ServerDeadlineMs,
                 qPrintable(u"the copy took only "_s + QString::number(activation.elapsed()) + u" ms"_s));
        QVERIFY(QFileInfo::exists(env.dataFolder() + u"/"_s + RosterCopy::FileName));
        QVERIFY(!desk.offline());
        desk.kindClick(u"0"_s, true);
        desk.entryConfirmed(ids.last().right(5));
        QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        QVERIFY(!desk.offline());
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO"_s), 1);
    }
};

TOLVIN_TEST(TestOfflineQueue)
static const bool replayLoopRegistered =
    qEnvironmentVariableIsSet(ReplayHome) && TestRegistry::add("TestQueueReplayLoop", [] {
        return std::unique_ptr<QObject>(new TestQueueReplayLoop);
    });
#include "tst_offlinequeue.moc"
