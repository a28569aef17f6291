// Cost of one sign at the kiosk on a large working database: 1,000,000 signs and 20,000 roster
// rows. Measures TolvinOK for a typed five-character entry (tail lookup, name, duplicate check,
// insert, commit, list update; no photo) against a bare single-row insert + commit on the same
// file, and the kiosk's activation. Prints the figures; exits non-zero when a target is missed.
//
// Usage: bench_tolvinok [folder]   (default: a temporary folder, removed afterwards)

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "bench/BenchFolder.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "kiosk/KioskDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int Signs = 1000000;
constexpr int Workshops = 40;
constexpr int ServedTrainees = 2000;
constexpr int RosterRows = 20000;
constexpr int Rounds = 2000;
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
        std::fprintf(stderr, "insert failed\n");
        return false;
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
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
    const int others = (RosterRows - ServedTrainees + Workshops - 2) / (Workshops - 1);
    int rows = 0;
    for (int w = 0; w < Workshops && rows < RosterRows; ++w)
        for (int p = 0; p < (w == 0 ? ServedTrainees : others) && rows < RosterRows; ++p, ++rows)
            if (!run(booking, {QString(workshopId(w) + u"00"_s), personId(w, p), personNo(w, p),
                               QString(u"學員"_s + QString::number(rows))}))
                return false;
    QSqlQuery psio(db);
    psio.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                 "values ('00',?,?,?,?,'KB','N',?,'Y')"_s);
    for (int i = 0; i < Signs; ++i) {
        const int w = i % Workshops;
        const int p = (i / Workshops) % others;
        const QDate day = Today.addDays(-1 - (i / (Workshops * others * 2)) % 700);
        if (!run(psio, {personNo(w, p), FormatDateText(u"YYYMMDD"_s, day), u"090000"_s,
                        QString::number((i / (Workshops * others)) % 2), QString(workshopId(w) + u"00A00109:00"_s)}))
            return false;
    }
    if (!db.commit())
        return false;
    // The kiosk starts on a checkpointed file, as after any earlier run.
    QSqlQuery(db).exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    std::printf("database: %d signs, %d roster rows, %d workshops (filled in %.1f s)\n",
                dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(),
                dm.QueryScalar(u"select count(*) from Booking"_s).toInt(), Workshops, double(t.elapsed()) / 1000.0);

    // Activation: a fresh kiosk each time, database opened, today's workshop chosen and taken up.
    std::vector<double> activation;
    for (int i = 0; i < 5; ++i) {
        KioskDesk fresh(ctx, KioskDevices{});
        state = AppState();
        QElapsedTimer a;
        a.start();
        fresh.FormActivate();
        activation.push_back(double(a.nsecsElapsed()) / 1e6);
    }

    KioskDesk desk(ctx, KioskDevices{});
    state = AppState();
    desk.FormActivate();
    desk.kindClick(u"0"_s, true);
    if (state.servedWorkshopKey != workshopId(0) + u"00"_s || desk.checkedKind != u"0"_s) {
        std::fprintf(stderr, "the kiosk did not take up the workshop\n");
        return 2;
    }

    std::vector<double> sign;
    for (int n = 0; n < Rounds; ++n) {
        clock.set(QDateTime(Today, QTime(9, 0).addSecs(n)));
        const QString entry = personId(0, n).right(5);
        QElapsedTimer s;
        s.start();
        desk.entryConfirmed(entry);
        sign.push_back(double(s.nsecsElapsed()) / 1e6);
        if (desk.errorVisible || desk.lines[0].hint != personNo(0, n)) {
            std::fprintf(stderr, "sign %d was not recorded\n", n);
            return 2;
        }
    }

    std::vector<double> bare;
    QSqlQuery insert(dm.Con1());
    insert.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                   "values ('00',?,?,?,'1','KB','N',?,'N')"_s);
    for (int n = 0; n < Rounds; ++n) {
        QElapsedTimer b;
        b.start();
        if (!run(insert, {personNo(0, n), FormatDateText(u"YYYMMDD"_s, Today), u"120000"_s,
                          QString(workshopId(0) + u"00A00109:00"_s)}))
            return 2;
        bare.push_back(double(b.nsecsElapsed()) / 1e6);
    }

    // Where a sign's time goes: the statements it runs, each measured alone.
    const auto statement = [&](const QString& sql, const std::function<QVariantList(int)>& args) {
        std::vector<double> v;
        for (int n = 0; n < Rounds; ++n) {
            QElapsedTimer s;
            s.start();
            QueryColumnListOn(QString(), sql, dm.Con1(), args(n));
            v.push_back(double(s.nsecsElapsed()) / 1e6);
        }
        return percentile(v, 0.5);
    };
    const QString served = workshopId(0) + u"00"_s;
    std::printf("statements alone (median ms): tail scan in SQL (the kiosk keeps a tail map instead) %.3f, name by ID %.3f, shown ID %.3f, duplicate check %.3f\n",
                statement(u"select ID from Booking where substr(ID,6,5) = ? and INDEX_KEY = ? "_s,
                          [&](int n) { return QVariantList{personId(0, n).right(5), served}; }),
                statement(u"select NAME, ID, IDNO from Booking where ID = ? and INDEX_KEY = ? "_s,
                          [&](int n) { return QVariantList{personId(0, n), served}; }),
                statement(u"select COALESCE(IDNO,'') from Booking where ID = ? "_s,
                          [&](int n) { return QVariantList{personId(0, n)}; }),
                statement(u"select IOTIME, IOWay from psio where INDEX_KEY like ? and IDNO = ? and IOTYPE = ? and IODATE = ? "_s,
                          [&](int n) {
                              return QVariantList{QString(served + u"A00109:00%"_s), personNo(0, n), u"0"_s, u"1130501"_s};
                          }));

    QSqlQuery plan(dm.Con1());
    plan.exec(u"explain query plan select IOTIME, IOWay from psio where INDEX_KEY like '1130000000000A00109:00%' "
              "and IDNO = '0000001' and IOTYPE = '0' and IODATE = '1130501'"_s);
    std::printf("duplicate check plan:");
    while (plan.next())
        std::printf(" %s;", qPrintable(plan.value(3).toString()));
    std::printf("\n");

    const double signMedian = percentile(sign, 0.5);
    const double signP99 = percentile(sign, 0.99);
    const double bareMedian = percentile(bare, 0.5);
    const double activationMedian = percentile(activation, 0.5);
    const double activationMax = percentile(activation, 1.0);
    const long rss = residentKb();
    std::printf("TolvinOK (typed 5 characters, %d signs): median %.2f ms, p99 %.2f ms, max %.2f ms\n", Rounds,
                signMedian, signP99, percentile(sign, 1.0));
    std::printf("bare insert + commit (%d rows): median %.2f ms, p99 %.2f ms\n", Rounds, bareMedian,
                percentile(bare, 0.99));
    std::printf("ratio of medians TolvinOK / bare insert: %.2f\n", signMedian / bareMedian);
    std::printf("activation: median %.1f ms, max %.1f ms\n", activationMedian, activationMax);
    std::printf("resident memory of this process: %.1f MB\n", double(rss) / 1024.0);

    bool ok = true;
    const auto target = [&ok](bool met, const char* what) {
        std::printf("%s %s\n", met ? "met   " : "MISSED", what);
        ok = ok && met;
    };
    target(signMedian < 5.0, "TolvinOK median < 5 ms");
    target(signP99 < 20.0, "TolvinOK p99 < 20 ms");
    target(signMedian <= 3.0 * bareMedian, "TolvinOK median <= 3x bare insert + commit");
    target(activationMax < 200.0, "activation < 200 ms");
    return ok ? 0 : 1;
}
