// Backup plus rebuild of a large working database: 1,000,000 signs and 20,000 roster rows.
// Measures the whole run of the conversion screen's start button and the longest time between
// two progress reports (the screen repaints on them, so that is how long it could look frozen).
// Prints the figures; exits non-zero when the run takes 60 s or more, a gap reaches 1 s, or a
// row is missing afterwards.
//
// Usage: bench_conversion [folder]   (default: a temporary folder, removed afterwards)

#include "Fun/DateText.h"
#include "Fun/Statements.h"
#include "admin/DatabaseConversion.h"
#include "base/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// One million signs in PSIO, spread evenly over the 40 workshops, with 20,000 people on their
// rosters.
constexpr int Signs = 1000000;
constexpr int RosterRows = 20000;
constexpr int Workshops = 40;

// Eleven characters, e.g. w = 3 gives "11300000003"; "00" appended makes the course key, "A001"
// the 15-character sign key, "A00109:00" the 20-character one.
QString workshopId(int w)
{
    return u"1130000"_s + PadNumber(w, 4);
}

// Everything goes in one transaction committed at the end; the first failing insert stops the fill
// and returns false.
bool fill(TDM& dm)
{
    QSqlDatabase db = dm.Con1();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    // One Courses row per workshop, each running from 2024/05/01 to 2024/05/20.
    q.prepare(u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, Bookin) values (?, '00', ?, '2024/05/01', '2024/05/20', 1)"_s);
    for (int w = 0; w < Workshops; ++w) {
        q.addBindValue(workshopId(w));
        q.addBindValue(QString(u"講習"_s + QString::number(w)));
        if (!q.exec())
            return false;
    }
    // Twenty class days per workshop, 40 × 20 = 800 rows, each keyed by the workshop id plus "00".
    q.prepare(u"insert into Course (INDEX_KEY, CNo4, DateStart, TimeStart, TimeEnd, Hours) values (?, 'A001', ?, '09:00', '12:00', 3)"_s);
    for (int w = 0; w < Workshops; ++w)
        for (int d = 1; d <= 20; ++d) {
            q.addBindValue(QString(workshopId(w) + u"00"_s));
            q.addBindValue(QString(u"2024/05/"_s + PadNumber(d, 2)));
            if (!q.exec())
                return false;
        }
    q.prepare(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, Score) values (?, ?, ?, ?, '')"_s);
    // Roster rows go round-robin over the workshops: row 45 belongs to workshop 45 % 40 = 5.
    for (int r = 0; r < RosterRows; ++r) {
        const int w = r % Workshops;
        q.addBindValue(QString(workshopId(w) + u"00"_s));
        q.addBindValue(QString(u"A1"_s + PadNumber(r, 8)));
        q.addBindValue(PadNumber(r, 6));
        q.addBindValue(QString(u"學員"_s + QString::number(r)));
        if (!q.exec())
            return false;
    }
    // One sign in ten carries the older 15-character key that gets its course's start added.
    q.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, Web, INDEX_KEY, SEATS, NTP)"
              " values ('01', ?, ?, ?, ?, 'KB', '0', '0', ?, '', '1')"_s);
    // The workshop changes with every sign and the day moves on once every 40 signs, cycling
    // through 20 days. IDNO cycles through the roster's IDs, the time counts up from 080000 (i =
    // 12345 gives 12345 % 9000 = 3345, so "083345"), and IOTYPE alternates 0 and 1.
    for (int i = 0; i < Signs; ++i) {
        const int w = i % Workshops;
        const int day = 1 + (i / Workshops) % 20;
        q.addBindValue(QString(u"A1"_s + PadNumber(i % RosterRows, 8)));
        q.addBindValue(QString(u"11305"_s + PadNumber(day, 2)));
        q.addBindValue(QString(PadNumber(80000 + i % 9000, 6)));
        q.addBindValue(QString::number(i % 2));
        // i % 10 == 0 picks the short key, so 100,000 of the million signs need extending.
        q.addBindValue(QString(workshopId(w) + (i % 10 == 0 ? u"A001"_s : u"A00109:00"_s)));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    // Without an argument the temporary folder is used, and QTemporaryDir removes it when main
    // returns.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder + u"/data/Backup"_s);
    const QString templatePath = folder + u"/SampleSignIO.mdb"_s;
    QFile::remove(templatePath);
    QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), templatePath);
    // The working and related file paths the conversion uses inside "<folder>/data", built from
    // the template copied just above.
    const auto files = DatabaseConversion::FilesFor(folder + u"/data"_s, templatePath);
    // A folder given again reuses the database an earlier run filled (and converted).
    const bool reuse = argc > 1 && QFileInfo(files.working).size() > 100 * 1048576;
    // Otherwise the working database starts as a fresh copy of the template, made owner-writable.
    if (!reuse) {
        QFile::remove(files.working);
        QFile::copy(templatePath, files.working);
        QFile::setPermissions(files.working, QFile::ReadOwner | QFile::WriteOwner);
    }

    TDM dm(templatePath);
    QString error;
    if (!dm.openWorking(files.working, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 2;
    }
    QElapsedTimer t;
    t.start();
    // On reuse the fill is skipped, so the reported fill time is close to zero and the size is
    // that of the database left behind.
    if (!reuse && !fill(dm)) {
        std::fprintf(stderr, "fill failed\n");
        return 2;
    }
    std::printf("filled %d signs, %d roster rows in %.1f s (%.0f MB)\n", Signs, RosterRows, t.elapsed() / 1000.0,
                QFileInfo(files.working).size() / 1048576.0);

    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    QString longestAt;
    qint64 reports = 0;
    QString phase;
    QElapsedTimer phaseTime;
    phaseTime.start();
    std::clock_t phaseCpu = std::clock();
    // Each report ends a gap measured from the previous report, or for the first one from the
    // start of the run. The longest gap is labelled with the table text of the report that ended
    // it.
    DatabaseConversion conversion(files, [&](const ConversionProgress& p) {
        if (sinceLast.isValid() && sinceLast.elapsed() > longestGap) {
            longestGap = sinceLast.elapsed();
            longestAt = p.tableText();
        }
        sinceLast.start();
        ++reports;
        // The Finished report keeps the current phase, so the last phase's time is printed after
        // the run instead of here.
        const QString now = p.stage == ConversionProgress::Stage::Finished ? phase : p.tableText();
        // A new phase prints the wall and processor time of the one just ended, then restarts both
        // measures.
        if (now != phase) {
            if (!phase.isEmpty())
                std::printf("  %-30s %6.1f s  cpu %6.1f s\n", qPrintable(phase), phaseTime.elapsed() / 1000.0,
                            double(std::clock() - phaseCpu) / CLOCKS_PER_SEC);
            phaseCpu = std::clock();
            phase = now;
            phaseTime.restart();
        }
    });
    t.restart();
    // Started right before run(), so time before the first report counts as a gap too.
    sinceLast.start();
    const std::clock_t cpuStart = std::clock();
    const auto result = conversion.run(dm, folder + u"/data/Backup/bench_SignIoBackup.mdb"_s, false);
    const double seconds = t.elapsed() / 1000.0;
    std::printf("  %-30s %6.1f s (and putting it in place)\n", qPrintable(phase), phaseTime.elapsed() / 1000.0);
    // The stretch after the last report, while the result is put in place, also counts as a gap.
    longestGap = std::max(longestGap, sinceLast.elapsed());
    if (!result.ok) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(result.message));
        return 1;
    }
    const int signs = dm.QueryScalar(u"select count(*) from PSIO"_s).toInt();
    const int roster = dm.QueryScalar(u"select count(*) from Booking"_s).toInt();
    // A full course key has 20 characters; since the pass check below requires every sign to have
    // one, each of the 100,000 short keys must have been extended.
    const int extended = dm.QueryScalar(u"select count(*) from PSIO where length(INDEX_KEY) = 20"_s).toInt();
    std::printf("backup + rebuild: %.1f s (target < 60 s), processor time %.1f s\n", seconds,
                double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    std::printf("longest time without a progress report: %lld ms before \"%s\" (target < 1000 ms), %lld reports\n",
                static_cast<long long>(longestGap), qPrintable(longestAt), static_cast<long long>(reports));
    std::printf("after: %d signs (%d with a full course key), %d roster rows\n", signs, extended, roster);
    // PASS needs all three counts intact and both time targets met.
    const bool ok = seconds < 60 && longestGap < 1000 && signs == Signs && roster == RosterRows && extended == Signs;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
