#pragma once
// The world of a benchmark: a program folder holding a copy of the built template and its own
// "Tolvin.ini", a data folder with a fresh working database opened, the data folders set below
// it (photos in "<data>/photos"), a settable clock and a recording prompter.

#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"

#include <QDateTime>
#include <QString>

class BenchWorld final
{
public:
    // Below `root` ("program" and "data"); `now` sets the clock. ok() tells whether it is ready.
    BenchWorld(const QString& root, const QDateTime& now);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QString m_error; // first: the folder set-up below reports into it

public:
    QString data;
    AppPaths paths;
    Settings settings;
    AppState state;
    SettableClock clock;
    ScriptedPrompter prompter;
    TDM dm;
    AppContext ctx;
};
