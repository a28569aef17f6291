// Cost of one sign at the kiosk on a large working database: 1,000,000 signs (25,000 under the
// served course's sign key) and 20,000 roster rows. Each TolvinOK for a typed five-character
// entry (tail lookup, name, duplicate check, insert, commit, list update) is paired with a bare
// single-row insert + commit on the same file, so both see the same disk; without and with the
// photo. Then signs while a second kiosk writes into the same file (with and without
// registration), and the kiosk's activation at 1,000,000 and 3,000,000 signs. Prints the
// figures; exits non-zero when a target is missed.
//
// Usage: bench_tolvinok [folder]   (default: a temporary folder, removed afterwards)

#include "bench/BenchPercentile.h"
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "bench/BenchFolder.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/KioskDesk.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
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
constexpr int Rounds = 1000;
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
    return fillSigns(dm, 0, Signs);
}

} // namespace

int main(int argc, char** argv)
{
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

    // Activation: a fresh kiosk each time, database opened, today's workshop chosen and taken up.
    const auto activation = [&] {
        std::vector<double> v;
        for (int i = 0; i < 5; ++i) {
            KioskDesk fresh(ctx, KioskDevices{});
            state = AppState();
            QElapsedTimer a;
            a.start();
            fresh.FormActivate();
            v.push_back(double(a.nsecsElapsed()) / 1e6);
        }
        return v;
    };
    const std::vector<double> activation1m = activation();

    int tick = 0;
    // Signs person `from`.. `from + Rounds - 1` of the served workshop with `kind`; each sign is
    // followed by a bare insert + commit when `bare` is given, or preceded by another kiosk's sign
    // when `other` is given.
    const auto signs = [&](KioskDesk& desk, int from, const QString& kind, std::vector<double>* bare,
                           QSqlQuery* other, std::vector<double>& sign) {
        desk.kindClick(kind, true);
        // Prepared on the connection the activation opened.
        QSqlQuery bareInsert(dm.Con1());
        bareInsert.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                           "values ('00',?,?,?,'9','KB','N',?,'N')"_s);
        for (int n = from; n < from + Rounds; ++n) {
            clock.set(QDateTime(Today, QTime(9, 0).addSecs(++tick)));
            if (other) {
                for (const QVariant& v : QVariantList{personNo(0, n), FormatDateText(u"YYYMMDD"_s, Today), u"100000"_s,
                                                      signKey(0)})
                    other->addBindValue(v);
                if (!other->exec()) {
                    std::fprintf(stderr, "the other kiosk's sign failed\n");
                    return false;
                }
            }
            const QString entry = personId(0, n).right(5);
            QElapsedTimer s;
            s.start();
            desk.entryConfirmed(entry);
            sign.push_back(double(s.nsecsElapsed()) / 1e6);
            if (desk.errorVisible() || desk.lines()[0].hint != personNo(0, n) || desk.result().tone != SignResult::Tone::Stored) {
                std::fprintf(stderr, "sign %d was not recorded: %s\n", n, qPrintable(desk.identification().errorText));
                return false;
            }
            if (bare) {
                QElapsedTimer b;
                b.start();
                if (!run(bareInsert, {personNo(0, n), FormatDateText(u"YYYMMDD"_s, Today), u"120000"_s, signKey(0)}))
                    return false;
                bare->push_back(double(b.nsecsElapsed()) / 1e6);
            }
        }
        return true;
    };

    std::vector<double> sign, bare, photoSign, photoBare;
    {
        KioskDesk desk(ctx, KioskDevices{});
        state = AppState();
        desk.FormActivate();
        if (state.servedWorkshopKey != served || state.courseSignKey != signKey(0)) {
            std::fprintf(stderr, "the kiosk did not take up the workshop\n");
            return 2;
        }
        if (!signs(desk, 0, u"0"_s, &bare, nullptr, sign))
            return 2;
    }
    {
        settings.writeBool(Keys::PhotoOnSign, true);
        FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
        JpegPhotoStore photos(settings);
        KioskDesk desk(ctx, KioskDevices{&camera, nullptr, &photos, nullptr, nullptr});
        state = AppState();
        desk.FormActivate();
        if (!signs(desk, ServedTrainees / 2, u"0"_s, &photoBare, nullptr, photoSign))
            return 2;
        if (desk.lines()[0].photo.isEmpty()) {
            std::fprintf(stderr, "no photo was saved\n");
            return 2;
        }
        settings.writeBool(Keys::PhotoOnSign, false);
    }

    // A second kiosk on the same file signs between every two signs of this one.
    QString otherError;
    if (!OpenSqliteConnection(u"secondKiosk"_s, data + u"/SignIO.mdb"_s, &otherError)) {
        std::fprintf(stderr, "%s\n", qPrintable(otherError));
        return 2;
    }
    std::vector<double> shared, sharedPspn;
    {
        QSqlQuery other(QSqlDatabase::database(u"secondKiosk"_s));
        other.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                      "values ('01',?,?,?,'2','KB','N',?,'N')"_s);
        {
            KioskDesk desk(ctx, KioskDevices{});
            state = AppState();
            desk.FormActivate();
            if (!signs(desk, 0, u"1"_s, nullptr, &other, shared))
                return 2;
        }
        // The same workshop without registration: people are found in the person master.
        if (!dm.ExecSql(u"update Courses set Bookin = 0 where CourseId = ?"_s, {workshopId(0)}))
            return 2;
        {
            KioskDesk desk(ctx, KioskDevices{});
            state = AppState();
            desk.FormActivate();
            if (!signs(desk, ServedTrainees / 2, u"1"_s, nullptr, &other, sharedPspn))
                return 2;
        }
        if (!dm.ExecSql(u"update Courses set Bookin = 1 where CourseId = ?"_s, {workshopId(0)}))
            return 2;
    }
    CloseConnection(u"secondKiosk"_s);

    QSqlQuery plan(dm.Con1());
    plan.exec(u"explain query plan select count(*) from psio where INDEX_KEY like '11300000000A00109:00%' "
              "and IOTYPE = '0' and IODATE = '1130501'"_s);
    std::printf("activation count plan:");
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
    const std::vector<double> activation3m = activation();

    // Pairs: each sign against the bare insert + commit right after it.
    const auto pairedRatio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return Percentile(a, 0.5) / Percentile(b, 0.5);
    };
    const long rss = residentKb();
    std::printf("TolvinOK without photo (%d signs): median %.2f ms, p99 %.2f ms; bare insert + commit paired: median %.2f ms\n",
                Rounds, Percentile(sign, 0.5), Percentile(sign, 0.99), Percentile(bare, 0.5));
    std::printf("TolvinOK with photo (%d signs): median %.2f ms, p99 %.2f ms; bare insert + commit paired: median %.2f ms\n",
                Rounds, Percentile(photoSign, 0.5), Percentile(photoSign, 0.99), Percentile(photoBare, 0.5));
    std::printf("ratio of medians, without photo %.2f, with photo %.2f\n", pairedRatio(sign, bare),
                pairedRatio(photoSign, photoBare));
    std::printf("with a second kiosk signing: registration median %.2f ms, p99 %.2f ms; person master median %.2f ms, p99 %.2f ms\n",
                Percentile(shared, 0.5), Percentile(shared, 0.99), Percentile(sharedPspn, 0.5),
                Percentile(sharedPspn, 0.99));
    std::printf("activation: 1M signs median %.1f ms, max %.1f ms; 3M signs median %.1f ms, max %.1f ms\n",
                Percentile(activation1m, 0.5), Percentile(activation1m, 1.0), Percentile(activation3m, 0.5),
                Percentile(activation3m, 1.0));
    std::printf("resident memory of this process: %.1f MB\n", double(rss) / 1024.0);

    bool ok = true;
    const auto target = [&ok](bool met, const char* what) {
        std::printf("%s %s\n", met ? "met   " : "MISSED", what);
        ok = ok && met;
    };
    target(pairedRatio(sign, bare) <= 3.0, "TolvinOK without photo <= 3x bare insert + commit");
    target(pairedRatio(photoSign, photoBare) <= 6.0, "TolvinOK with photo <= 6x bare insert + commit");
    target(Percentile(shared, 0.5) < 5.0 && Percentile(shared, 0.99) < 20.0,
           "second kiosk signing: median < 5 ms, p99 < 20 ms");
    target(Percentile(sharedPspn, 0.5) < 5.0 && Percentile(sharedPspn, 0.99) < 20.0,
           "second kiosk signing, no registration: median < 5 ms, p99 < 20 ms");
    target(Percentile(activation3m, 1.0) < 50.0, "activation < 50 ms at 3,000,000 signs");
    return ok ? 0 : 1;
}
