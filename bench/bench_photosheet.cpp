// The photo sign-in sheet of a large class period: 300 trainees, each with four signs and their
// 640 x 480 JPEG photos (sign-in, sign-out, noon arrival, noon leave). Measures the whole sheet
// command (evaluation, roster, layout with the photos scaled to their cells, PDF written) and
// the size of the PDF. Targets: under 10 s and under 30 MB. Prints the figures; exits non-zero
// when a target is missed.
//
// Usage: bench_photosheet [folder]   (default: a temporary folder, removed afterwards)

#include "tests/support/ScriptedPrompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "reports/PreparedSheet.h"
#include "reports/ReportCommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Trainees = 300;
constexpr double TargetSeconds = 10;
constexpr double TargetMegabytes = 30;
const QString Number = u"11300000001"_s;
const QString Key = Number + u"00"_s;
const QString Day = u"1130501"_s;

// A camera-like picture: a face in front of a wall, with sensor noise so JPEG has real work.
QImage photo(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 640, 480);
    wall.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 50, 230));
    wall.setColorAt(1, QColor::fromHsv(seed * 37 % 360, 90, 150));
    p.fillRect(image.rect(), wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(seed * 71 % 360, 120, 90));
    p.drawRoundedRect(QRectF(150, 330, 340, 200), 90, 90);
    p.setBrush(QColor(0xe0, 0xb8, 0x95));
    p.drawEllipse(QPointF(320 + seed % 40 - 20, 210), 95, 120);
    p.end();
    QRandomGenerator noise{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(noise.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

bool run(TDM& dm, const QString& sql, const SqlArgs& args)
{
    QString error;
    if (ExecSqlQuiet(sql, dm.Con1(), args, &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QGuiApplication start without a display; a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The temporary folder is removed when main returns; when a folder is passed as the argument,
    // tmp is still created but stays unused.
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QString templatePath = QStringLiteral(TOLVIN_TEMPLATE_PATH);
    const QString working = dir.filePath(u"SignIO.mdb"_s);
    // QFile::copy does not overwrite an existing file, so a working database left by an earlier
    // run is removed first.
    QFile::remove(working);
    if (!QFile::copy(templatePath, working)) {
        std::fprintf(stderr, "cannot copy the template %s\n", qPrintable(templatePath));
        return 2;
    }
    // The copy takes the template's permissions, which may be read-only; owner read and write let
    // the working database be written.
    QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(dir.filePath(u"NoSign.jpg"_s));
    QFile::copy(QFileInfo(templatePath).absoluteDir().filePath(u"NoSign.jpg"_s), dir.filePath(u"NoSign.jpg"_s));

    Settings settings(dir.filePath(u"Tolvin.ini"_s));
    // PhotoFilePath below builds every photo path under this folder, and PhotoOnSign asks the
    // sheet to place the photos.
    settings.write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(dir.filePath(u"photos"_s)));
    settings.writeBool(Keys::PhotoOnSign, true);
    TDM dm(templatePath);
    QString error;
    if (!dm.openWorking(working, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    std::printf("preparing %d trainees with four signs and photos each...\n", Trainees);
    QElapsedTimer setup;
    setup.start();
    const QString code = u"A00109:00"_s;
    QSqlDatabase db = dm.Con1();
    // All setup rows go into one transaction, committed once after the loop; the commit is checked
    // together with ok.
    db.transaction();
    // Each run prints its own SQL error to stderr and returns false, so the && chain stops at the
    // first failing insert.
    bool ok = run(dm,
                  u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, TimeStart, TimeEnd, Place, "
                  "TotHours, CNo4, SignType) values (?,?,?,?,?,?,?,?,?,?,?)"_s,
                  {Number, u"00"_s, u"大型講習"_s, u"2024/05/01"_s, u"2024/05/01"_s, u"09:00"_s, u"16:00"_s,
                   u"大禮堂"_s, u"6"_s, u"A001"_s, u"111100"_s})
              && run(dm,
                     u"insert into Course (INDEX_KEY, Subject, CNo2, CNo4, DateStart, TimeStart, TimeEnd, Hours, "
                     "noonRS, noonRE, R1, R2, R3, nightRS, nightRE) "
                     "values (?,?,?,?,?,?,?,?,?,?,'','','','','')"_s,
                     {Key, u"全日課程"_s, u"必修"_s, u"A001"_s, u"2024/05/01"_s, u"09:00"_s, u"16:00"_s, 6, u"12:00"_s,
                      u"13:00"_s});
    // Each pair is a sign time (HHMMSS) and its IOTYPE: one just before the 09:00 start, two
    // around the 12:00 to 13:00 noon rest, one just after the 16:00 end.
    const QList<std::pair<QString, QString>> signs = {
        {u"085500"_s, u"0"_s}, {u"120100"_s, u"1"_s}, {u"125500"_s, u"2"_s}, {u"160100"_s, u"3"_s}};
    const int quality = 80;
    for (int i = 0; ok && i < Trainees; ++i) {
        // The zero padding keeps ids and mobiles the same length, e.g. i = 7 gives A100000007 and
        // 0900000007.
        const QString id = u"A1%1"_s.arg(i, 8, 10, QChar(u'0'));
        ok = run(dm, u"insert into Booking (INDEX_KEY, ID, NAME, JOBTYPE, Mobile) values (?,?,?,'學員',?)"_s,
                 {Key, id, u"學員%1"_s.arg(i), u"09%1"_s.arg(i, 8, 10, QChar(u'0'))});
        int n = 0;
        for (const auto& [time, kind] : signs) {
            ok = ok
                 && run(dm,
                        u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                        "values ('01',?,?,?,?,'KB','N',?,'Y')"_s,
                        {id, Day, time, kind, QString(Number + code)});
            const QString path = PhotoFilePath(settings, SignPhotoInfo{Key, id, Day, time, kind, u"KB"_s});
            // The photo's folder is created first, since the derived path may point into
            // subfolders that do not exist yet.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The seed i * 4 + n gives each of the 1,200 photos its own seed from 0 to 1199, so no
            // two pictures are alike.
            ok = ok && SaveJpeg(photo(i * 4 + n++), path, quality, &error);
        }
    }
    if (!ok || !db.commit()) {
        // Only SaveJpeg fills error here; a failed insert has already printed its own message.
        std::fprintf(stderr, "setup failed %s\n", qPrintable(error));
        return 2;
    }
    std::printf("setup: %.1f s\n", setup.elapsed() / 1000.0);

    ScriptedPrompter prompter;
    ReportCommands commands(dm, settings, prompter, folder);
    // The workshop is activated before commands.inputs() is read by the evaluation below.
    commands.activate(Key);
    // The evaluation alone, to tell its share from the sheet's.
    QElapsedTimer evaluation;
    evaluation.start();
    // This run's result is not checked; the sheet command evaluates again, so its time is also
    // inside the first figure.
    AttendanceEvaluation(dm, settings, prompter).EvaluateClassPeriod(commands.inputs(), u"1130501(三)"_s, code);
    const double evaluationSeconds = evaluation.elapsed() / 1000.0;
    QElapsedTimer clock;
    qint64 previewAt = 0;
    int pages = 0;
    clock.start();
    // The first callback answers the date and class-period question without a prompt; the second
    // runs once the sheet is laid out, before the PDF is written, so previewAt splits layout time
    // from writing time.
    const SheetOutcome r = commands.sheet(
        SignSheet::Kind::Photo,
        [&](QString* date, QString* c) {
            *date = u"1130501(三)"_s;
            *c = code;
            return true;
        },
        [&](const PreparedSheet& s) {
            previewAt = clock.elapsed();
            pages = s.pageCount();
        });
    const double seconds = clock.elapsed() / 1000.0;
    if (!r.ok) {
        std::fprintf(stderr, "sheet failed: %s\n", qPrintable(prompter.texts().join(u" | "_s)));
        return 2;
    }
    // Dividing by 1048576 (1024 × 1024) gives mebibytes, the unit compared with TargetMegabytes.
    const double megabytes = QFileInfo(r.pdfPath).size() / 1048576.0;
    std::printf("photo sheet, %d trainees x 4 photos: %d pages\n", Trainees, pages);
    std::printf("  evaluation + roster + layout: %.2f s (evaluation alone %.2f s)\n", previewAt / 1000.0,
                evaluationSeconds);
    std::printf("  PDF written:                  %.2f s\n", seconds - previewAt / 1000.0);
    std::printf("  total:                        %.2f s (target < %.0f s)\n", seconds, TargetSeconds);
    std::printf("  PDF size:                     %.2f MB (target < %.0f MB)\n", megabytes, TargetMegabytes);
    // Both targets are strict: exactly 10 s or exactly 30 MB counts as missed.
    const bool met = seconds < TargetSeconds && megabytes < TargetMegabytes;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    // Exit code 1 means a missed target; 2 is kept for failures of setup or of the sheet itself.
    return met ? 0 : 1;
}
