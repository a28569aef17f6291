#pragma once
// The program's context on a program folder a parent test laid out (its "Tolvin.ini" and
// template), as a kiosk process of its own starts it: the child processes of the tests that
// kill a kiosk. Header-only.

#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SettableClock.h"

struct ProgramContext {
    explicit ProgramContext(const QString& programFolder,
                            const QDateTime& now = QDateTime(QDate(2024, 5, 1), QTime(9, 0)))
        : paths(programFolder), settings(paths.iniFile()), clock(now), dm(paths.templateFile())
    {
    }
    Q_DISABLE_COPY_MOVE(ProgramContext)

    AppPaths paths;
    Settings settings;
    AppState state;
    SettableClock clock;
    ScriptedPrompter prompter;
    TDM dm;
    AppContext ctx{paths, dm, settings, state, clock, prompter};
};
