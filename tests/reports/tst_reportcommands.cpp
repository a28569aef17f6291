/*
 * Drives ReportCommands end to end on a one-day workshop. Each test builds a Fixture, adds signs
 * and their photos, activates a ReportCommands on the workshop and asks for a sheet. It then
 * checks the outcome, the preview given to the callback, the prompter's messages and the text
 * pdftotext pulls from the written PDF. Sheet() takes a picker for day and class period and a
 * preview callback; a workshop without class periods is given no picker, and its roll-call sheet
 * fails before the picker is called. Other tests cover roster rows through AttendanceEvaluation
 * and SignSheets, missing photos, the bounded missing-photo message and the generated demo.
 */
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "app/Constants.h"
#include "app/Demo.h"
#include "app/TDM.h"
#include "kiosk/PhotoFiles.h"
#include "reports/PreparedSheet.h"
#include "reports/ReportCommands.h"
#include "reports/ReportFolders.h"
#include "stores/ReportStore.h"
#include "reports/SignSheets.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/Shots.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using Kind = SignSheet::Kind;

// Fixture steps that must not fail.
#define QVERIFY_NOFAIL(expr) \
    do { \
        if (!(expr)) \
            qFatal("fixture step failed: %s", #expr); \
    } while (false)

namespace {

const QString Number = u"11300000001"_s;
const QString Day = u"1130501"_s;
const QString DayText = u"1130501(三)"_s;
const QString Code = u"A00109:00"_s;
const QString Lecturer = u"T123456789"_s;      // the class period's lecturer
const QString GuestLecturer = u"G223344556"_s; // signs as a lecturer
const QString IdleLecturer = u"H111222333"_s;  // on the roster, never signs

// Built fresh on each call; order matters, since morning() signs indexes 0 and 1 and index 3 never
// signs.
QStringList trainees()
{
    return {u"A100000001"_s, u"A100000002"_s, u"A100000003"_s, u"A100000004"_s};
}

// Runs pdftotext in layout mode to standard output, which ends each page with a form feed; after
// the sixty-second wait whatever was printed is returned, so a failed run shows as missing text.
QString pdfText(const QString& pdf)
{
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A workshop of one day with a class period 09:00-16:00 and a noon break, a roster of four
// trainees and three lecturers, photos on, and the placeholder beside the program.
struct Fixture {
    // Declared first: dm below dereferences env, and members are built in declaration order.
    TestEnv env;
    TDM& dm = *env.dm;
    QString key;
    // The default index for signs; workshopWithoutClassPeriods passes the workshop key instead.
    QString signKey = Number + Code;

    // With classPeriods false no course is added and the remark goes on the Courses table;
    // signType is stored on the workshop and decides the parts then.
    explicit Fixture(bool classPeriods = true, const QString& signType = u"110000"_s)
    {
        const QString built = QFileInfo(TestEnv::builtTemplatePath()).absoluteDir().filePath(u"NoSign.jpg"_s);
        if (!QFile::copy(built, env.paths->file(u"NoSign.jpg"_s)))
            qFatal("NoSign.jpg is not beside the template: %s", qPrintable(built));
        env.settings->writeBool(Keys::PhotoOnSign, true);
        env.settings->write(Keys::CompanyName, u"示範訓練中心"_s);
        WorkshopData w;
        w.courseId = Number;
        w.echelon = u"00"_s;
        w.name = u"職場安全講習"_s;
        w.timeStart = u"09:00"_s;
        w.timeEnd = u"16:00"_s;
        w.signType = signType;
        key = AddWorkshop(dm, w);
        if (classPeriods) {
            CourseData c;
            c.start = u"09:00"_s;
            c.end = u"16:00"_s;
            c.hours = 6;
            c.subject = u"職場安全概論"_s;
            c.noonRS = u"12:00"_s;
            c.noonRE = u"13:00"_s;
            c.r1 = u"09:30"_s;
            c.r3 = u"15:30"_s;
            AddCourse(dm, key, c);
            // A failed update stops the run with the statement text, rather than letting later
            // checks fail for an unrelated reason.
            QVERIFY_NOFAIL(dm.ExecSql(u"update Course set TeacherID = ?, CourseContent = ?"_s,
                                      {Lecturer, u"請攜帶身分證"_s}));
        } else {
            QVERIFY_NOFAIL(dm.ExecSql(u"update Courses set CourseContent = ?"_s, {u"無課程明細"_s}));
        }
        const QStringList names = {u"王志明"_s, u"李春嬌"_s, u"張家豪"_s, u"陳怡君"_s};
        // The third field counts up: trainee i gets 200001 + i, so the fourth gets 200004.
        for (int i = 0; i < 4; ++i)
            AddPerson(dm, key, {trainees().at(i), names.at(i), QString::number(200001 + i), {}, u"學員"_s});
        // Three lecturers: the period's own, one who signs in lecturersOnTheSheet, and one who
        // never signs.
        AddPerson(dm, key, {Lecturer, u"林講師"_s, u"900001"_s, {}, u"講師"_s});
        AddPerson(dm, key, {GuestLecturer, u"黃客座"_s, u"900002"_s, {}, u"講師"_s});
        AddPerson(dm, key, {IdleLecturer, u"吳未到"_s, u"900003"_s, {}, u"講師"_s});
    }

    // A sign and, as the kiosk does, its photo (a red picture) under the folder rule in force.
    void sign(const QString& id, const QString& time, const QString& kind, const QString& index = {})
    {
        // An empty index files the sign under signKey.
        AddSign(dm, index.isEmpty() ? signKey : index, id, Day, time, kind);
        // The photo info carries the workshop key, not the sign index, so the photo path does not
        // depend on the index used.
        const SignPhotoInfo info{key, id, Day, time, kind, u"KB"_s};
        const QString path = PhotoFilePath(*env.settings, info);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The red fill lets redPictures tell a photo from the no-photo picture by its middle
        // pixel.
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QVERIFY_NOFAIL(photo.save(path, "JPG"));
    }

    // Trainee 1 signs in, leaves and returns at noon, signs out and answers the 09:31 roll call,
    // which is added last; trainee 2 signs in at 09:20, after the 09:00 start, and out at 15:30,
    // before 16:00.
    void morning()
    {
        sign(trainees().at(0), u"085500"_s, u"0"_s);
        sign(trainees().at(0), u"120100"_s, u"1"_s);
        sign(trainees().at(0), u"125500"_s, u"2"_s);
        sign(trainees().at(0), u"160200"_s, u"3"_s);
        sign(trainees().at(0), u"093100"_s, u"9"_s);
        sign(trainees().at(1), u"092000"_s, u"0"_s);
        sign(trainees().at(1), u"153000"_s, u"3"_s);
    }

    // Returns a ReportCommands on the fixture's environment, activated on the workshop.
    ReportCommands commands()
    {
        ReportCommands c(dm, *env.settings, env.prompter, env.paths->programFolder());
        c.Activate(key);
        return c;
    }
};

// A picker that always answers the given day and class code and reports a choice.
SignSheets::PickCourse picks(const QString& date, const QString& code)
{
    return [date, code](QString* d, QString* c) {
        *d = date;
        *c = code;
        return true;
    };
}

// Picture cells whose picture is mostly red: the trainees' photos, not the placeholder.
int redPictures(const PreparedSheet& sheet)
{
    // Checks only the centre pixel of each non-null picture on every page: red above 200 and green
    // below 60 allow for JPEG loss in the red fill.
    int n = 0;
    for (const auto& page : sheet.pages)
        for (const PreparedSheet::Item& item : page)
            if (!item.image.isNull()) {
                const QColor c = item.image.pixelColor(item.image.width() / 2, item.image.height() / 2);
                n += c.red() > 200 && c.green() < 60 ? 1 : 0;
            }
    return n;
}

} // namespace

class TestReportCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
    }

    // Evaluate, preview, write: the PDF lands in <photo root>/<number>/PDF whatever the photo
    // sub-folder rule, and the photos are found where the kiosk stored them.
    void photoSheetEndToEnd_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("by month") << u"年月"_s;
        QTest::newRow("by workshop number") << u"課程編號"_s;
        QTest::newRow("another rule") << u"其他"_s;
    }
    void photoSheetEndToEnd()
    {
        QFETCH(QString, rule);
        Fixture f;
        // The rule is set before any sign, so morning() stores photos under it and the sheet must
        // find them under the same rule.
        f.env.settings->write(Keys::PhotoFolderRule, rule);
        f.morning();
        ReportCommands c = f.commands();
        int previewPages = 0;
        int photos = 0;
        // The preview's page count and red-photo count are captured here and compared below with
        // the written PDF.
        const SheetOutcome r = c.Sheet(Kind::Photo, picks(DayText, Code), [&](const PreparedSheet& s) {
            previewPages = s.pageCount();
            photos = redPictures(s);
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(f.env.prompter.texts(), QStringList());
        // The file name is the sign index with the colon dropped (A00109:00 becomes A0010900), an
        // underscore, the picked day text and Pic for the photo kind.
        const QString expected = QDir::toNativeSeparators(
            QDir(PhotoRoot(*f.env.settings)).filePath(Number + u"/PDF/11300000001A0010900_1130501(三)Pic.pdf"_s));
        QCOMPARE(r.pdfPath, expected);
        QVERIFY(QFile::exists(r.pdfPath));
        QCOMPARE(r.pages, previewPages);
        // PP() is empty for the photo sheet; rollCallSheet shows it set for the roll-call kind.
        QCOMPARE(c.PP(), QString());
        // Trainee 1: four part photos; trainee 2: sign-in and noon leave.
        QCOMPARE(photos, 6);

        const QString text = pdfText(r.pdfPath);
        // One form feed per page, so the count equals the written pages.
        QCOMPARE(text.count(u'\f'), r.pages);
        // 1130000000100 is Number followed by the echelon 00; 09:20 and 15:30 are trainee 2's
        // sign-in and sign-out in HH:mm.
        for (const QString& s : {u"王志明"_s, u"李春嬌"_s, u"張家豪"_s, u"*****00001"_s, u"*****00004"_s,
                                 u"08:55"_s, u"12:01"_s, u"12:55"_s, u"16:02"_s, u"09:20"_s, u"遲到"_s, u"15:30"_s,
                                 u"早退"_s, u"示範訓練中心"_s, u"1130000000100"_s, u"職場安全概論"_s,
                                 u"09:00-16:00"_s, u"(09:30)(15:30)"_s, u"請攜帶身分證"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u"\n"_s + text));
        // A trainee's full ID never appears in the text.
        QVERIFY(!text.contains(u"A100000001"_s));
        // No lecturer signed: every roster entry is listed, lecturers with their mask.
        QVERIFY(text.contains(u"講師56789"_s));
        // The idle lecturer's mask: the job title and the last five characters of H111222333.
        QVERIFY(text.contains(u"講師22333"_s));
    }

    void lecturersOnTheSheet()
    {
        Fixture f;
        f.morning();
        f.sign(GuestLecturer, u"085000"_s, u"0"_s);
        ReportCommands c = f.commands();
        QList<SheetTemplate::Row> rows;
        const SheetOutcome r = c.Sheet(Kind::Simple, picks(DayText, Code), [](const PreparedSheet&) {});
        QVERIFY2(r.ok, qPrintable(r.error));
        // The simple kind gets the same name as the photo sheet, without the Pic suffix.
        QVERIFY(r.pdfPath.endsWith(u"11300000001A0010900_1130501(三).pdf"_s));
        // A lecturer signed: trainees, the period's lecturer and the lecturers who signed.
        AttendanceEvaluation eval(f.dm, *f.env.settings, f.env.prompter);
        // Evaluates the same class period directly to learn which lecturers signed; only the guest
        // did.
        const EvaluationResult ev = eval.EvaluateClassPeriod(c.inputs(), DayText, Code);
        QCOMPARE(ev.lecturers, QStringList{GuestLecturer});
        SignSheets sheets(f.dm, *f.env.settings, f.env.prompter, f.env.paths->programFolder());
        rows = sheets.RosterRows(f.key, ev);
        QStringList ids;
        for (const auto& row : rows)
            ids.append(row.value(u"id"_s));
        // Four trainees, the period's lecturer and the guest make six; the idle lecturer is left
        // out.
        QCOMPARE(ids.size(), 6);
        QVERIFY(ids.contains(Lecturer));
        QVERIFY(ids.contains(GuestLecturer));
        QVERIFY(!ids.contains(IdleLecturer));
        const auto guest = std::find_if(rows.cbegin(), rows.cend(), [](const auto& row) {
            return row.value(u"id"_s) == GuestLecturer;
        });
        // The row holds the sign-in time as the stored HHmmss string, trimmed before comparison.
        QCOMPARE(guest->value(u"itime"_s).trimmed(), u"085000"_s);
        QCOMPARE(SignSheet::maskedId(guest->value(u"id"_s), guest->value(u"jobtype"_s)), u"講師44556"_s);
        // A roster entry without signs has empty values.
        const auto idle = std::find_if(rows.cbegin(), rows.cend(), [](const auto& row) {
            // The fourth trainee never signs in morning().
            return row.value(u"id"_s) == trainees().at(3);
        });
        QCOMPARE(idle->value(u"itime"_s), QString());

        const QString text = pdfText(r.pdfPath);
        QVERIFY(text.contains(u"講師44556"_s));
        QVERIFY(text.contains(u"講師56789"_s));
        // The idle lecturer's name is absent from the PDF as well as from the rows.
        QVERIFY(!text.contains(u"吳未到"_s));
    }

    void rollCallSheet()
    {
        Fixture f;
        f.morning();
        ReportCommands c = f.commands();
        int columns = 0;
        const SheetOutcome r = c.Sheet(Kind::RollCall, picks(DayText, Code), [&](const PreparedSheet& s) {
            // R1 and R3: the roll-call 3 photo column stands where roll call 2 would be.
            QStringList heads;
            // Only items on the first page above 10 + 38 + 5 mm count, so only the column headings
            // are read.
            for (const PreparedSheet::Item& item : s.pages.at(0))
                if (item.text.endsWith(u"影像"_s) && item.mm.top() < 10 + 38 + 5)
                    heads.append(item.text);
            // Each column of rows has one heading of this kind, so their count is the number of
            // columns.
            columns = int(heads.count(u"早點影像"_s));
            QVERIFY(!heads.contains(u"午點影像"_s));
            QVERIFY(heads.contains(u"晚點影像"_s));
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        // PP() gives the roll-call suffix that the file name below also carries.
        QCOMPARE(c.PP(), u"點名"_s);
        QVERIFY(r.pdfPath.endsWith(u"11300000001A0010900_1130501(三)點名.pdf"_s));
        QCOMPARE(columns, 1); // one column holds rows (seven rows fit in the first)
        const QString text = pdfText(r.pdfPath);
        QVERIFY(text.contains(u"09:31"_s));
        QVERIFY(text.contains(u"早點"_s));
    }

    void rollCallSheetNeedsClassPeriods()
    {
        Fixture f(false);
        ReportCommands c = f.commands();
        bool picked = false;
        bool previewed = false;
        // The picker records any call by setting picked.
        const SheetOutcome r = c.Sheet(Kind::RollCall, [&](QString*, QString*) { return picked = true; },
                                       [&](const PreparedSheet&) { previewed = true; });
        QVERIFY(!r.ok);
        QVERIFY(!picked);
        QVERIFY(!previewed);
        QCOMPARE(f.env.prompter.texts(), QStringList{u"點名作業 需有設定課程明細"_s});
        // Nothing is written to the PDF folder.
        QVERIFY(QDir(c.pdfFolder()).entryList(QDir::Files).isEmpty());
    }

    void pickerLeftWithoutChoiceDoesNothing()
    {
        Fixture f;
        f.morning();
        ReportCommands c = f.commands();
        bool previewed = false;
        // A picker returning false means no choice: the outcome is aborted, no preview or message
        // follows, and the table Rpt200 is never created.
        const SheetOutcome r = c.Sheet(Kind::Photo, [](QString*, QString*) { return false; },
                                       [&](const PreparedSheet&) { previewed = true; });
        QVERIFY(r.aborted);
        QVERIFY(!previewed);
        QVERIFY(!f.dm.TableExists(ReportStore::Rpt200));
        QCOMPARE(f.env.prompter.texts(), QStringList());
    }

    // Without class periods the workshop's sign-kind selection decides the parts, so the page
    // columns are set; the PDF is named after the workshop number and its first day.
    void workshopWithoutClassPeriods_data()
    {
        QTest::addColumn<QString>("signType");
        QTest::addColumn<int>("columns");
        // The more of the six positions are set, the fewer columns fit: 110000 and 100000 give 3,
        // 111100 gives 2, 111111 gives 1.
        QTest::newRow("morning") << u"110000"_s << 3;
        QTest::newRow("morning and noon") << u"111100"_s << 2;
        QTest::newRow("sign-in only") << u"100000"_s << 3;
        QTest::newRow("every kind") << u"111111"_s << 1;
    }
    void workshopWithoutClassPeriods()
    {
        QFETCH(QString, signType);
        QFETCH(int, columns);
        Fixture f(false, signType);
        AddTrainees(f.dm, f.key, 25); // more than the 19 rows of a first-page column
        // Filed under the workshop key rather than signKey.
        f.sign(trainees().at(0), u"090500"_s, u"0"_s, f.key);
        ReportCommands c = f.commands();
        double secondColumn = 0;
        // No picker is given for a workshop without class periods.
        const SheetOutcome r = c.Sheet(Kind::Photo, {}, [&](const PreparedSheet& s) {
            for (const PreparedSheet::Item& item : s.pages.at(0))
                if (item.text == u"姓名身分證電話"_s && item.mm.left() > 8)
                    secondColumn = item.mm.left();
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        // Named after the workshop number and the day, with no class code.
        QVERIFY(r.pdfPath.endsWith(u"11300000001_1130501(三)Pic.pdf"_s));
        if (columns > 1)
            QCOMPARE(secondColumn, 7 + 196.0 / columns);
        const QString text = pdfText(r.pdfPath);
        QVERIFY(text.contains(u"09:00-16:00"_s));
        QVERIFY(text.contains(u"職場安全講習"_s));
        QVERIFY(text.contains(u"無課程明細"_s));
        QVERIFY(text.contains(u"09:05"_s));
    }

    // Photos go missing for ordinary reasons (a photo that failed to save, signs merged from
    // another PC): the sheet is printed all the same, the cell marked, and the message after
    // printing lists the photos that are missing. A missing no-photo picture leaves its cells
    // empty and is named.
    void missingPhotosNeverBlockASheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("listed");
        const QStringList photoLine{u"王志明 08:55 簽到"_s};
        const QStringList rollCallLine{u"王志明 09:31 點名"_s};
        QTest::newRow("photo sheet, deleted photo") << int(Kind::Photo) << u"delete"_s << photoLine;
        QTest::newRow("photo sheet, text saved as .jpg") << int(Kind::Photo) << u"text"_s << photoLine;
        // Losing NoSign.jpg lists no photo; the message names the picture's path instead.
        QTest::newRow("photo sheet, no NoSign.jpg") << int(Kind::Photo) << u"nosign"_s << QStringList();
        QTest::newRow("roll-call sheet, deleted photo") << int(Kind::RollCall) << u"delete"_s << rollCallLine;
        QTest::newRow("roll-call sheet, no NoSign.jpg") << int(Kind::RollCall) << u"nosign"_s << QStringList();
        // Every photo of the day: trainee 1's four part photos and trainee 2's two.
        QTest::newRow("photo sheet, photo folder gone")
            << int(Kind::Photo) << u"folder"_s
            << QStringList{u"王志明 08:55 簽到"_s, u"王志明 12:01 簽退"_s, u"王志明 12:55 簽到"_s,
                           u"王志明 16:02 簽退"_s, u"李春嬌 09:20 簽到"_s, u"李春嬌 15:30 簽退"_s};
    }
    void missingPhotosNeverBlockASheet()
    {
        QFETCH(int, kind);
        QFETCH(QString, damage);
        QFETCH(QStringList, listed);
        Fixture f;
        f.morning();
        const bool rollCall = Kind(kind) == Kind::RollCall;
        // The damaged photo is the one each sheet needs: the 08:55 sign-in for the photo sheet,
        // the 09:31 roll call for the roll-call sheet.
        const SignPhotoInfo info{f.key, trainees().at(0), Day, rollCall ? u"093100"_s : u"085500"_s,
                                 rollCall ? u"9"_s : u"0"_s, u"KB"_s};
        const QString photo = PhotoFilePath(*f.env.settings, info);
        QVERIFY(QFile::exists(photo));
        const QString noSign = f.env.paths->file(u"NoSign.jpg"_s);
        if (damage == u"delete"_s) {
            QVERIFY(QFile::remove(photo));
        } else if (damage == u"text"_s) {
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A file with the photo's name whose content is not an image.
            file.write("saved as text\n");
        } else if (damage == u"folder"_s) {
            // Removing the photo's folder takes every photo of the day with it, as this row's list
            // shows.
            QVERIFY(QDir(QFileInfo(photo).absolutePath()).removeRecursively());
        } else {
            QVERIFY(QFile::remove(noSign));
        }
        ReportCommands c = f.commands();
        bool previewed = false;
        const SheetOutcome r = c.Sheet(Kind(kind), picks(DayText, Code), [&](const PreparedSheet&) { previewed = true; });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(previewed);
        QVERIFY(QFile::exists(r.pdfPath));
        QCOMPARE(r.missingPhotos, listed);
        // A single message: the notice that the sheet was made, with the missing list inside it.
        QCOMPARE(f.env.prompter.texts().size(), 1);
        const QString message = f.env.prompter.texts().at(0);
        QVERIFY2(message.startsWith(u"簽到單已產生。"_s), qPrintable(message));
        for (const QString& line : listed)
            QVERIFY2(message.contains(line), qPrintable(message));
        // The native path of NoSign.jpg appears only when that picture is the one missing.
        QCOMPARE(message.contains(QDir::toNativeSeparators(noSign)), damage == u"nosign"_s);
        const QString text = pdfText(r.pdfPath);
        // One marked cell per listed photo, and none when only NoSign.jpg is gone.
        QCOMPARE(int(text.count(u"影像遺失"_s)), int(listed.size()));
        QVERIFY(text.contains(u"王志明"_s));
    }

    // The list names the first twenty photos and the count; what to do follows.
    void missingPhotosTextIsBounded()
    {
        QStringList many;
        for (int i = 0; i < 25; ++i)
            many.append(u"學員%1 09:00 簽到"_s.arg(i));
        // Twenty-five lines: the first twenty (0 to 19) are named, the rest only counted.
        const QString text = SignSheets::MissingPhotosText(many, QString(), u"/photos/"_s);
        QVERIFY(text.contains(u"學員19 09:00 簽到"_s));
        QVERIFY(!text.contains(u"學員20 "_s));
        QVERIFY(text.contains(u"共 25 張"_s));
        QVERIFY(text.contains(u"「影像遺失」"_s));
        QVERIFY(text.endsWith(u"補回後再產生一次簽到單。"_s));
    }

    // The demo comes with a morning of signs and photos: its first photo sheet is filled.
    void demoMorningFillsTheSheet_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::newRow("period under way") << QTime(10, 20);
        QTest::newRow("late evening, first period over") << QTime(23, 30);
    }
    void demoMorningFillsTheSheet()
    {
        QFETCH(QTime, now);
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"demo"_s);
        // A fixed date keeps the course id and day text the same on every run; only the time of
        // day changes per row.
        const QDateTime when(QDate(2026, 5, 4), now);
        QString error;
        QVERIFY2(MakeDemo(folder, TestEnv::builtTemplatePath(), when, &error), qPrintable(error));
        Settings settings(QDir(folder).filePath(Tolvin::IniFileName));
        TDM dm(QDir(folder).filePath(Tolvin::TemplateDbFileName));
        // The working database lives in the folder named in the demo's settings, with separators
        // converted to the platform's.
        QVERIFY(dm.openWorking(QDir(QDir::fromNativeSeparators(settings.read(Keys::DataBaseLocationPath)))
                                   .filePath(Tolvin::WorkingDbFileName)));
        const QString key = DemoCourseId(when.date()) + QLatin1StringView(DemoEchelon);
        const auto [first, second] = DemoPeriods(now);
        // Zero-padded HH:mm strings sort in time order, so a string comparison tells whether the
        // first period ended before now.
        const bool over = first.end < now.toString(u"HH:mm"_s);
        // No sign after the moment the demo was made; the first five (the start script names
        // them for the visitor) are not signed.
        QCOMPARE(dm.QueryScalar(u"select count(*) from PSIO where IOTIME > ?"_s,
                                {now.toString(u"HHmmss"_s)}).toInt(), 0);
        QSqlQuery q(dm.Con1());
        QVERIFY(q.exec(u"select ID from Booking order by RID limit 5"_s));
        while (q.next())
            QCOMPARE(dm.QueryScalar(u"select count(*) from PSIO where IDNO = ?"_s, {q.value(0)}).toInt(), 0);

        ScriptedPrompter prompter;
        ReportCommands c(dm, settings, prompter, folder);
        c.Activate(key);
        QMap<qint64, int> uses;
        // The class code is A001 followed by the first period's start, the same form as A00109:00
        // in the fixture.
        const SheetOutcome r = c.Sheet(Kind::Photo, picks(u"1150504(一)"_s, u"A001"_s + first.start),
                                       [&](const PreparedSheet& s) {
                                           for (const auto& page : s.pages)
                                               for (const PreparedSheet::Item& item : page)
                                                   if (!item.image.isNull())
                                                       ++uses[item.image.cacheKey()];
                                       });
        QVERIFY2(r.ok, qPrintable(prompter.texts().join(u'\n')));
        // Every photo is used once; the placeholder fills the rest.
        const int photos = int(std::count(uses.cbegin(), uses.cend(), 1));
        // 46 photos once the first period is over, 23 while it is under way.
        QCOMPARE(photos, over ? 46 : 23);
        const QString text = pdfText(r.pdfPath);
        QVERIFY(text.contains(u"遲到"_s));
        // The kept file is named after the data tag with spaces turned to dashes, e.g.
        // demo-period-under-way.pdf.
        KeepShotFile(r.pdfPath, u"demo-%1.pdf"_s.arg(QString::fromUtf8(QTest::currentDataTag())).replace(u' ', u'-'));
    }
};

TOLVIN_TEST(TestReportCommands)
#include "tst_reportcommands.moc"
