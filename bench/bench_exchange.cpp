// The sign exchange on large data:
//  - the sign-record package of a workshop with 20,000 signs and 5,000 photos (target < 10 s);
//  - the merge of a downloaded sign file of 100,000 lines into 1,000,000 signs (target < 5 s),
//    run twice on the same file (the second run changes the rows the first wrote; target: no
//    slower than the first).
// Prints the figures; exits non-zero when a target is missed.
//
// Usage: bench_exchange [folder]   (default: a temporary folder, removed afterwards)

#include "bench/BenchWorld.h"
#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "webservice/AuditFolders.h"
#include "webservice/SignDownload.h"
#include "webservice/AgencyClient.h"
#include "webservice/SignFile.h"
#include "webservice/SignRecordPackage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

constexpr int PackageSigns = 20000;
constexpr int PackagePhotos = 5000;
constexpr int TableSigns = 1000000;
constexpr int FileLines = 100000;
// Key is Number plus "00", and CourseKey is Number plus "A00109:00", 20 characters like a full
// course key.
const QString Number = u"11300000001"_s;
const QString Key = u"1130000000100"_s;
const QString CourseKey = u"11300000001A00109:00"_s;

QString person(int i)
{
    return u"A1"_s + PadNumber(i, 8);
}

// A webcam-sized picture with some texture, so the JPEG has a realistic size.
QByteArray photoBytes()
{
    QImage image(640, 480, QImage::Format_RGB32);
    // The fixed seed makes every run produce the same picture and so the same JPEG size.
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A diagonal gradient with random noise of up to 40 per channel keeps the JPEG from
            // compressing to almost nothing.
            const int base = (x / 4 + y / 3) % 200;
            line[x] = qRgb(base + int(rng.bounded(40)), 120 + int(rng.bounded(40)), 255 - base - int(rng.bounded(40)));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.write(image);
    return data;
}

// row(i) must return eight values in the column order DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay,
// INDEX_KEY, RID2. All rows go in one transaction, and a failing insert rolls the whole batch
// back.
bool insertSigns(TDM& dm, int count, const std::function<QVariantList(int)>& row)
{
    QSqlDatabase db = dm.Con1();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, RID2, NTP) "
              "values (?,?,?,?,?,?,'N',?,?,'Y')"_s);
    for (int i = 0; i < count; ++i) {
        for (const QVariant& v : row(i))
            q.addBindValue(v);
        if (!q.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Days counted back from 2024-05-01, wrapping every 700: i = 1 gives the day before, i = 700 gives
// 2024-05-01 again.
QString rocDay(int i)
{
    return FormatDateText(u"YYYMMDD"_s, QDate(2024, 5, 1).addDays(-(i % 700)));
}

QString clock(int i)
{
    // i read as seconds into a day, in HHMMSS: i = 3725 gives "010205"; hours wrap at 24.
    return PadNumber((i / 3600) % 24, 2) + PadNumber((i / 60) % 60, 2) + PadNumber(i % 60, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // The clock is fixed at 2024-05-01 09:00 for both measured parts.
    BenchWorld world(root, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    if (!world.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(world.error()));
        return 2;
    }
    const QString data = world.data;
    Settings& settings = world.settings;
    TDM& dm = world.dm;
    ScriptedPrompter& prompter = world.prompter;
    AppContext& ctx = world.ctx;
    settings.write(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString());
    settings.write(Keys::ComputerNo, u"03"_s);
    world.state.currentWorkshopKey = Key;
    bool met = true;

    // ---- sign-record package
    QElapsedTimer t;
    t.start();
    // All 20,000 package signs belong to CourseKey on day 1130501, with a null RID2.
    if (!insertSigns(dm, PackageSigns, [](int i) -> QVariantList {
            return {u"00"_s, person(i), u"1130501"_s, clock(i), u"0"_s, u"KB"_s, CourseKey, QVariant()};
        }))
        return 2;
    const QByteArray jpeg = photoBytes();
    qint64 photoBytesTotal = 0;
    for (int i = 0; i < PackagePhotos; ++i) {
        // One photo for every fourth sign (20,000 / 5,000 = 4), e.g. photo 2 belongs to sign 8.
        const int sign = i * (PackageSigns / PackagePhotos);
        // The path is built from the same workshop key and fields as that sign's row.
        const QString path = PhotoFilePath(u"%1/photos"_s.arg(data), Number + u"/PIC"_s,
                                           {Key, person(sign), u"1130501"_s, clock(sign), u"0"_s, u"KB"_s});
        QByteArray bytes = jpeg;
        // Changing one middle byte by index makes every file unique while keeping the JPEG's size.
        bytes[bytes.size() / 2] = char(i); // no two photos alike
        // The folder is created only once, for the first photo's path.
        if ((i == 0 && !ForceFolder(QFileInfo(path).path())) || !WriteFileAtomically(path, bytes))
            return 2;
        photoBytesTotal += bytes.size();
    }
    std::printf("package data: %d signs, %d photos of %lld bytes (made in %.1f s)\n", PackageSigns, PackagePhotos,
                jpeg.size() * 1LL, double(t.elapsed()) / 1000.0);

    t.restart();
    const std::clock_t packageStarted = std::clock();
    const SignRecordPackage::Result package = SignRecordPackage(ctx).build(Number);
    const double packageSeconds = double(t.elapsed()) / 1000.0;
    const double packageCpu = double(std::clock() - packageStarted) / CLOCKS_PER_SEC;
    // The package must contain exactly the signs and photos laid out above; otherwise the
    // prompter's last message explains why.
    if (!package.ok || package.signs != PackageSigns || package.photos != PackagePhotos) {
        std::fprintf(stderr, "package not built as expected: %s\n", qPrintable(prompter.lastText()));
        return 2;
    }
    std::printf("sign-record package: %.2f s (target < 10 s; processor time %.2f s), zip %.1f MB from %.1f MB of "
                "photos\n",
                packageSeconds, packageCpu,
                double(QFileInfo(package.zipPath).size()) / 1e6, double(photoBytesTotal) / 1e6);
    met = met && packageSeconds < 10.0;

    // ---- merge of a downloaded file into 1,000,000 signs
    t.restart();
    // 980,000 more signs bring the table to 1,000,000. DOOR cycles 00–04, 50,000 people repeat,
    // the day advances every 50,000 rows (20 days), and INDEX_KEY cycles over 40 course keys; RID2
    // is 1.
    if (!insertSigns(dm, TableSigns - PackageSigns, [](int i) -> QVariantList {
            return {PadNumber(i % 5, 2), person(100000 + i % 50000), rocDay(i / 50000), clock(i % 86400),
                    QString::number(i % 2), u"KB"_s, QString(u"113"_s + PadNumber(i % 40, 8) + u"A00109:00"_s), 1};
        }))
        return 2;
    // The WAL is checkpointed and truncated so the filled rows sit in the main file before the
    // merge is timed.
    QSqlQuery(dm.Con1()).exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    std::printf("database: %d signs (filled in %.1f s)\n", dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(),
                double(t.elapsed()) / 1000.0);

    // Half the lines are signs this PC already holds (changed), half are new.
    QList<QStringList> lines;
    lines.reserve(FileLines);
    for (int n = 0; n < FileLines; ++n) {
        // Stepping by 7 spreads the lines over the first 700,000 rows of the second fill.
        const int i = n * 7;
        // An even line copies DOOR, IDNO, date, time and IOTYPE from that row (index i) of the
        // second fill, with a different IOWay, key and RIDs. An odd line uses DOOR "09", which no
        // row in the table has, so it is new.
        const bool known = n % 2 == 0;
        lines.append({known ? PadNumber(i % 5, 2) : u"09"_s, person(100000 + i % 50000), rocDay(i / 50000),
                      clock(i % 86400), QString::number(i % 2), u"SC"_s, u"N"_s, QString(), CourseKey,
                      u"000000001"_s, u"000000002"_s, QString(), u"Y"_s});
    }
    const AuditFolders folders(settings, Key);
    QStringList header;
    // Thirteen column names, in the same order as the fields of each line built above.
    for (const char* c : {"DOOR", "IDNO", "IODATE", "IOTIME", "IOTYPE", "IOWay", "NET", "Web", "INDEX_KEY", "RID",
                          "RID2", "SEATS", "NTP"})
        header.append(QString::fromLatin1(c));
    // The downloaded file is named after the workshop Number and placed in that workshop's
    // extraction folder, where importSignFile reads it.
    const QString csv = AuditFolders::Join(folders.extractionFolder(Number), Number + u".csv"_s);
    if (!ForceFolder(folders.extractionFolder(Number)) || !WriteFileAtomically(csv, SignFile::Text(header, lines)))
        return 2;

    AgencyClient client(ctx);
    SignDownload download(ctx, client);
    double runs[2] = {0, 0};
    double cpu[2] = {0, 0};
    int counts[2] = {0, 0};
    // The same file is merged twice; each run must report every line.
    for (int run = 0; run < 2; ++run) {
        t.restart();
        const std::clock_t started = std::clock();
        const SignDownload::Result r = download.importSignFile(Number);
        runs[run] = double(t.elapsed()) / 1000.0;
        cpu[run] = double(std::clock() - started) / CLOCKS_PER_SEC;
        counts[run] = r.count;
        if (!r.imported || r.count != FileLines) {
            std::fprintf(stderr, "merge failed: %s\n", qPrintable(prompter.lastText()));
            return 2;
        }
    }
    const int total = dm.QueryScalar(u"select count(*) from PSIO"_s).toInt();
    std::printf("merge of %d lines: first run %.2f s, second run %.2f s (target < 5 s, second no slower); "
                "%d lines each, table now %d signs\n",
                FileLines, runs[0], runs[1], counts[0], total);
    // On a shared machine the processor time tells what the merge itself costs.
    std::printf("merge processor time: first run %.2f s, second run %.2f s\n", cpu[0], cpu[1]);
    // The second run may be at most 10% slower than the first, leaving room for timing noise.
    met = met && runs[0] < 5.0 && runs[1] < 5.0 && runs[1] <= runs[0] * 1.1;
    // Only the 50,000 new lines add rows, and the second run adds none: 1,000,000 + 50,000.
    if (total != TableSigns + FileLines / 2) {
        std::fprintf(stderr, "unexpected number of signs after the merge\n");
        return 2;
    }
    std::printf(met ? "targets met\n" : "TARGET MISSED\n");
    return met ? 0 : 1;
}
