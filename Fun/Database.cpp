#include "Fun/Database.h"

#include "Fun/Statements.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <algorithm>
#include <libpq-fe.h>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// The named connection on `driver`; a name used with the other engine before starts over, as the
// driver is fixed per connection.
QSqlDatabase connectionWithDriver(const QString& connectionName, const QString& driver)
{
    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() != driver)
        CloseConnection(connectionName);
    return QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                  : QSqlDatabase::addDatabase(driver, connectionName);
}

// How long a connection waits for another writer, kept beside the connection so that a sign can
// shorten it for its transaction without running a statement.
struct BusyWait {
    std::atomic<int> ms{SqliteBusyWaitMs};
    std::chrono::steady_clock::time_point since;
    quint64 serial = 0; // which opening of a connection this is
    int turnFd = -1;    // the side file of SqliteWriteTurn, opened at the first turn
    bool turnTried = false;
    BusyWait() = default;
    Q_DISABLE_COPY_MOVE(BusyWait)
    ~BusyWait()
    {
#ifdef Q_OS_LINUX
        if (turnFd >= 0)
            ::close(turnFd);
#endif
    }
};

std::atomic<quint64> g_openings{0};

QMutex g_busyMutex;
std::unordered_map<sqlite3*, std::unique_ptr<BusyWait>> g_busyWaits;
// The openings of PostgreSQL connections made by OpenPostgresConnection, by the connection's
// driver (one per named connection, kept while it is closed and opened again).
std::unordered_map<const void*, quint64> g_serverOpenings;

const void* postgresHandle(const QSqlDatabase& db)
{
    return db.isOpen() && db.driverName() == u"QPSQL"_s ? static_cast<const void*>(db.driver()) : nullptr;
}

void forgetServerOpening(const QSqlDatabase& db)
{
    const void* handle = postgresHandle(db);
    if (!handle)
        return;
    const QMutexLocker lock(&g_busyMutex);
    g_serverOpenings.erase(handle);
}

// SQLite's own handler sleeps 1, 2, 5, 10 ... up to 100 ms between tries: a waiter that sleeps
// past the other writer's commit lets that writer take the lock again, and two kiosks signing
// at once then wait tens of milliseconds. A transaction of a sign takes about a millisecond, so
// the lock is tried again in short steps.
int busyHandler(void* arg, int tries)
{
    using namespace std::chrono;
    auto* wait = static_cast<BusyWait*>(arg);
    const auto now = steady_clock::now();
    if (tries == 0)
        wait->since = now;
    if (now - wait->since >= milliseconds(wait->ms.load(std::memory_order_relaxed)))
        return 0;
    std::this_thread::sleep_for(tries < 50 ? microseconds(100) : tries < 200 ? microseconds(500) : milliseconds(2));
    return 1;
}

void installBusyWait(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return;
    auto wait = std::make_unique<BusyWait>();
    wait->serial = ++g_openings;
    sqlite3_busy_handler(handle, busyHandler, wait.get());
    const QMutexLocker lock(&g_busyMutex);
    g_busyWaits[handle] = std::move(wait);
}

void forgetBusyWait(const QSqlDatabase& db)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return;
    const QMutexLocker lock(&g_busyMutex);
    g_busyWaits.erase(handle);
}

} // namespace

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

quint64 SqliteOpening(sqlite3* handle)
{
    const QMutexLocker lock(&g_busyMutex);
    const auto it = g_busyWaits.find(handle);
    return it == g_busyWaits.end() ? 0 : it->second->serial;
}

quint64 ConnectionOpening(const QSqlDatabase& db)
{
    if (sqlite3* handle = SqliteHandle(db))
        return SqliteOpening(handle);
    const void* handle = postgresHandle(db);
    if (!handle)
        return 0;
    const QMutexLocker lock(&g_busyMutex);
    const auto it = g_serverOpenings.find(handle);
    return it == g_serverOpenings.end() ? 0 : it->second;
}

bool SqliteHasFileOpen(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QMutexLocker lock(&g_busyMutex);
    for (const auto& [handle, wait] : g_busyWaits) {
        const char* name = sqlite3_db_filename(handle, "main");
        if (name && *name && QFileInfo(QFile::decodeName(name)).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

int SetSqliteBusyWait(const QSqlDatabase& db, int ms)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return -1;
    const QMutexLocker lock(&g_busyMutex);
    const auto it = g_busyWaits.find(handle);
    if (it == g_busyWaits.end())
        return -1;
    return it->second->ms.exchange(ms, std::memory_order_relaxed);
}

#ifdef Q_OS_LINUX
namespace {

// Wakes a thread blocked on a lock when its wait runs out: it only has to interrupt the call.
const int TurnSignal = SIGRTMIN + 5;

extern "C" void turnAlarm(int) {}

void installTurnAlarm()
{
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_handler = turnAlarm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0; // no SA_RESTART: the lock wait must return with EINTR
        return sigaction(TurnSignal, &sa, nullptr) == 0;
    }();
    Q_UNUSED(installed)
}

// The side file of the connection's database, opened once per connection (the descriptor is
// never one of the database file); -1 when there is none.
int turnFile(sqlite3* handle)
{
    const QMutexLocker lock(&g_busyMutex);
    const auto it = g_busyWaits.find(handle);
    if (it == g_busyWaits.end())
        return -1;
    BusyWait& wait = *it->second;
    if (!wait.turnTried) {
        wait.turnTried = true;
        const char* name = sqlite3_db_filename(handle, "main");
        if (name && *name) {
            const QByteArray side = QByteArray(name) + "-turn";
            wait.turnFd = ::open(side.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        }
    }
    return wait.turnFd;
}

// Takes the write lock of the side file (an open file description's own lock: it is neither
// dropped by closing another descriptor nor shared with another connection), waiting in the
// kernel's queue at most `ms`.
bool lockTurn(int fd, int ms)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return true;
    if ((errno != EAGAIN && errno != EACCES) || ms <= 0)
        return false;
    installTurnAlarm();
    sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = TurnSignal;
    ev._sigev_un._tid = ::gettid();
    timer_t timer {};
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0)
        return false;
    // Again every millisecond after the first: an alarm that comes just before the call blocks
    // is followed by another.
    itimerspec when {};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    when.it_interval.tv_nsec = 1000000L;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool locked = false;
    if (timer_settime(timer, 0, &when, nullptr) == 0) {
        for (;;) {
            if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
                locked = true;
                break;
            }
            if (errno != EINTR || std::chrono::steady_clock::now() >= deadline)
                break;
        }
    }
    timer_delete(timer);
    return locked;
}

void unlockTurn(int fd)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    (void)::fcntl(fd, F_OFD_SETLK, &fl);
}

} // namespace
#endif

SqliteWriteTurn::SqliteWriteTurn(const QSqlDatabase& db, int waitMs)
{
#ifdef Q_OS_LINUX
    sqlite3* handle = SqliteHandle(db);
    const int fd = handle ? turnFile(handle) : -1;
    if (fd < 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    m_taken = lockTurn(fd, waitMs < 0 ? SqliteBusyWaitMs : waitMs);
    m_waitedMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                         .count());
    if (m_taken)
        m_fd = fd;
#else
    Q_UNUSED(db)
    Q_UNUSED(waitMs)
#endif
}

SqliteWriteTurn::~SqliteWriteTurn()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        unlockTurn(m_fd);
#endif
}

bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error, bool selfContained)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = u"找不到資料庫檔案 "_s + path;
        return false;
    }
    QSqlDatabase db = connectionWithDriver(connectionName, u"QSQLITE"_s);
    ForgetKeptStatements(connectionName);
    if (db.isOpen()) {
        forgetBusyWait(db);
        db.close();
    }
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(SqliteBusyWaitMs));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    installBusyWait(db);
    QSqlQuery q(db);
    const bool ok = q.exec(selfContained ? u"PRAGMA journal_mode=DELETE"_s : u"PRAGMA journal_mode=WAL"_s) && q.exec(u"PRAGMA synchronous=FULL"_s)
                    && q.exec(u"PRAGMA foreign_keys=OFF"_s);
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        forgetBusyWait(db);
        db.close();
        return false;
    }
    return true;
}

void CloseKeepingName(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    ForgetKeptStatements(connectionName);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    forgetBusyWait(db);
    forgetServerOpening(db);
    db.close();
}

void CloseConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    CloseKeepingName(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

namespace {

// A value as libpq's keyword form reads it back unchanged.
QString connectValue(const QString& value)
{
    QString v = value;
    v.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
    return u'\'' + v + u'\'';
}

} // namespace

QString NetDbConnectOptions(const QString& text, QString* error)
{
    // Qt's driver turns every ';' of the options into a blank before libpq sees them: the check
    // reads the text as libpq will.
    const QString t = QString(text).replace(u';', u' ').trimmed();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (t.isEmpty())
        return fail(u"網路資料庫連線字串未設定，請於系統設定輸入（例如 host=伺服器 port=5432 dbname=tolvin user=kiosk）"_s);
    // libpq's own parser, for both forms: no pattern of ours can miss a way it reads a password.
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(t.toUtf8().constData(), &parseError);
    if (!parsed) {
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        return fail(u"網路資料庫連線字串格式不正確，請依 host=伺服器 port=5432 dbname=tolvin user=kiosk 的格式輸入："_s
                    + why);
    }
    QList<std::pair<QString, QString>> given;
    bool secret = false;
    for (const PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        secret = secret || key == u"password"_s || key == u"passfile"_s;
        given.append({key, QString::fromUtf8(o->val)});
    }
    PQconninfoFree(parsed);
    if (secret)
        return fail(u"連線字串不可含密碼：請將密碼放在 .pgpass 檔（或 PGPASSFILE 指定的檔案）"_s);
    // A server that does not answer must not hold the kiosk for libpq's endless default, nor a
    // server whose cable was pulled mid-statement for the system's quarter of an hour of
    // retransmissions: the kiosk then learns within two seconds (libpq's shortest connect wait)
    // that it is offline. On a LAN a server that acknowledges nothing for that long is gone; a
    // busy server still acknowledges at once, its kernel does that.
    static const QList<std::pair<QString, QString>> limits = {{u"connect_timeout"_s, u"2"_s},
                                                              {u"keepalives_idle"_s, u"5"_s},
                                                              {u"keepalives_interval"_s, u"2"_s},
                                                              {u"keepalives_count"_s, u"2"_s},
                                                              {u"tcp_user_timeout"_s, u"2000"_s}};
    for (const auto& limit : limits)
        if (std::none_of(given.cbegin(), given.cend(), [&](const auto& g) { return g.first == limit.first; }))
            given.append(limit);
    // Always the keyword form: Qt puts a blank before the options, and libpq takes a text that
    // starts with one for keywords, never for an address.
    QStringList out;
    for (const auto& [key, value] : given)
        out.append(key + u'=' + connectValue(value));
    return out.join(u' ');
}

bool OpenPostgresConnection(const QString& connectionName, const QString& text, QString* error)
{
    const QString options = NetDbConnectOptions(text, error);
    if (options.isEmpty())
        return false;
    QSqlDatabase db = connectionWithDriver(connectionName, u"QPSQL"_s);
    ForgetKeptStatements(connectionName);
    if (db.isOpen()) {
        forgetServerOpening(db);
        db.close();
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = u"無法連線網路資料庫，請檢查伺服器與連線字串："_s + db.lastError().text();
        return false;
    }
    if (const void* handle = postgresHandle(db)) {
        const QMutexLocker lock(&g_busyMutex);
        g_serverOpenings[handle] = ++g_openings;
    }
    QSqlQuery q(db);
    if (!q.exec(u"set client_min_messages to warning"_s)) {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    }
    return true;
}
