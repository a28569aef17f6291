// Several kiosks on one server, with the faults a site meets injected for real: the server
// killed in the middle of a burst of signs and restarted, its processes frozen for longer than a
// sign's deadline, a kiosk killed while it holds queued signs, and two kiosks signing the same
// people at the same instant, online and offline. Every time: each sign the kiosk confirmed is
// stored exactly once, and no sign kept the kiosk longer than the deadline and one second.

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/TDM.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/OfflineDesk.h"
#include "stores/SignQueue.h"
#include "kiosk/SignQueueSender.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/kiosk/OfflineSite.h"
#include "tests/support/Builders.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ProgramContext.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
const char* const OfflineLoopHome = "TOLVIN_OFFLINE_LOOP_HOME";
// The longest one sign may keep the kiosk.
constexpr int StallLimitMs = SignStore::ServerDeadlineMs + 1000;

// What a burst of signs at one kiosk confirmed, and its slowest sign.
struct Burst {
    QStringList confirmed; // stored identifiers, as on the list
    QStringList refused;
    qint64 slowestMs = 0;
};

Burst signEach(KioskDesk& desk, const QStringList& ids, const std::function<void(int)>& after = {})
{
    Burst b;
    for (int i = 0; i < ids.size(); ++i) {
        QElapsedTimer t;
        t.start();
        desk.entryConfirmed(ids.at(i).right(5));
        b.slowestMs = qMax(b.slowestMs, t.elapsed());
        if (desk.result().tone == SignResult::Tone::Stored)
            b.confirmed.append(desk.lines()[0].hint);
        else
            b.refused.append(ids.at(i) + u": "_s + desk.result().title);
        if (after)
            after(i);
    }
    return b;
}

// Each confirmed sign is one row of the kind, and no other row is there.
QString storedOnce(const QSqlDatabase& db, const QStringList& confirmed)
{
    QMap<QString, int> rows;
    for (const QString& idno : QueryColumnListOn(u"IDNO"_s, u"select IDNO from PSIO where IOTYPE = '0'"_s, db))
        ++rows[idno];
    for (const QString& idno : confirmed)
        if (rows.value(idno) != 1)
            return idno + u" stored "_s + QString::number(rows.value(idno)) + u" times"_s;
    if (rows.size() != confirmed.size())
        return QString::number(rows.size()) + u" people stored, "_s + QString::number(confirmed.size()) + u" confirmed"_s;
    return {};
}

#define SERVER_RUN_ONLY()                                                                                   \
    if (!PgServer::workingOnServer())                                                                       \
        QSKIP("runs with the working database on the server (TOLVIN_TEST_ENGINE=postgres)")
} // namespace

// The child of kioskKilledWithQueuedSigns: a kiosk that starts offline and signs until killed,
// printing each sign it confirmed.
class TestOfflineSignLoop : public QObject
{
    Q_OBJECT
private slots:
    void signUntilKilled()
    {
        ProgramContext program(qEnvironmentVariable(OfflineLoopHome));
        KioskDesk desk(program.ctx, KioskDevices{});
        QVERIFY(desk.FormActivate());
        QVERIFY(desk.offline());
        desk.kindClick(u"0"_s, true);
        const QStringList ids = program.dm.QueryColumnList(u"ID"_s, u"select ID from Booking order by RID"_s);
        for (const QString& id : ids) {
            program.clock.advanceSecs(1);
            desk.entryConfirmed(id.right(5));
            if (desk.result().tone != SignResult::Tone::Stored)
                QFAIL(qPrintable(u"a sign was not confirmed: "_s + desk.result().title));
            std::printf("SIGNED %s\n", qPrintable(desk.lines()[0].hint));
            std::fflush(stdout);
        }
    }
};

class TestNetworkFaults : public QObject
{
    Q_OBJECT
private slots:
    // The server is killed (immediate stop) while a kiosk signs a burst, and started again.
    void serverKilledMidBurst()
    {
        SERVER_RUN_ONLY();
        PgCluster server(PgCluster::Kind::Durable);
        REQUIRE_CLUSTER(server);
        TestEnv env(false);
        QVERIFY(openOnServer(env, server.connectionText()));
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        const QStringList ids = AddTrainees(*env.dm, key, 150);
        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);

        std::atomic<int> signed_{0};
        std::atomic<bool> killed{false};
        std::thread killer([&] {
            QElapsedTimer t;
            t.start();
            while (signed_ < 30 && t.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            killed = server.kill();
        });
        const Burst burst = signEach(desk, ids, [&](int i) { signed_ = i + 1; });
        killer.join();
        QVERIFY2(killed, qPrintable(server.error()));
        QVERIFY2(desk.offline(), "the burst ended before the server was killed");
        QVERIFY2(burst.refused.isEmpty(), qPrintable(burst.refused.join(u" | "_s)));
        QVERIFY2(burst.slowestMs < StallLimitMs, qPrintable(QString::number(burst.slowestMs) + u" ms"_s));

        QVERIFY2(server.resume(), qPrintable(server.error()));
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        const QString wrong = storedOnce(env.dm->Con1(), burst.confirmed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Every server process stops (SIGSTOP) for longer than a sign's deadline, then goes on.
    void serverFrozenPastDeadline()
    {
        SERVER_RUN_ONLY();
        OwnSite site;
        REQUIRE_CLUSTER(site.server);
        QVERIFY(site.open());
        TestEnv& env = site.env;
        const QStringList ids = AddTrainees(*env.dm, site.key, 6);
        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);
        const Burst before = signEach(desk, ids.mid(0, 2));
        QVERIFY2(site.server.freeze(), qPrintable(site.server.error()));
        QElapsedTimer frozen;
        frozen.start();
        const Burst during = signEach(desk, ids.mid(2, 3));
        // Frozen for longer than the deadline, whatever the signs took.
        while (frozen.elapsed() < SignStore::ServerDeadlineMs + 1500)
            QTest::qWait(50);
        QVERIFY(site.server.thaw());
        const Burst after = signEach(desk, ids.mid(5));
        QVERIFY(desk.offline());
        for (const Burst* b : std::initializer_list<const Burst*>{&before, &during, &after}) {
            QVERIFY2(b->refused.isEmpty(), qPrintable(b->refused.join(u" | "_s)));
            QVERIFY2(b->slowestMs < StallLimitMs, qPrintable(QString::number(b->slowestMs) + u" ms"_s));
        }
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        const QString wrong = storedOnce(env.dm->Con1(), before.confirmed + during.confirmed + after.confirmed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A kiosk working offline is killed (SIGKILL) while signs wait in its queue; started again
    // with the server back, it sends them: each confirmed sign is stored once.
    void kioskKilledWithQueuedSigns()
    {
        SERVER_RUN_ONLY();
        OwnSite site;
        REQUIRE_CLUSTER(site.server);
        QVERIFY(site.open());
        TestEnv& env = site.env;
        AddTrainees(*env.dm, site.key, 400);
        {
            KioskDesk first(*env.ctx, KioskDevices{});
            QVERIFY(first.FormActivate()); // the roster copy the offline kiosk works on
        }
        QVERIFY2(site.server.pause(), qPrintable(site.server.error()));

        QProcess child;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QString::fromLatin1(OfflineLoopHome), env.paths->programFolder());
        child.setProcessEnvironment(penv);
        child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"TestOfflineSignLoop"_s});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (out.count("SIGNED ") < 60 && child.state() == QProcess::Running && wait.elapsed() < 60000) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(child.state() == QProcess::Running, QByteArray(out.right(500) + child.readAllStandardError()).constData());
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        QStringList confirmed;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("SIGNED "))
                confirmed.append(QString::fromUtf8(line.mid(7)));
        QVERIFY(confirmed.size() >= 60 && confirmed.size() < 400);

        QVERIFY2(site.server.resume(), qPrintable(site.server.error()));
        env.state = AppState(); // a new start of the program
        KioskDesk desk(*env.ctx, KioskDevices{});
        desk.offlineDesk().retryMs = 100;
        QVERIFY(desk.FormActivate());
        QVERIFY(tickUntil(desk, [&] { return !desk.offline(); }));
        // The sign being queued when the kiosk died may be there too, once, though never confirmed.
        SignQueue queue(desk.offlineDesk().queuePath());
        QVERIFY(queue.open());
        QCOMPARE(queue.pendingCount(), 0);
        const int queued = queue.count(SignQueue::State::Stored);
        QVERIFY(queued == confirmed.size() || queued == confirmed.size() + 1);
        QStringList stored = confirmed;
        if (queued > confirmed.size()) {
            const QStringList all = QueryColumnListOn(u"IDNO"_s, u"select IDNO from PSIO where IOTYPE = '0'"_s, env.dm->Con1());
            for (const QString& idno : all)
                if (!stored.contains(idno))
                    stored.append(idno);
        }
        const QString wrong = storedOnce(env.dm->Con1(), stored);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Two kiosk processes sign the same people at once. Online, one of them stores each person
    // and the other is told the repeat. Offline-then-sent, one kiosk takes its signs while its
    // server is frozen and sends them later: the sign taken first stands, once.
    void twoKiosksSameInstant_data()
    {
        QTest::addColumn<bool>("aOffline");
        QTest::addColumn<QString>("bTime");
        QTest::newRow("online, same second") << false << u"09:00:00"_s;
        QTest::newRow("offline then sent, same second") << true << u"09:00:00"_s;
        QTest::newRow("offline then sent, online 20 s later") << true << u"09:00:20"_s;
    }
    void twoKiosksSameInstant()
    {
        QFETCH(bool, aOffline);
        QFETCH(QString, bTime);
        SERVER_RUN_ONLY();
        QString error;
        const QString schema = PgServer::freshSchema(&error);
        QVERIFY2(!schema.isEmpty(), qPrintable(error));
        FreezingProxy proxy(PgSocketPath(schema));
        QVERIFY(proxy.port() > 0);
        TestEnv a(false);
        TestEnv b(false);
        QVERIFY(openOnServer(a, proxy.through(schema)));
        QVERIFY(openOnServer(b, schema));
        a.settings->write(Keys::ComputerNo, u"01"_s);
        b.settings->write(Keys::ComputerNo, u"02"_s);
        const QString key = AddWorkshop(*b.dm);
        AddCourse(*b.dm, key);
        constexpr int People = 60;
        const QStringList ids = AddTrainees(*b.dm, key, People);
        {
            KioskDesk first(*a.ctx, KioskDevices{});
            QVERIFY(first.FormActivate()); // kiosk A's roster copy
        }
        a.dm->closeWorking();
        b.dm->closeWorking();
        QFile entries(b.root() + u"/entries.txt"_s);
        QVERIFY(entries.open(QIODevice::WriteOnly));
        for (const QString& id : ids)
            entries.write(id.right(5).toUtf8() + '\n');
        entries.close();
        if (aOffline)
            proxy.freeze();

        const QString start = b.root() + u"/start"_s;
        QProcess kiosks[2];
        const QString times[2] = {u"09:00:00"_s, bTime};
        const TestEnv* envs[2] = {&a, &b};
        for (int k = 0; k < 2; ++k) {
            kiosks[k].start(QDir(QCoreApplication::applicationDirPath()).filePath(u"tolvin_kioskrace"_s),
                            {envs[k]->paths->programFolder(), start, entries.fileName(), times[k]});
            QVERIFY(kiosks[k].waitForReadyRead(60000));
            QCOMPARE(kiosks[k].readLine().trimmed(), QByteArray("ready"));
        }
        QFile(start).open(QIODevice::WriteOnly);
        QMap<QByteArray, int> results[2];
        double slowest = 0;
        for (int k = 0; k < 2; ++k) {
            QVERIFY(kiosks[k].waitForFinished(120000));
            QCOMPARE(kiosks[k].exitCode(), 0);
            for (const QByteArray& line : kiosks[k].readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() == 3) {
                    ++results[k][f[2]];
                    slowest = qMax(slowest, f[1].toDouble());
                }
            }
        }
        proxy.thaw();
        QCOMPARE(results[0].value("err") + results[1].value("err"), 0);
        QVERIFY2(slowest < StallLimitMs, qPrintable(QString::number(slowest) + u" ms"_s));
        if (aOffline) {
            QCOMPARE(results[0].value("ok"), People); // all confirmed from the queue
            QCOMPARE(results[1].value("ok"), People);
            SignQueue queue(a.dataFolder() + u"/"_s + SignQueue::FileName);
            QVERIFY(queue.open());
            QVERIFY(OpenPostgresConnection(u"sendA"_s, schema));
            const SignQueueSender::Pass pass =
                SignQueueSender::sendPending(queue, SignStore(*a.ctx, QSqlDatabase::database(u"sendA"_s, false)));
            CloseConnection(u"sendA"_s);
            QVERIFY2(pass.done, qPrintable(pass.error));
            QCOMPARE(queue.count(SignQueue::State::Stored) + queue.count(SignQueue::State::Duplicate), People);
        } else {
            QCOMPARE(results[0].value("ok") + results[1].value("ok"), People);
            QCOMPARE(results[0].value("dup") + results[1].value("dup"), People);
        }
        QVERIFY(OpenPostgresConnection(u"checkRace"_s, schema));
        {
            const QSqlDatabase db = QSqlDatabase::database(u"checkRace"_s, false);
            const QStringList people =
                QueryColumnListOn(u"IDNO"_s, u"select distinct IDNO from PSIO where IOTYPE = '0'"_s, db);
            QCOMPARE(people.size(), People);
            const QString wrong = storedOnce(db, people);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            if (bTime > times[0]) // the offline kiosk's signs were taken first: they stand
                QCOMPARE(queryCount(db, u"select count(*) from PSIO where DOOR = '01' and IOTIME = '090000'"_s), People);
        }
        CloseConnection(u"checkRace"_s);
    }
};

TOLVIN_TEST(TestNetworkFaults)
static const bool offlineLoopRegistered =
    qEnvironmentVariableIsSet(OfflineLoopHome) && TestRegistry::add("TestOfflineSignLoop", [] {
        return std::unique_ptr<QObject>(new TestOfflineSignLoop);
    });
#include "tst_networkfaults.moc"
