// Time from process start to a kiosk ready to sign: the same steps as the program's entry point
// (data module, every screen, the kiosk shown and activated on a demo folder), offscreen, with
// the time server set to one on 127.0.0.1 that never answers. The demo folder is made first, by
// this process; each start is a process of its own on it, alternating with the floor: a process
// that shows an empty main window and opens the working database through SQLite's C API.
// Prints the figures beside the floor and the load; exits non-zero above one second.
//
// Usage: bench_startup            (the whole measurement)
//        bench_startup kiosk|floor <demo folder>   (one start; prints "ready <ms>")

#include "bench/BenchFloor.h"
#include "bench/BenchPercentile.h"
#include "Fun/Clock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "app/Demo.h"
#include "base/TDM.h"
#include "app/ui/Screens.h"
#include "Fun/SettingKeys.h"
#include "kiosk/FakeCamera.h"
#include "tests/support/RecordingClockSetter.h"
#include "kiosk/SntpClient.h"
#include "kiosk/SoundPlayer.h"
#include "kiosk/ui/TFmTolvin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Seconds since this process started, from /proc (includes loading the libraries).
double secondsSinceProcessStart()
{
    QFile stat(u"/proc/self/stat"_s), up(u"/proc/uptime"_s);
    if (!stat.open(QIODevice::ReadOnly) || !up.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double uptime = up.readAll().split(' ').value(0).toDouble();
    return uptime - startTicks / double(sysconf(_SC_CLK_TCK));
}

struct NoSound final : SoundPlayer {
    void play(const QString&) override {}
};

// The floor: a Qt process showing a main window, with the working database opened and closed.
int floorStart(int argc, char** argv, const QString& folder)
{
    const double before = secondsSinceProcessStart();
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    app.processEvents();
    const QString file = folder + u"/data/"_s + Tolvin::WorkingDbFileName;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; select count(*) from sqlite_master", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    std::printf("ready %.1f\n", (before + t.nsecsElapsed() / 1e9) * 1000);
    return 0;
}

int kioskStart(int argc, char** argv, const QString& folder, bool clockCheck)
{
    const double before = secondsSinceProcessStart();
    QElapsedTimer t;
    t.start();

    QApplication app(argc, argv);
    const AppPaths paths(folder);
    Settings settings(paths.iniFile());
    // A time server that takes the request and never answers.
    QUdpSocket silent;
    silent.bind(QHostAddress::LocalHost, 0);
    settings.write(Keys::NtpServer, u"127.0.0.1:"_s + QString::number(silent.localPort()));
    AppState state;
    SystemClock clock;
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};
    FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
    NoSound sound;
    SntpClient timeServer;
    RecordingClockSetter setter;
    Screens screens(ctx, KioskDevices{&camera, &sound, nullptr, &timeServer, &setter});
    screens.mainWindow()->show();
    while (!state.workshopReady && t.elapsed() < 10000)
        app.processEvents();
    const double ready = before + t.nsecsElapsed() / 1e9;
    if (!state.workshopReady)
        return 2;
    std::printf("ready %.1f\n", ready * 1000);
    std::fflush(stdout);
    if (!clockCheck)
        return 0;
    // The clock check still runs, on its worker: its failure arrives after the kiosk is ready.
    QElapsedTimer check;
    check.start();
    while (!ctx.dm.QueryScalar(u"select count(*) from TimeLog where STATUS = 'STERR'"_s).toInt() && check.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 50);
    std::printf("clock check with the server silent: logged \"STERR\" %.0f ms after ready\n", double(check.elapsed()));
    return 0;
}

// Runs one start as a process of its own; its time to ready in ms, or -1.
double startOnce(const QString& mode, const QString& folder, bool clockCheck = false)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {mode, folder, clockCheck ? u"check"_s : QString()});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    double ms = -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ready "))
            ms = line.mid(6).toDouble();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure shows as soon as it is taken
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3) {
        const QString mode = QString::fromLocal8Bit(argv[1]);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        if (mode == u"floor"_s)
            return floorStart(argc, argv, folder);
        return kioskStart(argc, argv, folder, argc > 3 && QByteArray(argv[3]) == "check");
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    const QString folder = dir.filePath(u"demo"_s);
    if (!MakeDemo(folder, QStringLiteral(TOLVIN_TEMPLATE_PATH), QDateTime::currentDateTime(), &error)) {
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
        return 2;
    }
    // A first start of each, not counted: the libraries come into the page cache.
    if (startOnce(u"kiosk"_s, folder, true) < 0 || startOnce(u"floor"_s, folder) < 0) {
        std::fprintf(stderr, "a start failed\n");
        return 2;
    }
    std::vector<double> kiosk, floor;
    for (int i = 0; i < 7; ++i) {
        kiosk.push_back(startOnce(u"kiosk"_s, folder));
        floor.push_back(startOnce(u"floor"_s, folder));
        if (kiosk.back() < 0 || floor.back() < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 2;
        }
    }
    std::printf("%s\n", qPrintable(LoadAverage()));
    std::printf("process start to kiosk ready (%zu starts, the demo folder made beforehand): median %.0f ms, max %.0f ms; "
                "floor (empty main window + database opened, alternating): median %.0f ms, max %.0f ms; ratio of "
                "medians %.1f\n",
                kiosk.size(), Percentile(kiosk, 0.5), Percentile(kiosk, 1.0), Percentile(floor, 0.5),
                Percentile(floor, 1.0), Percentile(kiosk, 0.5) / Percentile(floor, 0.5));
    const bool met = Percentile(kiosk, 0.5) < 1000.0;
    std::printf("%s kiosk ready within one second of the process start\n", met ? "met   " : "MISSED");
    return met ? 0 : 1;
}
