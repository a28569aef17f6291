// Time from process start to a kiosk ready to sign: the same steps as the program's entry point
// (data module, every screen, the kiosk shown and activated on a demo folder), offscreen, with
// the time server set to one on 127.0.0.1 that never answers. Prints the figure and exits
// non-zero above one second.

#include "Fun/Clock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppState.h"
#include "app/Demo.h"
#include "app/TDM.h"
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
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <unistd.h>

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
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    QString error;
    const QString folder = dir.filePath(u"demo"_s);
    {
        QCoreApplication::setApplicationName(u"bench"_s);
        if (!MakeDemo(folder, QStringLiteral(TOLVIN_TEMPLATE_PATH), QDateTime::currentDateTime(), &error)) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            return 2;
        }
    }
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
    std::printf("process start to kiosk ready: %.0f ms (of which loading before main body: %.0f ms)\n",
                ready * 1000, before * 1000);
    std::printf("workshop taken up: %s\n", state.workshopReady ? "yes" : "no");
    // The clock check still runs, on its worker: its failure arrives after the kiosk is ready.
    QElapsedTimer check;
    check.start();
    while (!ctx.dm.QueryScalar(u"select count(*) from TimeLog where STATUS = 'STERR'"_s).toInt() && check.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 50);
    std::printf("clock check with the server silent: logged \"STERR\" %.0f ms after ready\n", double(check.elapsed()));
    return state.workshopReady && ready < 1.0 ? 0 : 1;
}
