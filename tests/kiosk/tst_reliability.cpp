// A kiosk killed while it records signs loses none that it confirmed, and leaves a sound file.
//
// The test starts this executable again as a child that runs only TestSignLoop (registered only
// in the child, through TOLVIN_SIGN_LOOP_HOME): it records signs one after the other on the
// parent's working database and prints the identifier of each sign once it was confirmed. The
// parent kills it with SIGKILL in the middle and checks the file.

#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/support/ProgramContext.h"
#include "tests/support/TestRegistry.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
const char* const LoopHome = "TOLVIN_SIGN_LOOP_HOME";
constexpr int Trainees = 3000;
} // namespace

// The child: a kiosk that signs trainees in until it is killed.
class TestSignLoop : public QObject
{
    Q_OBJECT
private slots:
    void recordUntilKilled()
    {
        ProgramContext program(qEnvironmentVariable(LoopHome));
        TDM& dm = program.dm;
        FakeSoundPlayer sound;
        KioskDesk desk(program.ctx, KioskDevices{});
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);
        QCOMPARE(desk.checkedKind(), u"0"_s);
        const QStringList ids = dm.QueryColumnList(u"ID"_s, u"select ID from Booking order by RID"_s);
        for (const QString& id : ids) {
            desk.entryConfirmed(id);
            if (desk.lines()[0].text.isEmpty() || desk.errorVisible())
                QFAIL("a sign was refused");
            std::printf("SIGNED %s\n", qPrintable(desk.lines()[0].hint));
            std::fflush(stdout);
        }
    }
};

class TestReliability : public QObject
{
    Q_OBJECT
private slots:
    void killMidRun()
    {
        QStringList confirmed;
        std::optional<DatabaseAddress> working;
        QString root;
        {
            TestEnv env;
            const QString key = AddWorkshop(*env.dm);
            AddCourse(*env.dm, key);
            QSqlDatabase db = env.dm->Con1();
            QVERIFY(db.transaction());
            QSqlQuery q(db);
            q.prepare(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME) values (?,?,?,?)"_s);
            for (int i = 0; i < Trainees; ++i) {
                q.addBindValue(key);
                q.addBindValue(QString(u"R1"_s + PadNumber(i, 8)));
                q.addBindValue(QString::number(500000 + i));
                q.addBindValue(QString(u"學員"_s + QString::number(i)));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
            env.dm->closeWorking();
            working = env.workingAddress();
            root = env.root();
            env.m_dir.setAutoRemove(false);

            QProcess child;
            QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
            penv.insert(QString::fromLatin1(LoopHome), env.paths->programFolder());
            child.setProcessEnvironment(penv);
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"TestSignLoop"_s});
            QVERIFY(child.waitForStarted());
            QByteArray out;
            const auto lines = [&out] { return out.count("SIGNED "); };
            QElapsedTimer wait;
            wait.start();
            while (lines() < 150 && child.state() == QProcess::Running && wait.elapsed() < 120000) {
                child.waitForReadyRead(200);
                out += child.readAllStandardOutput();
            }
            QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            out += child.readAllStandardOutput();
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("SIGNED "))
                    confirmed.append(QString::fromUtf8(line.mid(7)));
            QVERIFY2(confirmed.size() >= 150, out.right(2000).constData());
            QVERIFY(confirmed.size() < Trainees);
        }

        // Reopen: every confirmed sign is there and the file is sound.
        QString error;
        QVERIFY2(working->open(u"afterKill"_s, &error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::database(u"afterKill"_s);
            if (!working->onServer())
                QCOMPARE(QueryScalarOn(u"PRAGMA integrity_check"_s, db).toString(), u"ok"_s);
            const QStringList stored =
                QueryColumnListOn(u"IDNO"_s, u"select IDNO from PSIO where IOTYPE = '0' order by RID"_s, db);
            QCOMPARE(stored.mid(0, confirmed.size()), confirmed);
            QVERIFY(stored.size() <= confirmed.size() + 1); // at most the one being written
        }
        CloseConnection(u"afterKill"_s);
        QDir(root).removeRecursively();
    }
};

TOLVIN_TEST(TestReliability)
static const bool signLoopRegistered =
    qEnvironmentVariableIsSet(LoopHome) && TestRegistry::add("TestSignLoop", [] {
        return std::unique_ptr<QObject>(new TestSignLoop);
    });
#include "tst_reliability.moc"
