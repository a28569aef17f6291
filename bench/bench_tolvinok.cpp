// Cost of one sign at the kiosk on a large working database: 1,000,000 signs (25,000 under the
// served course's sign key, 3,600 of them today from other people, so the duplicate check meets
// a full day) and 20,000 roster rows. Each TolvinOK for a typed five-character entry (tail
// lookup, name, duplicate check, insert, commit, list update) alternates with the floor: one row
// inserted and committed through SQLite's C API on the same file, so both see the same disk and
// load; without and with the photo (written on the kiosk's photo thread, waited for before the
// next pair). Then two kiosk processes signing flat out on the same file (with and without
// registration), and the kiosk's activation against its floor (open + the same counts through
// the C API) at 1,000,000 and 3,000,000 signs. Prints each figure beside its floor and the load;
// exits non-zero when a target is missed.
//
// Usage: bench_tolvinok [folder]   (default: a temporary folder, removed afterwards)

#include "bench/BenchFloor.h"
#include "Fun/LikePrefix.h"
#include "bench/BenchPercentile.h"
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "bench/BenchFolder.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/KioskDesk.h"

#include <QGuiApplication>
#include <QProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// TOLVIN_BENCH_SIGNS makes a smaller database for a quick run; the figures are taken at the default.
const int Signs = qEnvironmentVariableIsSet("TOLVIN_BENCH_SIGNS") ? qEnvironmentVariableIntValue("TOLVIN_BENCH_SIGNS")
                                                                 : 1000000;
constexpr int Workshops = 40;
constexpr int ServedTrainees = 2000;
constexpr int RosterRows = 20000;
constexpr int Rounds = 500;
// Signs of other people today under the served course: the duplicate check must not walk them.
constexpr int TodaysOthers = 3600;
const QDate Today(2024, 5, 1);

QString workshopId(int w)
{
    return u"1130000"_s + PadNumber(w, 4);
}

QString personId(int w, int p)
{
    return u"A1"_s + PadNumber(w, 3) + PadNumber(p, 5);
}

QString personNo(int w, int p)
{
    return PadNumber(w, 2) + PadNumber(p, 5);
}

bool run(QSqlQuery& q, const QVariantList& args)
{
    for (const QVariant& v : args)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

long residentKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The course sign key the kiosk stores under: CourseId + CNo4 + start time.
QString signKey(int w)
{
    return workshopId(w) + u"A00109:00"_s;
}

bool fillSigns(TDM& dm, int first, int count)
{
    QSqlDatabase db = dm.Con1();
    db.transaction();
    const int others = (RosterRows - ServedTrainees + Workshops - 2) / (Workshops - 1);
    QSqlQuery psio(db);
    psio.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                 "values ('00',?,?,?,?,'KB','N',?,'Y')"_s);
    for (int i = first; i < first + count; ++i) {
        const int w = i % Workshops;
        const int p = (i / Workshops) % others;
        const QDate day = Today.addDays(-1 - (i / (Workshops * others * 2)) % 700);
        if (!run(psio, {personNo(w, p), FormatDateText(u"YYYMMDD"_s, day), u"090000"_s,
                        QString::number((i / (Workshops * others)) % 2), signKey(w)}))
            return false;
    }
    if (!db.commit())
        return false;
    // The kiosk starts on a checkpointed file, as after any earlier run.
    QSqlQuery(db).exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    return true;
}

bool fill(TDM& dm)
{
    QSqlDatabase db = dm.Con1();
    db.transaction();
    QSqlQuery courses(db);
    courses.prepare(u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, "
                    "Bookin, SignType, Signer) values (?,?,?,?,?,?,?,?,1,'110000','外部')"_s);
    QSqlQuery course(db);
    course.prepare(u"insert into Course (INDEX_KEY, Subject, CNo4, DateStart, TimeStart, TimeEnd, Hours) "
                   "values (?,?,?,?,?,?,8)"_s);
    for (int w = 0; w < Workshops; ++w) {
        const QString date = FormatDateText(u"YYYY/MM/DD"_s, w == 0 ? Today : Today.addDays(-7 * w));
        if (!run(courses, {workshopId(w), u"00"_s, QString(u"講習"_s + QString::number(w)), date, date, u"1"_s, u"09:00"_s,
                           u"17:00"_s}) ||
            !run(course, {QString(workshopId(w) + u"00"_s), u"法規"_s, u"A001"_s, date, u"09:00"_s, u"17:00"_s}))
            return false;
    }
    QSqlQuery booking(db);
    booking.prepare(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) values (?,?,?,?,'逐筆')"_s);
    // The person master holds everybody too (workshops without registration look there).
    QSqlQuery pspn(db);
    pspn.prepare(u"insert into PSPN (ID, IDNO, NAME) values (?,?,?)"_s);
    const int others = (RosterRows - ServedTrainees + Workshops - 2) / (Workshops - 1);
    int rows = 0;
    for (int w = 0; w < Workshops && rows < RosterRows; ++w)
        for (int p = 0; p < (w == 0 ? ServedTrainees : others) && rows < RosterRows; ++p, ++rows) {
            const QString name = u"學員"_s + QString::number(rows);
            if (!run(booking, {QString(workshopId(w) + u"00"_s), personId(w, p), personNo(w, p), name}) ||
                !run(pspn, {personId(w, p), personNo(w, p), name}))
                return false;
        }
    if (!db.commit())
        return false;
    if (!fillSigns(dm, 0, Signs))
        return false;
    db.transaction();
    QSqlQuery today(db);
    today.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                  "values ('02',?,?,'083000',?,'KB','N',?,'Y')"_s);
    for (int i = 0; i < TodaysOthers; ++i)
        if (!run(today, {QString(u"T"_s + PadNumber(i, 6)), FormatDateText(u"YYYMMDD"_s, Today), QString::number(i % 2),
                         signKey(0)}))
            return false;
    return db.commit();
}

// The median of the first over the median of the second.
double ratio(const std::vector<double>& a, const std::vector<double>& b)
{
    return Percentile(a, 0.5) / Percentile(b, 0.5);
}

// Another kiosk process on the same program folder, signing `entries` flat out once started.
struct OtherKiosk {
    QProcess process;
    QString startFile;
    std::vector<double> ms;
    int refused = 0;

    bool start(const QString& program, const QString& folder, const QStringList& entries, const QString& kind)
    {
        startFile = folder + u"/go"_s;
        QFile::remove(startFile);
        QFile list(folder + u"/entries.txt"_s);
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        list.write(entries.join(u'\n').toUtf8());
        list.close();
        process.start(QStringLiteral(TOLVIN_KIOSKRACE_PATH),
                      {program, startFile, list.fileName(), u"09:00:00"_s, kind});
        if (!process.waitForStarted(10000))
            return false;
        // Activated and waiting for the start file.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000))
                return false;
        return process.readLine().trimmed() == "ready";
    }
    void go() { QFile(startFile).open(QIODevice::WriteOnly); }
    bool finish()
    {
        if (!process.waitForFinished(120000))
            return false;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() != 3)
                continue;
            ms.push_back(parts.at(1).toDouble());
            refused += parts.at(2) != "ok";
        }
        return process.exitCode() == 0;
    }
};

// The other half of the two-process floor, run as a fresh process of this program: a forked
// child would inherit this process's open SQLite connections, and SQLite's lock bookkeeping does
// not survive a fork.
int floorChild(const char* file, const char* key, const char* date, int rows, const char* out)
{
    BareInsert bare;
    FILE* f = std::fopen(out, "w");
    if (!f || !bare.open(QString::fromLocal8Bit(file)))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    for (int i = 0; i < rows; ++i)
        std::fprintf(f, "%.4f\n", bare.insert(u"FLOOR2"_s, QString::fromLocal8Bit(date), u"130000"_s,
                                               QString::fromLocal8Bit(key)));
    return std::fclose(f) == 0 ? 0 : 2;
}

// The floor of two kiosks flat out: this process and another one each insert and commit `rows`
// rows through the C API on the same file, at once. The times of both, in ms.
bool twoFloors(const QString& file, const QString& key, const QString& date, int rows, std::vector<double>& mine,
               std::vector<double>& theirs)
{
    const QString theirsFile = file + u".floor"_s;
    QFile::remove(theirsFile);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--floor-child"_s, file, key, date, QString::number(rows), theirsFile});
    if (!child.waitForStarted(10000))
        return false;
    while (!child.canReadLine())
        if (!child.waitForReadyRead(30000))
            return false;
    if (child.readLine().trimmed() != "ready")
        return false;
    BareInsert bare;
    bool ok = bare.open(file);
    child.write("go\n");
    child.waitForBytesWritten(1000);
    for (int i = 0; ok && i < rows; ++i) {
        const double ms = bare.insert(u"FLOOR1"_s, date, u"130000"_s, key);
        ok = ms >= 0;
        mine.push_back(ms);
    }
    QFile in(theirsFile);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !ok
        || !in.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.isEmpty())
            theirs.push_back(line.toDouble());
    return int(theirs.size()) == rows && *std::min_element(theirs.begin(), theirs.end()) >= 0;
}

// The floor of an activation: the database opened as the kiosk opens it and today's counts per
// kind of the course taken, through the C API; -1 when a count gave no row (a floor that
// counted nothing would flatter). `signs` gets the sum of the counts.
double activationFloorMs(const QString& file, const QString& key, const QString& date, int& signs)
{
    signs = 0;
    bool counted = true;
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from psio where INDEX_KEY like ? escape '\\' and IOTYPE = ? and IODATE = ?", -1,
                       &count, nullptr);
    // The program's own escaping, so the floor matches the same rows.
    const QByteArray like = LikePrefix(key).toString().toUtf8();
    const QByteArray day = date.toUtf8();
    for (int k = 0; k < 6; ++k) {
        const QByteArray kind = QByteArray::number(k);
        sqlite3_bind_text(count, 1, like.constData(), int(like.size()), SQLITE_STATIC);
        sqlite3_bind_text(count, 2, kind.constData(), int(kind.size()), SQLITE_STATIC);
        sqlite3_bind_text(count, 3, day.constData(), int(day.size()), SQLITE_STATIC);
        counted = counted && sqlite3_step(count) == SQLITE_ROW;
        signs += sqlite3_column_int(count, 0);
        sqlite3_reset(count);
    }
    sqlite3_finalize(count);
    sqlite3_close(db);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return counted ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "--floor-child") == 0)
        return floorChild(argv[2], argv[3], argv[4], std::atoi(argv[5]), argv[6]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure shows as soon as it is taken
    // The drawn camera frame needs the GUI module (fonts); no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    BenchFolder folder;
    if (!folder.prepare(root, QStringLiteral(TOLVIN_TEMPLATE_PATH)))
        return 2;
    const QString& data = folder.data;
    const AppPaths paths(folder.program);

    Settings settings(paths.iniFile());
    settings.write(Keys::DataBaseLocationPath, QDir::toNativeSeparators(data));
    settings.write(Keys::BackupLocationPath, QDir::toNativeSeparators(data + u"/Backup"_s));
    settings.write(Keys::LifelongLearningPath, QDir::toNativeSeparators(data + u"/CSV"_s));
    settings.write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(data + u"/photos"_s));
    AppState state;
    SettableClock clock(QDateTime(Today, QTime(9, 0)));
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};
    QString error;
    if (!dm.openWorking(folder.workingFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    QElapsedTimer t;
    t.start();
    if (!fill(dm))
        return 2;
    const QString served = workshopId(0) + u"00"_s;
    std::printf("database: %d signs (%d under the served course), %d roster rows, %d workshops (filled in %.1f s)\n",
                dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(),
                dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY = ?"_s, {signKey(0)}).toInt(),
                dm.QueryScalar(u"select count(*) from Booking"_s).toInt(), Workshops, double(t.elapsed()) / 1000.0);

    const QString today = FormatDateText(u"YYYMMDD"_s, Today);
    // Activation: a fresh kiosk each time, database opened, today's workshop chosen and taken up;
    // each against its floor right after it.
    const auto activation = [&](std::vector<double>& floor) {
        std::vector<double> v;
        for (int i = 0; i < 7; ++i) {
            KioskDesk fresh(ctx, KioskDevices{});
            state = AppState();
            QElapsedTimer a;
            a.start();
            fresh.FormActivate();
            v.push_back(double(a.nsecsElapsed()) / 1e6);
            int signs = 0;
            floor.push_back(activationFloorMs(folder.workingFile, signKey(0), today, signs));
            // The floor counts what the kiosk counted.
            int shown = 0;
            for (int k = 0; k < 6; ++k)
                shown += dm.QueryScalar(u"select count(*) from psio where INDEX_KEY like ? escape '\\' and IOTYPE = ? "
                                        "and IODATE = ?"_s,
                                        {LikePrefix(state.courseSignKey), QString::number(k), today})
                             .toInt();
            if (floor.back() < 0 || signs != shown || signs == 0) {
                std::fprintf(stderr, "the activation floor counted %d signs, the kiosk %d\n", signs, shown);
                std::exit(2);
            }
        }
        return v;
    };
    std::vector<double> activationFloor1m, activationFloor3m;
    const std::vector<double> activation1m = activation(activationFloor1m);
    std::printf("activation at 1M signs: median %.1f ms (floor %.2f ms, ratio %.1f), max %.1f ms; %s\n",
                Percentile(activation1m, 0.5), Percentile(activationFloor1m, 0.5), ratio(activation1m, activationFloor1m),
                Percentile(activation1m, 1.0), qPrintable(LoadAverage()));

    BareInsert bare;
    if (!bare.open(folder.workingFile))
        return 2;
    int tick = 0;
    // Signs person `from`.. `from + Rounds - 1` of the served workshop with `kind`; each sign is
    // followed by its floor when `floor` is given.
    const auto signs = [&](KioskDesk& desk, int from, const QString& kind, std::vector<double>* floor,
                           std::vector<double>& sign) {
        desk.kindClick(kind, true);
        for (int n = from; n < from + Rounds; ++n) {
            clock.set(QDateTime(Today, QTime(9, 0).addSecs(++tick)));
            const QString entry = personId(0, n).right(5);
            QElapsedTimer s;
            s.start();
            desk.entryConfirmed(entry);
            sign.push_back(double(s.nsecsElapsed()) / 1e6);
            if (desk.errorVisible() || desk.lines()[0].hint != personNo(0, n) || desk.result().tone != SignResult::Tone::Stored) {
                std::fprintf(stderr, "sign %d was not recorded: %s\n", n, qPrintable(desk.identification().errorText));
                return false;
            }
            // The photo is written meanwhile on its own thread; the next pair starts without it.
            if (!desk.waitForPhotos(5000) || desk.errorVisible()) {
                std::fprintf(stderr, "the photo of sign %d was not written: %s\n", n,
                             qPrintable(desk.identification().errorText));
                return false;
            }
            if (floor) {
                const double b = bare.insert(personNo(0, n), today, u"120000"_s, signKey(0));
                if (b < 0)
                    return false;
                floor->push_back(b);
            }
        }
        return true;
    };

    std::vector<double> sign, floor, photoSign, photoFloor;
    {
        KioskDesk desk(ctx, KioskDevices{});
        state = AppState();
        desk.FormActivate();
        if (state.servedWorkshopKey != served || state.courseSignKey != signKey(0)) {
            std::fprintf(stderr, "the kiosk did not take up the workshop\n");
            return 2;
        }
        if (!signs(desk, 0, u"0"_s, &floor, sign))
            return 2;
    }
    {
        settings.writeBool(Keys::PhotoOnSign, true);
        FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
        JpegPhotoStore photos(settings);
        KioskDesk desk(ctx, KioskDevices{&camera, nullptr, &photos, nullptr, nullptr});
        state = AppState();
        desk.FormActivate();
        if (!signs(desk, Rounds, u"0"_s, &photoFloor, photoSign))
            return 2;
        if (desk.lines()[0].photo.isEmpty() || !QFile::exists(desk.lines()[0].photo)) {
            std::fprintf(stderr, "no photo was saved\n");
            return 2;
        }
        settings.writeBool(Keys::PhotoOnSign, false);
    }

    // Two kiosk processes on the same file, both signing flat out: this one and another one.
    std::vector<double> shared, sharedPspn;
    OtherKiosk other, otherPspn;
    const auto together = [&](OtherKiosk& o, int otherFrom, int from, const QString& kind, std::vector<double>& mine) {
        QStringList entries;
        for (int n = otherFrom; n < otherFrom + Rounds; ++n)
            entries.append(personId(0, n).right(5));
        if (!o.start(folder.program, root, entries, kind)) {
            std::fprintf(stderr, "the other kiosk did not start: %s\n", o.process.readAllStandardError().constData());
            return false;
        }
        KioskDesk desk(ctx, KioskDevices{});
        state = AppState();
        desk.FormActivate();
        o.go();
        const bool ok = signs(desk, from, kind, nullptr, mine);
        return o.finish() && ok;
    };
    std::vector<double> floorMine, floorTheirs;
    if (!twoFloors(folder.workingFile, signKey(0), today, Rounds, floorMine, floorTheirs))
        return 2;
    if (!together(other, 2 * Rounds, 3 * Rounds, u"0"_s, shared))
        return 2;
    // The same workshop without registration: people are found in the person master.
    if (!dm.ExecSql(u"update Courses set Bookin = 0 where CourseId = ?"_s, {workshopId(0)}))
        return 2;
    if (!together(otherPspn, 0, Rounds, u"1"_s, sharedPspn))
        return 2;
    if (!dm.ExecSql(u"update Courses set Bookin = 1 where CourseId = ?"_s, {workshopId(0)}))
        return 2;

    std::printf("%s\n", qPrintable(LoadAverage()));
    std::printf("TolvinOK without photo (%d signs): median %.2f ms, p99 %.2f ms; floor (C API insert + commit, "
                "alternating): median %.2f ms, p99 %.2f ms; ratio of medians %.2f\n",
                Rounds, Percentile(sign, 0.5), Percentile(sign, 0.99), Percentile(floor, 0.5), Percentile(floor, 0.99),
                ratio(sign, floor));
    std::printf("TolvinOK with photo (%d signs): median %.2f ms, p99 %.2f ms; floor: median %.2f ms, p99 %.2f ms; "
                "ratio of medians %.2f\n",
                Rounds, Percentile(photoSign, 0.5), Percentile(photoSign, 0.99), Percentile(photoFloor, 0.5),
                Percentile(photoFloor, 0.99), ratio(photoSign, photoFloor));
    std::printf("floor of two processes flat out (C API insert + commit each): p99 %.2f ms and %.2f ms, medians %.2f "
                "ms and %.2f ms\n",
                Percentile(floorMine, 0.99), Percentile(floorTheirs, 0.99), Percentile(floorMine, 0.5),
                Percentile(floorTheirs, 0.5));
    std::printf("two kiosk processes flat out, registration: this one median %.2f ms, p99 %.2f ms; the other median "
                "%.2f ms, p99 %.2f ms, refused %d\n",
                Percentile(shared, 0.5), Percentile(shared, 0.99), Percentile(other.ms, 0.5),
                Percentile(other.ms, 0.99), other.refused);
    std::printf("two kiosk processes flat out, person master: this one median %.2f ms, p99 %.2f ms; the other median "
                "%.2f ms, p99 %.2f ms, refused %d\n",
                Percentile(sharedPspn, 0.5), Percentile(sharedPspn, 0.99), Percentile(otherPspn.ms, 0.5),
                Percentile(otherPspn.ms, 0.99), otherPspn.refused);
    QSqlQuery plan(dm.Con1());
    plan.exec(u"explain query plan select IOTIME, IOWay from PSIO where IDNO = '0000001' and IOTYPE = '0' and "
              "INDEX_KEY like '11300000000A00109:00%' and IODATE = '1130501' order by RID limit 1"_s);
    std::printf("duplicate check plan:");
    while (plan.next())
        std::printf(" %s;", qPrintable(plan.value(3).toString()));
    std::printf("\n");

    // 3,000,000 signs, 75,000 under the served course.
    t.restart();
    if (!fillSigns(dm, Signs, 2 * Signs))
        return 2;
    std::printf("database grown to %d signs (%d under the served course) in %.1f s\n",
                dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(),
                dm.QueryScalar(u"select count(*) from PSIO where INDEX_KEY = ?"_s, {signKey(0)}).toInt(),
                double(t.elapsed()) / 1000.0);
    const std::vector<double> activation3m = activation(activationFloor3m);

    const long rss = residentKb();
    std::printf("%s\n", qPrintable(LoadAverage()));
    std::printf("activation: 1M signs median %.1f ms (floor %.2f ms, ratio %.1f), max %.1f ms; 3M signs median %.1f ms "
                "(floor %.2f ms, ratio %.1f), max %.1f ms\n",
                Percentile(activation1m, 0.5), Percentile(activationFloor1m, 0.5), ratio(activation1m, activationFloor1m),
                Percentile(activation1m, 1.0), Percentile(activation3m, 0.5), Percentile(activationFloor3m, 0.5),
                ratio(activation3m, activationFloor3m), Percentile(activation3m, 1.0));
    std::printf("resident memory of this process: %.1f MB\n", double(rss) / 1024.0);

    bool ok = true;
    const auto target = [&ok](bool met, const char* what) {
        std::printf("%s %s\n", met ? "met   " : "MISSED", what);
        ok = ok && met;
    };
    target(ratio(sign, floor) <= 2.0, "TolvinOK without photo <= 2x the floor");
    target(ratio(photoSign, photoFloor) <= 3.0, "TolvinOK with photo <= 3x the floor");
    target(Percentile(sign, 0.99) < 10.0 && Percentile(photoSign, 0.99) < 10.0, "TolvinOK p99 < 10 ms");
    const auto flatOut = [](const std::vector<double>& a, const OtherKiosk& b) {
        return Percentile(a, 0.99) < 20.0 && Percentile(b.ms, 0.99) < 20.0 && b.refused == 0
               && int(b.ms.size()) == Rounds;
    };
    target(flatOut(shared, other), "two kiosk processes flat out: p99 < 20 ms each, none refused");
    target(flatOut(sharedPspn, otherPspn), "two kiosk processes flat out, no registration: p99 < 20 ms each, none refused");
    target(ratio(activation3m, activationFloor3m) <= 3.0, "activation <= 3x its floor at 3,000,000 signs");
    // Figures from a damaged file mean nothing: the file must come out whole.
    target(dm.QueryScalar(u"pragma quick_check"_s).toString() == u"ok"_s, "the database file is whole (quick_check)");
    return ok ? 0 : 1;
}
