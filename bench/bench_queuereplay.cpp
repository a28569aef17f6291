// The offline queue sent to the server: 1,000 signs a kiosk queued while the server was away,
// sent through the sign store (duplicate rule on arrival, once only) to PostgreSQL over a local
// socket holding 1,000,000 signs. Prints the time; exits non-zero above 5 s.
//
// Usage: bench_queuereplay [libpq connection text]
//   default: the test server of TOLVIN_PG_INFO (scripts/pg-test-server.sh start <file>)
// Works in a schema of its own, dropped at the end.

#include "bench/BenchServer.h"
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppState.h"
#include "app/NetDatabase.h"
#include "app/TDM.h"
#include "kiosk/SignQueue.h"
#include "kiosk/SignQueueSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int Queued = 1000;
constexpr int Repeats = 100; // of them, people who had signed already

QString loadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : u"?"_s;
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
                        "load average %s\n",
                        pass.sent, seconds, stored, repeats, queue.pendingCount(), qPrintable(loadAverage()));
            if (!pass.done || stored != Queued - Repeats || repeats != Repeats || seconds >= 5.0)
                rc = 1;
        }
    }
    return rc;
}
