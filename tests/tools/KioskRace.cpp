// A kiosk without a screen, for tests and benchmarks that need several kiosk processes on one
// database: activates on the program folder it is given (its "Tolvin.ini" names the database),
// waits until the start file exists so that every process begins at once, signs each entry in
// turn and prints one line per sign: "<entry> <ms> ok|dup|err". With a pace, entry i is signed
// i * pace milliseconds after the start (a trainee arriving), not at once after the one before.
//
// Usage: tolvin_kioskrace <program folder> <start file> <entries file> [HH:MM:SS [kind [pace ms]]]

#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "kiosk/KioskDesk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tolvin_kioskrace <program folder> <start file> <entries file> "
                             "[HH:MM:SS [kind [pace ms]]]\n");
        return 2;
    }
    const AppPaths paths(QString::fromLocal8Bit(argv[1]));
    const QString startFile = QString::fromLocal8Bit(argv[2]);
    QFile entriesFile(QString::fromLocal8Bit(argv[3]));
    if (!entriesFile.open(QIODevice::ReadOnly))
        return 2;
    const QStringList entries = QString::fromUtf8(entriesFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QTime at = argc > 4 ? QTime::fromString(QString::fromLocal8Bit(argv[4]), u"HH:mm:ss"_s) : QTime(9, 0);

    Settings settings(paths.iniFile());
    AppState state;
    // Every sign at the same second: the strongest race on the duplicate rule.
    SettableClock clock(QDateTime(QDate(2024, 5, 1), at));
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};
    KioskDesk desk(ctx, KioskDevices{});
    desk.FormActivate();
    const QString kind = argc > 5 ? QString::fromLocal8Bit(argv[5]) : u"0"_s;
    desk.kindClick(kind, true);
    if (!dm.Con1().isOpen() || desk.checkedKind() != kind) {
        std::fprintf(stderr, "the kiosk did not start: %s %s\n", qPrintable(desk.readinessText()),
                     qPrintable(prompter.texts().join(u" | "_s)));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int paceMs = argc > 6 ? QString::fromLocal8Bit(argv[6]).toInt() : 0;
    while (!QFile::exists(startFile))
        QThread::msleep(1);

    QElapsedTimer since;
    since.start();
    qint64 due = 0;
    for (const QString& entry : entries) {
        if (paceMs > 0) {
            desk.timerTick(); // the screen's timer runs between trainees
            if (since.elapsed() < due)
                QThread::msleep(quint64(due - since.elapsed()));
            due += paceMs;
        }
        const qsizetype before = prompter.shown().size();
        QElapsedTimer t;
        t.start();
        desk.entryConfirmed(entry.trimmed());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const bool failed = prompter.shown().size() != before || desk.errorVisible();
        const bool repeat = !failed && desk.lines()[0].text.contains(u" 已"_s);
        std::printf("%s %.3f %s\n", qPrintable(entry.trimmed()), ms, failed ? "err" : repeat ? "dup" : "ok");
    }
    return 0;
}
