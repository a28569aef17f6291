// A whole swipe in the real kiosk window, offscreen: Enter in the entry box to the repainted
// screen, with the photo taken, saved as JPEG and shown at the top of the list while the older
// photos move down. Measures the CPU time of the screen's thread per swipe on a demo folder
// (a workshop held today, 30 trainees, most already signed in): each trainee signs in (a repeat
// for most, which retakes the photo), then out. Prints median and p99;
// exits non-zero when the median is 10 ms or more.

#include "bench/BenchPercentile.h"
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppState.h"
#include "app/Demo.h"
#include "app/TDM.h"
#include "app/ui/Screens.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/SoundPlayer.h"
#include "kiosk/ui/TFmTolvin.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
struct NoSound final : SoundPlayer {
    void play(const QString&) override {}
};

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    const QStringList ids = dm.QueryColumnList(u"ID"_s, u"select ID from Booking order by RID"_s);
    auto* edit = kiosk->findChild<QLineEdit*>(u"Edit1"_s);
    std::vector<double> cpu;
    std::vector<double> wall;
    int stored = 0;
    for (const QString& kind : {u"RadioButton1"_s, u"RadioButton2"_s}) {
        auto* button = kiosk->findChild<QRadioButton*>(kind);
        QTest::mouseClick(button, Qt::LeftButton);
        if (!button->isChecked()) {
            std::fprintf(stderr, "%s is outside its window now\n", qPrintable(kind));
            continue;
        }
        for (const QString& id : ids) {
            const int before = dm.QueryScalar(u"select count(*) from PSIO"_s).toInt();
            clock.set(clock.now().addSecs(7));
            edit->setText(id.right(5));
            QTest::qWait(100); // camera frames and timers run between swipes, not in the figure
            QElapsedTimer w;
            w.start();
            const double c = threadCpuMs();
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents(); // the repaint of the new state
            cpu.push_back(threadCpuMs() - c);
            wall.push_back(double(w.nsecsElapsed()) / 1e6);
            stored += dm.QueryScalar(u"select count(*) from PSIO"_s).toInt() - before;
        }
    }
    if (cpu.empty() || stored == 0) {
        std::fprintf(stderr, "no swipe was recorded\n");
        return 2;
    }
    std::printf("%zu swipes with photo in the 1366x768 window, %d stored: CPU median %.2f ms, p99 %.2f ms; wall median %.2f ms\n",
                cpu.size(), stored, Percentile(cpu, 0.5), Percentile(cpu, 0.99), Percentile(wall, 0.5));
    const bool met = Percentile(cpu, 0.5) < 10.0;
    std::printf("%s swipe CPU median < 10 ms\n", met ? "met   " : "MISSED");
    return met ? 0 : 1;
}
