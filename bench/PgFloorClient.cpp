// The floor of a kiosk process in bench_netdb's morning peak: libpq alone, no Qt and no program
// code. Connects, prepares one insert into PSIO, says "ready", waits until the start file
// exists, then inserts row i (auto-committed: insert and commit in one round trip) i * pace ms
// after the start and prints "<i> <ms> ok|err" for each, as tolvin_kioskrace prints its signs.
//
// Usage: tolvin_pgfloor <libpq connection text> <start file> <rows> <pace ms> <IDNO prefix>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: tolvin_pgfloor <connection> <start file> <rows> <pace ms> <IDNO prefix>\n");
        return 2;
    }
    const int rows = std::atoi(argv[3]);
    const int paceMs = std::atoi(argv[4]);
    const std::string prefix = argv[5];
    PGconn* conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "connect: %s", PQerrorMessage(conn));
        return 2;
    }
    PGresult* prepared = PQprepare(conn, "floor",
                                   "insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                                   "values ('99', $1, '1130501', '094000', '9', 'KB', 'N', '1130000000000A00109:00', 'N')",
                                   1, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "prepare: %s", PQerrorMessage(conn));
        return 2;
    }
    PQclear(prepared);
    std::printf("ready\n");
    std::fflush(stdout);
    struct stat st {};
    while (stat(argv[2], &st) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(std::int64_t(i) * paceMs));
        const std::string idno = prefix + std::to_string(i);
        const char* values[] = {idno.c_str()};
        const Clock::time_point t = Clock::now();
        PGresult* r = PQexecPrepared(conn, "floor", 1, values, nullptr, nullptr, 0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "insert %d: %s", i, PQerrorMessage(conn));
        PQclear(r);
        std::printf("%d %.3f %s\n", i, ms, ok ? "ok" : "err");
    }
    PQfinish(conn);
    return 0;
}
