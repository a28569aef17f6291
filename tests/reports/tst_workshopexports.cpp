/*
 * Tests the workshop exports: a sign CSV of every recorded sign for a workshop number, and a
 * course CSV of its class periods. It also checks the captions, folders and error reports those
 * exports rely on. Fixture builds a test environment with one three-day workshop. commands()
 * creates ReportCommands on it and activates that workshop, which must happen before any export.
 * Each export returns an ExportResult, whose file is read back with csvLines and compared field by
 * field, and failures are expected to appear through the environment's prompter.
 */
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/TDM.h"
#include "reports/ReportCommands.h"
#include "reports/WorkshopExports.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Workshop number shared by the fixture and the sign keys. Keys that start with a different number
// must stay out of the exports.
const QString Number = u"11300000001"_s;

// Reads an exported file back as lines. A leading UTF-8 byte order mark is dropped, and a file
// that cannot be opened gives an empty list, which the later size checks then catch.
QStringList csvLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Only CRLF ends a line, so a bare line break inside a quoted field stays in its line. Empty
    // lines are skipped.
    return QString::fromUtf8(bytes).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

// The course CSV tests expect the workshop's dates, class times, code B002 and name back when it
// has no class periods.
struct Fixture {
    TestEnv env;
    // env is declared first, so it is built before this reference is bound to its data module.
    TDM& dm = *env.dm;
    QString key;

    Fixture()
    {
        WorkshopData w;
        w.courseId = Number;
        w.echelon = u"01"_s;
        w.dateStart = u"2024/05/01"_s;
        w.dateEnd = u"2024/05/03"_s;
        w.timeStart = u"09:00"_s;
        w.timeEnd = u"16:00"_s;
        w.cno4 = u"B002"_s;
        w.name = u"三日講習"_s;
        key = AddWorkshop(dm, w);
    }

    // ReportCommands works on the activated workshop, so each call gives a fresh instance with the
    // fixture's key activated.
    ReportCommands commands()
    {
        ReportCommands c(dm, *env.settings, env.prompter, env.paths->programFolder());
        c.activate(key);
        return c;
    }
};

} // namespace

class TestWorkshopExports : public QObject
{
    Q_OBJECT
private slots:
    // Kinds 0 to 5, 9, A and D have captions, while 6 and an empty kind give an empty caption. Of
    // the ways, only KB and SC have captions.
    void kindAndWayCaptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << u"0"_s << u"簽到"_s;
        QTest::newRow("1") << u"1"_s << u"簽退"_s;
        QTest::newRow("2") << u"2"_s << u"午到"_s;
        QTest::newRow("3") << u"3"_s << u"午退"_s;
        QTest::newRow("4") << u"4"_s << u"晚到"_s;
        QTest::newRow("5") << u"5"_s << u"晚退"_s;
        QTest::newRow("9") << u"9"_s << u"點名"_s;
        QTest::newRow("A") << u"A"_s << u"上班"_s;
        QTest::newRow("D") << u"D"_s << u"下班"_s;
        QTest::newRow("6") << u"6"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void kindAndWayCaptions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QCOMPARE(WorkshopExports::KindCaption(kind), caption);
        QCOMPARE(WorkshopExports::WayCaption(u"KB"_s), u"鍵盤"_s);
        QCOMPARE(WorkshopExports::WayCaption(u"SC"_s), u"螢幕"_s);
        QCOMPARE(WorkshopExports::WayCaption(u"SR"_s), QString());
        QCOMPARE(WorkshopExports::WayCaption(u"IT"_s), QString());
    }

    // Every sign whose INDEX_KEY begins with the workshop number, any echelon or course, in
    // recording order, with the calculated columns.
    void signCsv()
    {
        // Three keys start with this workshop's number, with different suffixes. The fourth key
        // belongs to another number and must be left out.
        Fixture f;
        AddSign(f.dm, Number + u"A00109:00"_s, u"A100000001"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s);
        AddSign(f.dm, Number + u"02"_s, u"A100000002"_s, u"1130502"_s, u"080000"_s, u"A"_s, u"SR"_s);
        AddSign(f.dm, Number + u"A00213:00"_s, u"A100000001"_s, u"1130501"_s, u"130100"_s, u"2"_s, u"SC"_s);
        AddSign(f.dm, u"11300000002A00109:00"_s, u"A100000009"_s, u"1130501"_s, u"090000"_s, u"0"_s);
        ReportCommands c = f.commands();
        const ExportResult r = c.signCsv();
        QVERIFY2(r.ok, qPrintable(r.error));
        // Three rows, because the sign under the other workshop number is excluded.
        QCOMPARE(r.rows, 3);
        QCOMPARE(r.fileName, QDir::toNativeSeparators(QDir(c.exportFolder()).filePath(Number + u".csv"_s)));
        QVERIFY(c.exportFolder().endsWith(Number));
        const QStringList lines = csvLines(r.fileName);
        QCOMPARE(lines.size(), 4);
        // Header of 16 columns. Every data row must split into the same 16 fields.
        QCOMPARE(lines.at(0), u"DOOR,IDNO,IODATE,IOTYPE,IotypeCal,IODateCal,INDEX_KEY,IOTIME,IOWAYCal,IOWay,RID,NET,"
                               "Web,SEATS,RID2,NTP"_s);
        const QStringList first = lines.at(1).split(u',');
        QCOMPARE(first.size(), 16);
        QCOMPARE(first.at(1), u"A100000001"_s);
        QCOMPARE(first.at(3), u"0"_s);
        QCOMPARE(first.at(4), u"簽到"_s);
        // IODateCal is empty for this row.
        QCOMPARE(first.at(5), QString());
        QCOMPARE(first.at(6), Number + u"A00109:00"_s);
        QCOMPARE(first.at(8), u"鍵盤"_s);
        const QStringList duty = lines.at(2).split(u',');
        QCOMPARE(duty.at(4), u"上班"_s);
        QCOMPARE(duty.at(8), QString()); // way "SR"
        // The raw way code stays in IOWay even when it has no caption.
        QCOMPARE(duty.at(9), u"SR"_s);
        const QStringList noon = lines.at(3).split(u',');
        QCOMPARE(noon.at(4), u"午到"_s);
        QCOMPARE(noon.at(8), u"螢幕"_s);
        // RID grows as signs are recorded, so the rows follow the order of the AddSign calls.
        QVERIFY(first.at(10).toInt() < duty.at(10).toInt());
        QVERIFY(duty.at(10).toInt() < noon.at(10).toInt());
        // A successful export shows no prompt.
        QCOMPARE(f.env.prompter.texts(), QStringList());
    }

    void courseCsvWithClassPeriods()
    {
        Fixture f;
        CourseData c;
        c.date = u"2024/05/03"_s;
        c.start = u"09:00"_s;
        c.cno4 = u"C003"_s;
        c.subject = u"第三天"_s;
        AddCourse(f.dm, f.key, c);
        c.date = u"2024/05/01"_s;
        c.start = u"13:00"_s;
        c.end = u"16:00"_s;
        c.cno4 = u"A002"_s;
        c.subject = u"下午課"_s;
        c.r1 = u"13:30"_s;
        // c is reused, so fields carry over between classes. The date carries over to the next
        // class, and r1 must be cleared before the morning class is added.
        AddCourse(f.dm, f.key, c);
        c.start = u"09:00"_s;
        c.end = u"12:00"_s;
        c.cno4 = u"A001"_s;
        c.subject = u"上午課"_s;
        c.r1.clear();
        c.noonRS = u"12:00"_s;
        AddCourse(f.dm, f.key, c);
        const ExportResult r = f.commands().courseCsv();
        QVERIFY2(r.ok && r.written, qPrintable(r.error));
        QVERIFY(r.fileName.endsWith(Number + u"_Course.csv"_s));
        const QStringList lines = csvLines(r.fileName);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), u"選必修,課程代碼,上課日期,上課時間,下課時間,核定時數,午休起時,午休迄時,晚休起時,"
                               "晚休迄時,課程名稱,點名1,點名2,點名3,課程備註"_s);
        // Rows are sorted by date and start time, not by insertion order: the first day's morning
        // class comes first though it was added last. Columns 7 to 10 hold the noon and evening
        // break start and end.
        QVERIFY(lines.at(1).startsWith(u"必修,A001,2024/05/01,09:00,12:00,3,12:00,,,,上午課,,,,"_s));
        QVERIFY(lines.at(2).startsWith(u"必修,A002,2024/05/01,13:00,16:00,3,,,,,下午課,13:30,,,"_s));
        QVERIFY(lines.at(3).contains(u"C003,2024/05/03"_s));
    }

    // Without class periods the workshop row stands for its course, its breaks taken from the
    // class time setting.
    void courseCsvWithoutClassPeriods_data()
    {
        QTest::addColumn<QString>("classSlots");
        QTest::addColumn<QString>("breaks");
        // Breaks used when the class slot setting is unset.
        QTest::newRow("default") << QString() << u"12:00,13:30,17:30,18:30"_s;
        // The setting is read as six four-digit times in a row, and the second to the fifth become
        // the two breaks.
        QTest::newRow("set") << u"090012151315170018002130"_s << u"12:15,13:15,17:00,18:00"_s;
    }
    void courseCsvWithoutClassPeriods()
    {
        QFETCH(QString, classSlots);
        QFETCH(QString, breaks);
        Fixture f;
        if (!classSlots.isEmpty())
            f.env.settings->write(Keys::KioskClassSlotTimes, classSlots);
        const ExportResult r = f.commands().courseCsv();
        QVERIFY2(r.ok && r.written, qPrintable(r.error));
        const QStringList lines = csvLines(r.fileName);
        QCOMPARE(lines.size(), 2);
        const QStringList cells = lines.at(1).split(u',');
        QCOMPARE(cells.size(), 15);
        QCOMPARE(cells.mid(1, 5), (QStringList{u"B002"_s, u"2024/05/01"_s, u"09:00"_s, u"16:00"_s, u"3"_s}));
        QCOMPARE(cells.mid(6, 4).join(u','), breaks);
        QCOMPARE(cells.at(10), u"三日講習"_s);
        // For this workshop row the three roll-call columns carry the echelon, 01.
        QCOMPARE(cells.mid(11, 3), (QStringList{u"01"_s, u"01"_s, u"01"_s}));
    }

    // A comma, a quote or a line break in a field keeps the columns in place: such a field is
    // quoted (its quotes doubled); plain fields are written as they are.
    void fieldsThatWouldShiftColumnsAreQuoted_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("written");
        QTest::newRow("comma") << u"Smith, John"_s << u"\"Smith, John\""_s;
        QTest::newRow("quote") << u"講\"法規\"概論"_s << u"\"講\"\"法規\"\"概論\""_s;
        QTest::newRow("line break") << u"上午\n下午"_s << u"\"上午\n下午\""_s;
        // An apostrophe or a space does not cause quoting.
        QTest::newRow("plain") << u"O'Brien 法規"_s << u"O'Brien 法規"_s;
    }
    void fieldsThatWouldShiftColumnsAreQuoted()
    {
        QFETCH(QString, subject);
        QFETCH(QString, written);
        Fixture f;
        CourseData c;
        c.subject = subject;
        AddCourse(f.dm, f.key, c);
        const ExportResult r = f.commands().courseCsv();
        QVERIFY2(r.ok && r.written, qPrintable(r.error));
        const QStringList lines = csvLines(r.fileName);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), u"必修,A001,2024/05/01,09:00,12:00,3,,,,,"_s + written + u",,,,"_s);
    }

    // A key with no workshop and no course gives no rows: the export still reports ok but writes
    // no file.
    void courseCsvWithoutAnyRowWritesNothing()
    {
        Fixture f;
        ReportCommands c(f.dm, *f.env.settings, f.env.prompter, f.env.paths->programFolder());
        c.activate(u"9990000000100"_s);
        const ExportResult r = c.courseCsv();
        QVERIFY(r.ok);
        QVERIFY(!r.written);
    }

    void anUnwritableFileIsReported()
    {
        Fixture f;
        ReportCommands c = f.commands();
        // A folder in the way of the file.
        QVERIFY(QDir().mkpath(QDir(c.exportFolder()).filePath(Number + u".csv"_s)));
        const ExportResult r = c.signCsv();
        // The failure is reported once through the prompter, and its text starts with the sign CSV
        // button's caption.
        QVERIFY(!r.ok);
        QCOMPARE(f.env.prompter.texts().size(), 1);
        QVERIFY(f.env.prompter.lastText().startsWith(u"講習期間所有刷卡記錄 無法完成"_s));
    }

    // Whatever the photo sub-folder rule, outputs go under <photo root>/<number>.
    void foldersWhateverTheRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("by month") << u"年月"_s;
        QTest::newRow("by number") << u"課程編號"_s;
        // An unknown rule gives the same folders.
        QTest::newRow("other") << u"xx"_s;
    }
    void foldersWhateverTheRule()
    {
        QFETCH(QString, rule);
        Fixture f;
        f.env.settings->write(Keys::PhotoFolderRule, rule);
        ReportCommands c = f.commands();
        const QString root = f.env.settings->read(Keys::ImageFileLocationPath);
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(c.exportFolder())),
                 QDir::cleanPath(QDir::fromNativeSeparators(root) + u'/' + Number));
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(c.pdfFolder())),
                 QDir::cleanPath(QDir::fromNativeSeparators(root) + u'/' + Number + u"/PDF"_s));
        // The PDF folder already exists after activation, before any sheet is written.
        QVERIFY(QDir(c.pdfFolder()).exists());
        QCOMPARE(c.subjectLabel(), u"科目：三日講習"_s);
        QCOMPARE(c.dateLabel(), u"日期：2024/05/01～2024/05/03"_s);
    }
};

TOLVIN_TEST(TestWorkshopExports)
#include "tst_workshopexports.moc"
