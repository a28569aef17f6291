#pragma once
// The floor a kiosk sign is held against: one row inserted and committed through SQLite's C API
// on the same file, with the same durability as the program's connections (WAL,
// synchronous=FULL). Header-only, shared by the benchmark executables.

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

class BareInsert
{
public:
    BareInsert() = default;
    BareInsert(const BareInsert&) = delete;
    BareInsert& operator=(const BareInsert&) = delete;
    ~BareInsert()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    bool open(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return fail("open");
        sqlite3_busy_timeout(m_db, 5000);
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return fail("pragma");
        if (sqlite3_prepare_v2(m_db,
                               "insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                               "values ('99', ?, ?, ?, '9', 'KB', 'N', ?, 'N')",
                               -1, &m_insert, nullptr)
            != SQLITE_OK)
            return fail("prepare");
        return true;
    }

    // One row inserted and committed; its time in ms, or -1 when it failed.
    double insert(const QString& idno, const QString& date, const QString& time, const QString& key)
    {
        QElapsedTimer t;
        t.start();
        const QByteArray values[] = {idno.toUtf8(), date.toUtf8(), time.toUtf8(), key.toUtf8()};
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(m_insert, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (rc != SQLITE_DONE) {
            fail("insert");
            return -1;
        }
        return double(t.nsecsElapsed()) / 1e6;
    }

    sqlite3* handle() const { return m_db; }

private:
    bool fail(const char* step)
    {
        std::fprintf(stderr, "bare SQLite %s failed: %s\n", step, m_db ? sqlite3_errmsg(m_db) : "no connection");
        return false;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

// The machine's load when the figures were taken: they are comparable only beside it.
inline QString LoadAverage()
{
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = -1;
        std::fclose(f);
    }
    return QStringLiteral("load average %1, %2, %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);
}
