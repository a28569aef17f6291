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
#include "app/TDM.h"
#include "app/WorkingDatabase.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/OfflineDesk.h"
#include "kiosk/RosterCopy.h"
#include "kiosk/SignQueue.h"
#include "kiosk/SignQueueSender.h"
#include "kiosk/SignQueueThread.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/kiosk/OfflineSite.h"
#include "tests/support/Builders.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/WorkshopRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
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

// Runs the kiosk's timer until `done` or 30 s.
template <typename F>
bool tickUntil(KioskDesk& desk, F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000) {
        desk.timerTick();
        QTest::qWait(50);
    }
    return done();
}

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
        QString error;
        const QString schema = PgServer::freshSchema(&error);
        QVERIFY2(!schema.isEmpty(), qPrintable(error));
        FreezingProxy proxy(PgSocketPath(schema));
        QVERIFY(proxy.port() > 0);
        TestEnv env(false);
        QVERIFY(openOnServer(env, proxy.through(schema)));
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        const QStringList ids = AddTrainees(*env.dm, key, 3);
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

    // Two kiosks send their queues at once, each with a sign of the same 60 people: every person
    // is stored once, and each sign is either the stored one or a repeat.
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
        int stored = 0;
        int repeats = 0;
        for (const QString& f : files) {
            SignQueue queue(f);
            QVERIFY(queue.open());
            QCOMPARE(queue.pendingCount(), 0);
            stored += queue.count(SignQueue::State::Stored);
            repeats += queue.count(SignQueue::State::Duplicate);
        }
        QCOMPARE(stored, 60);
        QCOMPARE(repeats, 60);
        QCOMPARE(queryCount(env.dm->Con1(), u"select count(*) from PSIO"_s), 60);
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
};

TOLVIN_TEST(TestOfflineQueue)
static const bool replayLoopRegistered =
    qEnvironmentVariableIsSet(ReplayHome) && TestRegistry::add("TestQueueReplayLoop", [] {
        return std::unique_ptr<QObject>(new TestQueueReplayLoop);
    });
#include "tst_offlinequeue.moc"
