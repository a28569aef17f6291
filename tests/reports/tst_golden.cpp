/*
 * Builds one fixed workshop day and checks each sheet kind and export against its stored golden
 * file through MatchesGoldenFile. Fixture fills the database and writes photos to the folder the
 * kiosk uses. commands() then hands out a ReportCommands activated on that workshop. For each data
 * row, reportsMatchTheirGoldenFiles turns a sheet PDF into word boxes with PdfWordBoxes, or reads
 * an export file as it is, and compares the result. aDifferenceIsShownAsADiff edits a stored
 * golden copy to check what a mismatch report shows.
 */
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "reports/PreparedSheet.h"
#include "reports/ReportCommands.h"
#include "tests/reports/GoldenFile.h"
#include "tests/support/Builders.h"
#include "tests/support/Shots.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = SignSheet::Kind;

// The day as the sign rows store it, DayText as the picker returns it, and Code as the
// class-period code the signs are filed under.
const QString Number = u"11300000001"_s;
const QString Day = u"1130501"_s;
const QString DayText = u"1130501(三)"_s;
const QString Code = u"A00109:00"_s;

// One output of the fixture: a sheet kind or an export.
enum class Output { PhotoSheet, SimpleSheet, RollCallSheet, SignCsv, CourseCsv, HoursPerCourse, PermitHours };

// A fixed day of a workshop: a class period 09:00-16:00 with a noon break and two roll calls,
// a long remark, five trainees (one with a comma in the name, one with a 29-character name), a
// lecturer, signs with photos, and one sign whose photo was lost. Nothing depends on the clock.
struct Fixture {
    // Owns the database, settings, paths and prompter; declared first because members are built in
    // declaration order.
    TestEnv env;
    // Bound to env's database; above env it would dereference an environment not yet built.
    TDM& dm = *env.dm;
    QString key;

    Fixture()
    {
        // The picture for cells without a photo must sit in the program folder; without it the run
        // ends here rather than producing sheets unlike the golden files.
        const QString built = QFileInfo(TestEnv::builtTemplatePath()).absoluteDir().filePath(u"NoSign.jpg"_s);
        if (!QFile::copy(built, env.paths->file(u"NoSign.jpg"_s)))
            qFatal("NoSign.jpg is not beside the template: %s", qPrintable(built));
        // Photos on, so the sheets embed the pictures sign() writes.
        env.settings->writeBool(Keys::PhotoOnSign, true);
        env.settings->write(Keys::CompanyName, u"示範訓練中心"_s);
        WorkshopData w;
        w.courseId = Number;
        w.echelon = u"00"_s;
        w.name = u"職場安全講習"_s;
        w.timeStart = u"09:00"_s;
        w.timeEnd = u"16:00"_s;
        // key names the workshop in every later call: courses, persons, photo paths and
        // activation.
        key = AddWorkshop(dm, w);
        CourseData c;
        c.start = u"09:00"_s;
        c.end = u"16:00"_s;
        c.hours = 6;
        c.subject = u"職場安全概論, 含實作"_s;
        c.noonRS = u"12:00"_s;
        c.noonRE = u"13:00"_s;
        c.r1 = u"09:30"_s;
        c.r3 = u"15:30"_s;
        AddCourse(dm, key, c);
        // Lecturer and long remark are set by SQL on the Course rows; a failed update ends the
        // run.
        if (!dm.ExecSql(u"update Course set TeacherID = ?, CourseContent = ?"_s,
                        {u"T123456789"_s,
                         u"請攜帶身分證與筆記用具，上午課程含消防設備操作實作，下午課程含急救演練與測驗；"
                         "遲到超過十五分鐘者不得入場，全程須配戴識別證，午休時間請勿在教室內用餐。"_s}))
            qFatal("course remark not set");
        // The double quotes in the fifth name also reach the CSV exports.
        const QList<std::pair<QString, QString>> people = {
            {u"A100000001"_s, u"王志明"_s},
            {u"A100000002"_s, u"李春嬌"_s},
            {u"A100000003"_s, u"Smith, John"_s},
            {u"A100000004"_s, u"Maria Fernanda Gonzalez Lopez"_s},
            {u"A100000005"_s, u"陳\"小\"美"_s},
        };
        // The third field counts up from 200001: the fifth trainee (i = 4) gets 200005.
        for (qsizetype i = 0; i < people.size(); ++i)
            AddPerson(dm, key, {people.at(i).first, people.at(i).second, QString::number(200001 + i), {}, u"學員"_s});
        AddPerson(dm, key, {u"T123456789"_s, u"林講師"_s, u"900001"_s, {}, u"講師"_s});

        // Trainee 1 has a full day with two roll calls of kind 9; trainee 5 and the lecturer never
        // sign.
        sign(u"A100000001"_s, u"085500"_s, u"0"_s);
        sign(u"A100000001"_s, u"093100"_s, u"9"_s);
        sign(u"A100000001"_s, u"120100"_s, u"1"_s);
        sign(u"A100000001"_s, u"125500"_s, u"2"_s);
        sign(u"A100000001"_s, u"153200"_s, u"9"_s);
        sign(u"A100000001"_s, u"160200"_s, u"3"_s);
        sign(u"A100000002"_s, u"092000"_s, u"0"_s);
        sign(u"A100000002"_s, u"153000"_s, u"3"_s);
        sign(u"A100000003"_s, u"085900"_s, u"0"_s, false); // its photo was lost
        sign(u"A100000003"_s, u"160500"_s, u"3"_s);
        sign(u"A100000004"_s, u"090000"_s, u"0"_s);
        sign(u"A100000004"_s, u"093500"_s, u"9"_s);
    }

    // A sign and, unless lost, its photo where the kiosk stores it.
    void sign(const QString& id, const QString& time, const QString& kind, bool photo = true)
    {
        // The sign index is the first eleven characters of the workshop key followed by Code.
        AddSign(dm, key.left(11) + Code, id, Day, time, kind);
        if (!photo)
            return;
        // PhotoFilePath derives the folder from the settings, so the report code finds the photo
        // under the same rule.
        const QString path = PhotoFilePath(*env.settings, {key, id, Day, time, kind, u"KB"_s});
        // The folder is made first because QImage::save does not create it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A uniform fill gives the same picture on every run.
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 60));
        if (!image.save(path, "JPG"))
            qFatal("photo not saved: %s", qPrintable(path));
    }

    // Returns a ReportCommands on the fixture's database, settings and prompter, activated on the
    // workshop; tests call it after the fixture is filled.
    ReportCommands commands()
    {
        ReportCommands c(dm, *env.settings, env.prompter, env.paths->programFolder());
        c.activate(key);
        return c;
    }
};

// Gives an empty array both for a missing file and an empty one; callers treat empty as failure.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGolden : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class, the CSV rows included.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
    }

    // Each sheet kind and each export of the fixture against its golden file: the PDF as its
    // words with their boxes, the CSV as it is.
    void reportsMatchTheirGoldenFiles_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("golden");
        QTest::newRow("photo sheet") << int(Output::PhotoSheet) << u"sheet-photo.txt"_s;
        QTest::newRow("simple sheet") << int(Output::SimpleSheet) << u"sheet-simple.txt"_s;
        QTest::newRow("roll-call sheet") << int(Output::RollCallSheet) << u"sheet-rollcall.txt"_s;
        QTest::newRow("sign csv") << int(Output::SignCsv) << u"signs.csv"_s;
        QTest::newRow("course csv") << int(Output::CourseCsv) << u"courses.csv"_s;
        QTest::newRow("hours per course") << int(Output::HoursPerCourse) << u"hours-per-course.csv"_s;
        QTest::newRow("permit hours") << int(Output::PermitHours) << u"permit-hours.csv"_s;
    }
    void reportsMatchTheirGoldenFiles()
    {
        QFETCH(int, output);
        QFETCH(QString, golden);
        // A fresh fixture per row, so no output sees files written for another.
        Fixture f;
        ReportCommands c = f.commands();
        // The picker answers with the fixture's day and class period and reports a choice by
        // returning true.
        const auto pick = [](QString* date, QString* code) {
            *date = DayText;
            *code = Code;
            return true;
        };
        QByteArray actual;
        QString error;
        const Output o = Output(output);
        if (o == Output::PhotoSheet || o == Output::SimpleSheet || o == Output::RollCallSheet) {
            const Kind kind = o == Output::PhotoSheet ? Kind::Photo : o == Output::SimpleSheet ? Kind::Simple
                                                                                               : Kind::RollCall;
            // The preview callback does nothing; only the written PDF is compared.
            const SheetOutcome r = c.sheet(kind, pick, [](const PreparedSheet&) {});
            QVERIFY2(r.ok, qPrintable(r.error));
            KeepShotFile(r.pdfPath);
            // Word boxes rather than PDF bytes, so the comparison follows text and layout; an
            // empty result means extraction failed and error says why.
            actual = PdfWordBoxes(r.pdfPath, &error);
            QVERIFY2(!actual.isEmpty(), qPrintable(error));
        } else {
            QString file;
            if (o == Output::SignCsv) {
                const ExportResult r = c.signCsv();
                // written must hold too, or there would be no file to compare.
                QVERIFY2(r.ok && r.written, qPrintable(r.error));
                file = r.fileName;
            } else if (o == Output::CourseCsv) {
                const ExportResult r = c.courseCsv();
                QVERIFY2(r.ok && r.written, qPrintable(r.error));
                file = r.fileName;
            } else {
                // Both approved-hours exports share one result type.
                const ApprovedHoursResult r = o == Output::HoursPerCourse ? c.hoursPerCourse() : c.permitHours();
                QVERIFY2(r.ok, qPrintable(r.error));
                file = r.fileName;
            }
            actual = fileBytes(file);
            QVERIFY2(!actual.isEmpty(), qPrintable(file));
        }
        QString report;
        // On a mismatch the report is printed under the golden file's name.
        QVERIFY2(MatchesGoldenFile(golden, actual, &report), qPrintable(golden + u"\n"_s + report));
    }

    // The comparison itself: a difference fails with a readable diff naming the changed line.
    void aDifferenceIsShownAsADiff()
    {
        // While the golden files are being rewritten the stored copy is no fixed reference, so the
        // test steps aside.
        if (qEnvironmentVariableIntValue("TOLVIN_GOLDEN_UPDATE") == 1)
            QSKIP("golden files are being written");
        // TOLVIN_GOLDEN_TEST_DIR is a compile-time path to the stored golden files.
        const QByteArray golden = fileBytes(QStringLiteral(TOLVIN_GOLDEN_TEST_DIR "/courses.csv"));
        QVERIFY(!golden.isEmpty());
        QByteArray changed = golden;
        // Every A001 in the golden copy becomes Z999; the report must then show both the new and
        // the old text.
        changed.replace("A001", "Z999");
        QString report;
        QVERIFY(!MatchesGoldenFile(u"courses.csv"_s, changed, &report));
        QVERIFY2(report.contains(u"Z999"_s) && report.contains(u"A001"_s), qPrintable(report));
        QVERIFY2(report.contains(u"TOLVIN_GOLDEN_UPDATE=1"_s), qPrintable(report));
        // The unchanged bytes must match, so the failure came from the edit alone.
        QVERIFY(MatchesGoldenFile(u"courses.csv"_s, golden, &report));
    }
};

TOLVIN_TEST(TestGolden)
#include "tst_golden.moc"
