// The clock check against a time server on 127.0.0.1: jumps, agreement, failures with and
// without the reminder, a clock turned back, a clock that cannot be set, the timer schedule,
// and the SNTP packet itself.

#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "base/TDM.h"
#include "kiosk/ClockCheck.h"
#include "tests/support/FakeTimeServer.h"
#include "tests/support/RecordingClockSetter.h"
#include "kiosk/SntpClient.h"
#include "kiosk/SntpPacket.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QNetworkDatagram>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// An SNTP server on 127.0.0.1 answering with a chosen time. It runs on its own thread because
// the client blocks the test's thread while it waits for the answer.
class FakeSntpServer final : public QThread
{
public:
    // Answer replies to each request with the set time; Silent counts the request but sends
    // nothing, so the client waits until its timeout.
    enum class Mode { Answer, Silent };

    // Blocks until run() has bound its socket, so port() and address() are usable as soon as the
    // constructor returns.
    FakeSntpServer()
    {
        start();
        m_ready.acquire();
    }
    // Setting m_stop ends the receive loop within one 20 ms wait, and wait() joins the thread
    // before the members are destroyed.
    ~FakeSntpServer() override
    {
        m_stop = true;
        wait();
    }

    quint16 port() const { return m_port; }
    QString address() const { return u"127.0.0.1:"_s + QString::number(m_port); }
    // The lock is needed because the server thread copies m_time while the test thread may be
    // changing it.
    void setTime(const QDateTime& t)
    {
        QMutexLocker lock(&m_mutex);
        m_time = t;
    }
    // m_mode is atomic, so a switch takes effect from the next datagram without a lock.
    void setMode(Mode m) { m_mode = m; }
    int requests() const { return m_requests; }

protected:
    void run() override
    {
        QUdpSocket socket;
        // Port 0 lets the system choose a free port, which is read back on the next line.
        socket.bind(QHostAddress::LocalHost, 0);
        m_port = socket.localPort();
        m_ready.release();
        while (!m_stop) {
            // A short wait, so the loop checks m_stop at least every 20 ms even when no datagram
            // arrives.
            if (!socket.waitForReadyRead(20))
                continue;
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                ++m_requests;
                // In Silent mode the request is dropped after it has been counted.
                if (m_mode == Mode::Silent)
                    continue;
                // The time is copied under the lock, so the reply is built outside it.
                QDateTime time;
                {
                    QMutexLocker lock(&m_mutex);
                    time = m_time;
                }
                // makeReply addresses the datagram back to its sender. Sntp::MakeReply builds the
                // answer from the request's bytes, and it gives nothing for bytes that are not a
                // request.
                socket.writeDatagram(request.makeReply(Sntp::MakeReply(request.data(), time)));
            }
        }
    }

private:
    // Released once by run() after binding and acquired once by the constructor.
    QSemaphore m_ready;
    std::atomic<bool> m_stop{false};
    // Atomic because it is written on the server thread and read on the test thread.
    std::atomic<quint16> m_port{0};
    std::atomic<Mode> m_mode{Mode::Answer};
    std::atomic<int> m_requests{0};
    QMutex m_mutex;
    QDateTime m_time;
};

// One TimeLog row: its TimeStr (as the tests compare it, twelve digits YYMMDDHHMMSS) and its
// STATUS.
struct LogRow {
    QString time;
    QString status;
};

// Reads every TimeLog row on the working connection, oldest first by RID. A query that fails gives
// an empty list, because next() is then false.
QList<LogRow> timeLog(TDM& dm)
{
    QList<LogRow> rows;
    QSqlQuery q(dm.Con1());
    q.exec(u"select TimeStr, STATUS from TimeLog order by RID"_s);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

// Only the STATUS column of timeLog, in the same order, so a test can compare the whole sequence
// at once.
QStringList statuses(TDM& dm)
{
    QStringList out;
    for (const LogRow& r : timeLog(dm))
        out.append(r.status);
    return out;
}

// The base time of the clock-check tests; as a TimeStr it is 260504090000.
const QDateTime Nine(QDate(2026, 5, 4), QTime(9, 0, 0));

// A kiosk's clock check wired to the fake server through the setting.
struct Fixture {
    TestEnv env;
    FakeSntpServer server;
    SntpClient client;
    RecordingClockSetter setter{&env.clock};
    // Declared after env, client and setter and built from them, so member order guarantees that
    // they exist first.
    ClockCheck check{*env.ctx, client, setter};

    // Points the NtpServer setting at the fake server's loopback port and starts the clock at
    // Nine. It also shortens the wait to 300 ms, so a check against a silent server ends quickly.
    Fixture()
    {
        env.settings->write(Keys::NtpServer, server.address());
        env.clock.set(Nine);
        check.setTimeoutMs(300);
    }
    void unreachable() { server.setMode(FakeSntpServer::Mode::Silent); }
    // Switches back to Answer first, since an earlier unreachable() may have silenced the server.
    void serverAt(const QDateTime& t)
    {
        server.setMode(FakeSntpServer::Mode::Answer);
        server.setTime(t);
    }
};

} // namespace

class TestClockCheck final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives how far the server is ahead of the kiosk clock, the expected TimeLog statuses
    // and whether the clock gets set. A jump row (ST005 for 300 s, ST004 for -250 s) comes before
    // STOK only in the first and fourth rows, not for 180 or 239 s, and a 1 s difference leaves
    // the clock unset.
    void jump_data()
    {
        QTest::addColumn<int>("serverAheadSecs");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("setterCalled");
        QTest::newRow("5 minutes ahead") << 300 << QStringList{u"ST005"_s, u"STOK"_s} << true;
        QTest::newRow("exactly 3 minutes") << 180 << QStringList{u"STOK"_s} << true;
        QTest::newRow("3 minutes 59") << 239 << QStringList{u"STOK"_s} << true;
        QTest::newRow("4 minutes behind") << -250 << QStringList{u"ST004"_s, u"STOK"_s} << true;
        QTest::newRow("within 2 seconds: not set") << 1 << QStringList{u"STOK"_s} << false;
    }
    void jump()
    {
        QFETCH(int, serverAheadSecs);
        QFETCH(QStringList, statuses);
        QFETCH(bool, setterCalled);
        Fixture f;
        f.serverAt(Nine.addSecs(serverAheadSecs));
        f.check.resetForActivation();
        f.check.set_SNTP(u"ST"_s);

        QCOMPARE(::statuses(f.env.ctx->dm), statuses);
        QVERIFY(f.env.state.ntpVerified);
        QCOMPARE(f.setter.calls().isEmpty(), !setterCalled);
        const QList<LogRow> rows = timeLog(f.env.ctx->dm);
        // With two rows, the first is the jump row, stamped with Nine before the change. The last
        // row carries the time after setting, or Nine when the clock was left alone.
        if (rows.size() == 2) // the jump row carries the time before the change
            QCOMPARE(rows.first().time, u"260504090000"_s);
        const QDateTime after = setterCalled ? Nine.addSecs(serverAheadSecs) : Nine;
        QCOMPARE(rows.last().time, FormatDateText(u"YYMMDDHHMMSS"_s, after));
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    // The reminder is a badge, not a dialog: nothing waits for an answer.
    void unreachableKeepsReminding()
    {
        Fixture f;
        f.unreachable();
        // ntpVerified is set beforehand to show that a failed check clears it, not merely that it
        // starts false.
        f.env.state.ntpVerified = true;
        f.check.set_SNTP(u"ST"_s);
        QVERIFY(!f.env.state.ntpVerified);
        QCOMPARE(statuses(f.env.ctx->dm), QStringList{u"STERR"_s});
        // The STERR row carries the kiosk's own, unchanged time.
        QCOMPARE(timeLog(f.env.ctx->dm).first().time, u"260504090000"_s);
        QVERIFY(f.env.prompter.shown().isEmpty());
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});
        QVERIFY(f.check.badgeOffersStop());
        // Answering false only hides the badge; reminderOn stays true, so the next failure shows
        // it again.
        f.check.badgeAnswered(false); // "知道了!"
        QVERIFY(f.check.badge().isEmpty());
        QVERIFY(f.check.reminderOn());

        // Two minutes on, an "IO" check logs with its own prefix, and the setter is still never
        // called because no answer came.
        f.env.clock.advanceSecs(120);
        f.check.set_SNTP(u"IO"_s);
        QCOMPARE(statuses(f.env.ctx->dm), (QStringList{u"STERR"_s, u"IOERR"_s}));
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});
        QVERIFY(f.setter.calls().isEmpty());
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    void unreachableSilenced()
    {
        Fixture f;
        f.unreachable();
        f.check.set_SNTP(u"ST"_s);
        // Answering true turns the reminder off, so the following IOERR raises no badge.
        f.check.badgeAnswered(true); // "別再提了"
        QVERIFY(!f.check.reminderOn());
        QVERIFY(f.check.badge().isEmpty());

        f.env.clock.advanceSecs(120);
        f.check.set_SNTP(u"IO"_s);
        QCOMPARE(statuses(f.env.ctx->dm), (QStringList{u"STERR"_s, u"IOERR"_s}));
        QVERIFY(!f.env.state.ntpVerified);
        QVERIFY(f.check.badge().isEmpty()); // no second reminder

        // The next successful check turns the reminder on again.
        f.env.clock.advanceSecs(120);
        // The server now answers with the kiosk's own time, so the check succeeds with IOOK and no
        // jump row.
        f.serverAt(f.env.clock.now());
        f.check.set_SNTP(u"IO"_s);
        QVERIFY(f.env.state.ntpVerified);
        QVERIFY(f.check.reminderOn());
        // After that success re-enabled the reminder, the next failure shows the badge again.
        f.unreachable();
        f.env.clock.advanceSecs(120);
        f.check.set_SNTP(u"IO"_s);
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});
        QCOMPARE(statuses(f.env.ctx->dm), (QStringList{u"STERR"_s, u"IOERR"_s, u"IOOK"_s, u"IOERR"_s}));
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    void clockTurnedBack()
    {
        Fixture f;
        // The first check runs at 10:00 with a server that agrees, so it logs STOK and raises no
        // badge.
        f.env.clock.set(Nine.addSecs(3600));
        f.serverAt(f.env.clock.now());
        f.check.set_SNTP(u"ST"_s);
        QVERIFY(f.check.badge().isEmpty());

        f.unreachable();
        // The clock goes an hour back before a failed check. The badge then lists the warning not
        // to change the computer's time ahead of the reminder, in that order.
        f.env.clock.set(Nine); // an hour back
        f.check.set_SNTP(u"IO"_s);
        QCOMPARE(f.check.badge(),
                 (QStringList{u"請勿任意調整電腦時間"_s, u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s}));
        QCOMPARE(statuses(f.env.ctx->dm), (QStringList{u"STOK"_s, u"IOERR"_s}));

        // Forward again: no warning.
        f.check.badgeAnswered(false);
        // A clock set later than before raises only the reminder after the badge is dismissed.
        f.env.clock.set(Nine.addSecs(7200));
        f.check.set_SNTP(u"IO"_s);
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    // A clock that cannot be set is not verified.
    void clockNotSettable()
    {
        Fixture f;
        // The setter refuses. The server is 300 s ahead and exactly one attempt is made, yet the
        // check logs STERR with no jump row, leaves the clock at Nine and shows the reminder.
        f.setter.setRefuse(true);
        f.serverAt(Nine.addSecs(300));
        f.check.set_SNTP(u"ST"_s);
        QCOMPARE(f.setter.calls().size(), 1);
        QVERIFY(!f.env.state.ntpVerified);
        QCOMPARE(statuses(f.env.ctx->dm), QStringList{u"STERR"_s});
        QCOMPARE(f.env.clock.now(), Nine);
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});
    }

    // Asynchronous: the check returns at once; the result is handled when the answer arrives.
    void asynchronousCheck()
    {
        Fixture f;
        f.unreachable();
        // In asynchronous mode start() returns while the query is still pending, and finished is
        // called once the result has been handled.
        f.check.setAsynchronous(true);
        int finished = 0;
        f.check.finished = [&finished] { ++finished; };
        f.check.start(u"ST"_s);
        QVERIFY(f.check.running());
        f.check.start(u"ST"_s); // a second start while one runs is ignored
        // The silent server makes this first check end only after the 300 ms timeout.
        QVERIFY(QTest::qWaitFor([&finished] { return finished == 1; }));
        QCOMPARE(statuses(f.env.ctx->dm), QStringList{u"STERR"_s});
        QCOMPARE(f.check.badge(), QStringList{u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s});

        // The server now answers with Nine, equal to the kiosk clock, so the IO check verifies the
        // clock and clears the earlier badge.
        f.serverAt(Nine);
        f.check.start(u"IO"_s);
        QVERIFY(QTest::qWaitFor([&finished] { return finished == 2; }));
        QVERIFY(f.env.state.ntpVerified);
        QVERIFY(f.check.badge().isEmpty());
        QCOMPARE(statuses(f.env.ctx->dm), (QStringList{u"STERR"_s, u"IOOK"_s}));
    }

    void setterRecordsServerTime()
    {
        Fixture f;
        const QDateTime target = Nine.addSecs(600);
        f.serverAt(target);
        f.check.set_SNTP(u"ST"_s);
        QCOMPARE(f.setter.calls().size(), 1);
        // The answer's time plus the moments of the round trip on this machine.
        const qint64 diff = target.msecsTo(f.setter.calls().first());
        // The time handed to the setter is never earlier than the server's answer and is less than
        // 500 ms past it.
        QVERIFY2(diff >= 0 && diff < 500, qPrintable(QString::number(diff)));
        // A single datagram reached the server, so the successful check made one query only.
        QCOMPARE(f.server.requests(), 1);
    }

    // A server given by name (resolved from the hosts file, not the network).
    void serverByName()
    {
        FakeSntpServer server;
        const QDateTime target(QDate(2026, 5, 4), QTime(9, 5), Qt::UTC);
        server.setTime(target);
        SntpClient client;
        // Uses the client alone, with no ClockCheck, queried by host name, the fake server's port
        // and the longest timeout ClockCheck allows.
        const auto answer = client.query(u"localhost"_s, server.port(), ClockCheck::MaxTimeoutMs);
        QVERIFY2(answer, qPrintable(client.lastError()));
        QVERIFY(qAbs(target.msecsTo(*answer)) < 500);
    }

    // The screen never waits longer than 1.5 s for a server that does not answer.
    void timeoutBound()
    {
        FakeSntpServer server;
        server.setMode(FakeSntpServer::Mode::Silent);
        SntpClient client;
        QElapsedTimer t;
        t.start();
        // The silent server makes the query run to its timeout; 300 ms of slack covers thread
        // scheduling.
        const auto answer = client.query(u"127.0.0.1"_s, server.port(), ClockCheck::MaxTimeoutMs);
        QVERIFY(!answer);
        QVERIFY2(t.elapsed() < ClockCheck::MaxTimeoutMs + 300, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!client.lastError().isEmpty());

        TestEnv env;
        FakeTimeServer fake;
        RecordingClockSetter setter;
        ClockCheck check(*env.ctx, fake, setter);
        // A 60 s timeout is requested, yet the fake time server records MaxTimeoutMs, so
        // ClockCheck caps the wait it passes on.
        check.setTimeoutMs(60000);
        env.prompter.setNextAnswer(1);
        // No NtpServer setting is written in this environment, so the check falls back to the
        // address checked below.
        check.set_SNTP(u"ST"_s);
        QCOMPARE(fake.lastTimeoutMs(), ClockCheck::MaxTimeoutMs);
        QCOMPARE(fake.queries(), QStringList{u"pool.ntp.org:123"_s}); // the default server
    }

    // In these rows a tick runs a check on second 0 of an odd minute (1 and 59 are listed) when
    // kindChecked is true. It does not run on an even minute or at second 30, never runs when
    // kindChecked is false, and once armFirstCheck was called it runs at any second.
    void schedule_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("kindChecked");
        QTest::addColumn<bool>("jstart");
        QTest::addColumn<bool>("runs");
        QTest::newRow("odd minute") << QTime(10, 1, 0) << true << false << true;
        QTest::newRow("59th minute") << QTime(10, 59, 0) << true << false << true;
        QTest::newRow("even minute") << QTime(10, 2, 0) << true << false << false;
        QTest::newRow("second 30") << QTime(10, 1, 30) << true << false << false;
        QTest::newRow("no kind") << QTime(10, 1, 0) << false << false << false;
        QTest::newRow("no kind, armed") << QTime(10, 1, 0) << false << true << false;
        QTest::newRow("armed, any second") << QTime(10, 2, 17) << true << true << true;
    }
    void schedule()
    {
        QFETCH(QTime, time);
        QFETCH(bool, kindChecked);
        QFETCH(bool, jstart);
        QFETCH(bool, runs);
        TestEnv env;
        FakeTimeServer fake;
        RecordingClockSetter setter(&env.clock);
        ClockCheck check(*env.ctx, fake, setter);
        env.clock.set(QDateTime(Nine.date(), time));
        // The fake answers with the kiosk's own time, so a check that runs logs IOOK with no jump
        // row.
        fake.setAnswer(env.clock.now());
        if (jstart)
            check.armFirstCheck();
        QCOMPARE(check.timerTick(kindChecked), runs);
        QCOMPARE(statuses(env.ctx->dm), runs ? QStringList{u"IOOK"_s} : QStringList{});
        // The armed first check stays pending (jstart) only when this tick did not run; a run uses
        // it up.
        QCOMPARE(check.jstart(), jstart && !runs);
    }

    // The first-tick check is not used up by a tick that comes while another check is running
    // (its answer awaited while a dialog was open): it runs at the next tick.
    void firstTickWaitsForRunningCheck()
    {
        TestEnv env;
        FakeTimeServer fake;
        RecordingClockSetter setter(&env.clock);
        ClockCheck check(*env.ctx, fake, setter);
        env.clock.set(QDateTime(Nine.date(), QTime(10, 2, 17)));
        fake.setAnswer(env.clock.now());
        check.setAsynchronous(true);
        check.armFirstCheck();
        QVERIFY(check.start(u"ST"_s));
        QVERIFY(check.running());
        // A tick while the started check is still pending returns false and leaves jstart set.
        QVERIFY(!check.timerTick(true));
        QVERIFY(check.jstart());
        // QTRY_VERIFY spins the event loop until the asynchronous answer has been handled.
        QTRY_VERIFY(!check.running());
        // At 10:02:17, an even minute and off second 0, this tick runs only because the armed
        // first check is still pending, and it then clears jstart.
        QVERIFY(check.timerTick(true));
        QVERIFY(!check.jstart());
        QTRY_VERIFY(!check.running());
        QCOMPARE(statuses(env.ctx->dm), (QStringList{u"STOK"_s, u"IOOK"_s}));
    }

    // In these rows the setting is trimmed and takes an optional ":port". A port that is not a
    // number falls back to 123, brackets around an IPv6 address are removed, and a bare IPv6
    // address is taken whole with port 123.
    void serverAddress_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("name") << u"pool.ntp.org"_s << u"pool.ntp.org"_s << 123;
        QTest::newRow("name and port") << u" 127.0.0.1:4123 "_s << u"127.0.0.1"_s << 4123;
        QTest::newRow("bad port") << u"time.example:x"_s << u"time.example"_s << 123;
        QTest::newRow("ipv6") << u"[::1]:5000"_s << u"::1"_s << 5000;
        QTest::newRow("bare ipv6") << u"fe80::1"_s << u"fe80::1"_s << 123;
    }
    void serverAddress()
    {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        QFETCH(int, port);
        // ServerAddress is static and returns the host and port as a pair, so no fixture is
        // needed.
        const auto [h, p] = ClockCheck::ServerAddress(setting);
        QCOMPARE(h, host);
        QCOMPARE(int(p), port);
    }

    // The second row's date lies beyond 2036, where the row name places the wrap of the 32-bit
    // seconds count, so the conversion must come back to the later era.
    void ntpTimestamp_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("2026") << QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0, 250), Qt::UTC);
        QTest::newRow("after the 2036 wrap") << QDateTime(QDate(2040, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    }
    void ntpTimestamp()
    {
        QFETCH(QDateTime, when);
        const QDateTime back = Sntp::FromNtpTimestamp(Sntp::ToNtpTimestamp(when));
        // Converting to the 64-bit NTP form and back may round the milliseconds, so a difference
        // of up to 1 ms is accepted.
        QVERIFY2(qAbs(back.msecsTo(when)) <= 1, qPrintable(back.toString(Qt::ISODateWithMs)));
    }

    void replyChecks()
    {
        const QDateTime sent(QDate(2026, 5, 4), QTime(9, 0, 0), Qt::UTC);
        const QByteArray request = Sntp::MakeRequest(sent);
        QCOMPARE(request.size(), 48);
        QCOMPARE(quint8(request.at(0)), quint8(0x23)); // version 4, client
        const quint64 stamp = Sntp::ToNtpTimestamp(sent);
        const QDateTime server = sent.addSecs(300);
        // The reply a server would send for this request, carrying a time 300 s ahead of the send
        // time.
        const QByteArray reply = Sntp::MakeReply(request, server);

        // Round trip of 200 ms: the server's time at arrival is its answer plus half of it.
        const auto time = Sntp::ServerTimeFromReply(reply, stamp, sent, sent.addMSecs(200));
        QVERIFY(time);
        // Sent at 09:00:00.000 and received 200 ms later, the answer 09:05:00.000 is advanced by
        // half the round trip, 100 ms, giving 09:05:00.100.
        QCOMPARE(time->toMSecsSinceEpoch(), server.addMSecs(100).toMSecsSinceEpoch());

        QVERIFY(!Sntp::ServerTimeFromReply(reply, stamp + 1, sent, sent)); // another request's answer
        // A reply cut to 40 bytes, shorter than the 48-byte packet, is refused.
        QVERIFY(!Sntp::ServerTimeFromReply(reply.left(40), stamp, sent, sent));
        QByteArray kiss = reply;
        kiss[1] = 0; // kiss-of-death
        QVERIFY(!Sntp::ServerTimeFromReply(kiss, stamp, sent, sent));
        QByteArray alarm = reply;
        // Setting both top bits makes the two-bit leap indicator 3.
        alarm[0] = char(alarm.at(0) | 0xC0); // clock not synchronised
        QVERIFY(!Sntp::ServerTimeFromReply(alarm, stamp, sent, sent));
        QVERIFY(Sntp::MakeReply(reply, server).isEmpty()); // a reply is no request
    }
};

TOLVIN_TEST(TestClockCheck)
#include "tst_clockcheck.moc"
