#pragma once
// A second kiosk on the same database, in a thread of its own: it takes the write lock (BEGIN
// IMMEDIATE on the file, the person-and-day lock on the server), and after holding it for a while
// inserts one sign and commits. Used to show that recording a sign waits for such a writer and
// then sees its sign.
//
//     RivalWriter rival(env.workingAddress(), sign, 1000);
//     QVERIFY(rival.waitUntilLocked());
//     ... record the same sign here ...
//     QVERIFY2(rival.finish(), qPrintable(rival.error()));

#include "stores/SignStore.h"
#include "tests/support/DatabaseAddress.h"

#include <QString>
#include <future>
#include <thread>

class RivalWriter final
{
public:
    RivalWriter(DatabaseAddress db, NewSign sign, int holdMs);
    ~RivalWriter();

    // True once the rival holds the write lock.
    bool waitUntilLocked();
    // Waits for the rival's commit; true when its sign was stored.
    bool finish();
    QString error() const { return m_error; }

private:
    void run();

    DatabaseAddress m_db;
    NewSign m_sign;
    int m_holdMs;
    QString m_error;
    std::promise<bool> m_locked;
    bool m_joined = false;
    std::thread m_thread; // last: it starts with everything above in place
};
