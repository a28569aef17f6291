#pragma once
// A kiosk's site on a PostgreSQL server of the test's own, for the offline queue's tests (logic
// and screen).

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "app/WorkingDatabase.h"
#include "tests/support/Builders.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QSqlDatabase>
#include <QtTest>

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

#define REQUIRE_CLUSTER(c)                                                                                   \
    if (qEnvironmentVariable("TOLVIN_PG_SCRIPT").isEmpty())                                                  \
        QSKIP("no PostgreSQL test script (TOLVIN_PG_SCRIPT)");                                               \
    QVERIFY2((c).ok(), qPrintable((c).error()))
