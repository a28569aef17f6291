#pragma once
// A complete, isolated environment for tests: a temporary program folder holding a copy of the
// built template and its own "Tolvin.ini", a data folder below it with a fresh working database,
// the data module opened on both, a settable clock and a scripted prompter.

#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "tests/support/DatabaseAddress.h"

#include <QTemporaryDir>
#include <memory>

class TestEnv
{
public:
    // `openWorking` false leaves the data folder empty and Con1 closed (for start-up tests).
    explicit TestEnv(bool openWorking = true);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString root() const { return m_dir.path(); }
    QString dataFolder() const; // DataBaseLocationPath
    QString workingDbPath() const;
    // The working database, on the file or on the test server (TOLVIN_TEST_ENGINE=postgres).
    DatabaseAddress workingAddress() const;
    // The same database as its owner sees it (an administration screen on another PC); the
    // working address itself when the program under test is the owner.
    DatabaseAddress ownerAddress() const;
    bool onServer() const { return !m_serverText.isEmpty(); }
    static QString builtTemplatePath();

    QTemporaryDir m_dir;
    std::unique_ptr<AppPaths> paths;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<TDM> dm;
    AppState state;
    SettableClock clock;
    ScriptedPrompter prompter;
    std::unique_ptr<AppContext> ctx;

private:
    QString m_serverText;
    QString m_ownerName; // the fixtures' connection when the program runs as the kiosk role
    QString m_ownerText;
};
