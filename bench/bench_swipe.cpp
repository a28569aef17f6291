// A whole swipe in the real kiosk window on an X server (Xvfb; started here when DISPLAY is not
// set): the five characters and Return sent to the window as key events, from Return to the
// result painted and flushed, with the photo taken, shown from memory at the top of the list
// while the older pictures move down, and written as JPEG on the photo thread. A demo folder
// (a workshop held today) with 300 more trainees, each signing in once and out once: every swipe
// stores a sign and a photo, none is a repeat. Wall time Return -> painted, and CPU time of all
// the process's threads from Return until the swipe's photo is written. Each swipe alternates
// with the floor: one row inserted and committed through SQLite's C API on the same file.
// Prints the figures beside the floor and the load; exits non-zero when a target is missed.

#include "bench/BenchFloor.h"
#include "bench/BenchPercentile.h"
#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "app/Demo.h"
#include "base/TDM.h"
#include "app/ui/Screens.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/SoundPlayer.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SettableClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <signal.h>
#include <cstdio>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int MoreTrainees = 300;

struct NoSound final : SoundPlayer {
    void play(const QString&) override {}
};

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Notes when the window handled a repaint request: painting and flushing to the X server are
// done when the call that delivered it returns.
struct RepaintWatch final : QObject {
    bool repainted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest)
            repainted = true;
        return false;
    }
};

// An X server of this benchmark's own when none is given; stopped when this ends.
struct OwnXServer {
    qint64 pid = 0;
    ~OwnXServer()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
    bool start()
    {
        if (qEnvironmentVariableIsSet("DISPLAY"))
            return true;
        const int display = 90 + int(getpid() % 100);
        if (!QProcess::startDetached(u"Xvfb"_s,
                                     {u":"_s + QString::number(display), u"-screen"_s, u"0"_s, u"1920x1080x24"_s,
                                      u"-nolisten"_s, u"tcp"_s},
                                     {}, &pid))
            return false;
        const QString socket = u"/tmp/.X11-unix/X"_s + QString::number(display);
        for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
            usleep(10000);
        qputenv("DISPLAY", (u":"_s + QString::number(display)).toLocal8Bit());
        return QFile::exists(socket);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure shows as soon as it is taken
    OwnXServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "no X server: set DISPLAY or install Xvfb\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    const QString folder = dir.filePath(u"demo"_s);
    // Ten in the morning, whenever the benchmark runs: a period is open for sign-ins and sign-outs.
    const QDateTime demoNow(QDate::currentDate(), QTime(10, 0));
    if (!MakeDemo(folder, QStringLiteral(TOLVIN_TEMPLATE_PATH), demoNow, &error)) {
        std::fprintf(stderr, "demo: %s\n", qPrintable(error));
        return 2;
    }
    const AppPaths paths(folder);
    Settings settings(paths.iniFile());
    AppState state;
    SettableClock clock(demoNow);
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};
    FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
    JpegPhotoStore photos(settings);
    NoSound sound;
    Screens screens(ctx, KioskDevices{&camera, &sound, &photos, nullptr, nullptr});
    auto* kiosk = screens.fmTolvin.get();
    kiosk->resize(1366, 768);
    kiosk->show();
    if (!QTest::qWaitForWindowExposed(kiosk) || !QTest::qWaitFor([&state] { return state.workshopReady; })) {
        std::fprintf(stderr, "the kiosk did not become ready\n");
        return 2;
    }
    // More trainees on the served workshop, with tails no one else has.
    const QString key = state.servedWorkshopKey;
    QStringList ids;
    for (int i = 0; i < MoreTrainees; ++i) {
        const QString id = u"Z1000"_s + PadNumber(70000 + i, 5);
        if (!dm.ExecSql(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) values (?, ?, ?, ?, '逐筆')"_s,
                        {key, id, QString(u"Y"_s + PadNumber(i, 6)), QString(u"學員"_s + QString::number(i))}))
            return 2;
        ids.append(id);
    }
    BareInsert bare;
    if (!bare.open(dm.workingPath()))
        return 2;
    const QString today = FormatDateText(u"YYYMMDD"_s, clock.today());

    QWindow* window = kiosk->windowHandle();
    RepaintWatch watch;
    kiosk->installEventFilter(&watch);
    auto* edit = kiosk->findChild<QLineEdit*>(u"Edit1"_s);
    auto* result = kiosk->findChild<QWidget*>(u"PanelResult"_s);
    std::vector<double> cpu, wall, floor;
    int stored = 0;
    int late = 0;
    for (const QString& kind : {u"RadioButton1"_s, u"RadioButton2"_s}) {
        auto* button = kiosk->findChild<QRadioButton*>(kind);
        QTest::mouseClick(button, Qt::LeftButton);
        if (!button->isChecked()) {
            std::fprintf(stderr, "%s is outside its window now\n", qPrintable(kind));
            return 2;
        }
        for (const QString& id : ids) {
            const int before = dm.QueryScalar(u"select count(*) from PSIO"_s).toInt();
            clock.set(clock.now().addSecs(7));
            edit->setFocus();
            edit->clear();
            for (const QChar c : id.right(5))
                QTest::keyClick(window, c.toLatin1());
            QTest::qWait(30); // camera frames and timers run between swipes, not in the figure
            watch.repainted = false;
            QElapsedTimer w;
            w.start();
            const double c = processCpuMs();
            QTest::keyClick(window, Qt::Key_Return);
            while (!watch.repainted && w.elapsed() < 2000)
                QCoreApplication::processEvents();
            wall.push_back(double(w.nsecsElapsed()) / 1e6);
            late += !watch.repainted || !result->isVisible();
            kiosk->desk().waitForPhotos(5000);
            cpu.push_back(processCpuMs() - c);
            stored += dm.QueryScalar(u"select count(*) from PSIO"_s).toInt() - before;
            const double b = bare.insert(u"FLOOR"_s, today, u"120000"_s, key);
            if (b < 0)
                return 2;
            floor.push_back(b);
        }
    }
    const int swipes = int(wall.size());
    if (stored != swipes || late) {
        std::fprintf(stderr, "%d swipes, %d stored, %d without the result painted\n", swipes, stored, late);
        return 2;
    }
    std::printf("%s\n", qPrintable(LoadAverage()));
    std::printf("%d swipes with photo in the 1366x768 window on X (%s), each storing a sign: wall Return -> painted "
                "median %.2f ms, p99 %.2f ms; CPU of all threads until the photo is written median %.2f ms, p90 %.2f ms, "
                "p99 %.2f ms; floor (C API insert + commit, alternating) median %.2f ms, p99 %.2f ms\n",
                swipes, qgetenv("DISPLAY").constData(), Percentile(wall, 0.5), Percentile(wall, 0.99),
                Percentile(cpu, 0.5), Percentile(cpu, 0.9), Percentile(cpu, 0.99), Percentile(floor, 0.5),
                Percentile(floor, 0.99));
    bool ok = true;
    const auto target = [&ok](bool met, const char* what) {
        std::printf("%s %s\n", met ? "met   " : "MISSED", what);
        ok = ok && met;
    };
    target(Percentile(wall, 0.99) < 16.0, "swipe wall p99 < 16 ms (one 60 Hz frame)");
    target(Percentile(cpu, 0.9) < 6.0, "swipe CPU of all threads p90 < 6 ms");
    return ok ? 0 : 1;
}
