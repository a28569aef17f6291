#pragma once
// A kiosk's site on a PostgreSQL server of the test's own, for the offline queue's tests (logic
// and screen).

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/WorkingDatabase.h"
#include "kiosk/KioskDesk.h"
#include "tests/support/Builders.h"
#include "tests/support/FreezingProxy.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QtTest>
#include <memory>

inline qint64 queryCount(const QSqlDatabase& db, const QString& sql, const SqlArgs& args = {})
{
    return QueryScalarOn(sql, db, args).toLongLong();
}

// The data folder of `env` on the networked database `connection`, opened like a kiosk opens it.
inline bool openOnServer(TestEnv& env, const QString& connection)
{
    env.settings->write(Keys::UseNetDB, QStringLiteral("True"));
    env.settings->write(Keys::NetDBConnection, connection);
    QDir().mkpath(env.dataFolder());
    return OpenWorkingDatabase(*env.ctx).opened;
}

// A kiosk's site on a server of the test's own, with a workshop and its class period today.
struct OwnSite {
    PgCluster server;
    TestEnv env{false};
    QString key;
    bool open()
    {
        if (!server.ok() || !openOnServer(env, server.connectionText()))
            return false;
        key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        return true;
    }
};

// A kiosk's site on a schema of its own of the shared test server, reached through a proxy that
// can freeze (a hung server process), with a workshop and its class period today.
struct ProxiedSite {
    std::unique_ptr<FreezingProxy> proxy;
    TestEnv env{false};
    QString key;
    QString error;
    bool open()
    {
        const QString schema = PgServer::freshSchema(&error);
        if (schema.isEmpty())
            return false;
        proxy = std::make_unique<FreezingProxy>(PgSocketPath(schema));
        if (proxy->port() == 0 || !openOnServer(env, proxy->through(schema))) {
            error = QStringLiteral("the kiosk did not open the server through the proxy");
            return false;
        }
        key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        return true;
    }
};

// Runs the kiosk's timer until `done` or 30 s.
template <typename F>
bool tickUntil(KioskDesk& desk, F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000) {
        desk.timerTick();
        QTest::qWait(50);
    }
    return done();
}

#define REQUIRE_CLUSTER(c)                                                                                   \
    if (qEnvironmentVariable("TOLVIN_PG_SCRIPT").isEmpty())                                                  \
        QSKIP("no PostgreSQL test script (TOLVIN_PG_SCRIPT)");                                               \
    QVERIFY2((c).ok(), qPrintable((c).error()))
