/*
 * Tests CourseRules, the checks and storage behind editing a workshop's class periods. Each test
 * builds its own Fixture: a workshop from 2024/05/01 to 2024/05/03 with one 09:00-12:00 period on
 * its first day, so no test sees another's rows. checkBeforePost is driven by a table of candidate
 * rows and the exact message expected, where an empty message means the row is accepted; the table
 * also pins which check speaks first. Other tests cover the before and after post hooks, the lock
 * once signs exist, store and load, the lecturer's roster row, delete confirmation, the DateBet
 * day string and the time field check.
 */
#include "base/TDM.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/CourseRules.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

// Sets only the two dates; every other field keeps WorkshopData's default.
WorkshopData workshop(const QString& dateStart, const QString& dateEnd)
{
    WorkshopData w;
    w.dateStart = dateStart;
    w.dateEnd = dateEnd;
    return w;
}


// Fills the code, subject and hours with values that pass every check, so each data row changes
// only the field it tests; "afternoon beside morning" shows this base row is accepted.
CourseRow row(const QString& date, const QString& start, const QString& end)
{
    CourseRow r;
    r.dateStart = date;
    r.timeStart = start;
    r.timeEnd = end;
    r.cno4 = u"A002"_s;
    r.subject = u"行政程序法"_s;
    r.hours = u"3"_s;
    return r;
}

// A workshop 2024/05/01-2024/05/03 with one period 09:00-12:00 on its first day.
struct Fixture {
    TestEnv env;
    QString key;
    // Initialised from env.ctx, which works because env is declared first and so is constructed
    // first.
    CourseRules rules{*env.ctx};
    Fixture()
    {
        key = AddWorkshop(*env.dm, workshop(u"2024/05/01"_s, u"2024/05/03"_s));
        AddCourse(*env.dm, key, Period(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s));
    }
    // Counts the Booking rows for this workshop's key only.
    int bookingRows() const
    {
        return env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ?"_s, {key}).toInt();
    }
};

} // namespace

class TestCourseRules : public QObject
{
    Q_OBJECT
private slots:
    void checkBeforePost_data()
    {
        QTest::addColumn<CourseRow>("candidate");
        QTest::addColumn<QString>("message");
        // Messages are compared exactly, trailing space included.
        const QString overlap = u"課程起訖時間請勿重疊 "_s;
        const QString day1 = u"2024/05/01"_s;

        QTest::newRow("afternoon beside morning") << row(day1, u"13:00"_s, u"16:00"_s) << QString();
        // Touching counts as overlap: a period starting at 12:00 clashes with one ending at 12:00,
        // and one ending at 09:00 clashes with one starting at 09:00.
        QTest::newRow("touching the end") << row(day1, u"12:00"_s, u"15:00"_s) << overlap;
        QTest::newRow("touching the start") << row(day1, u"07:00"_s, u"09:00"_s) << overlap;
        QTest::newRow("inside") << row(day1, u"10:00"_s, u"11:00"_s) << overlap;
        QTest::newRow("around") << row(day1, u"08:00"_s, u"13:00"_s) << overlap;
        // The same times on another day are accepted, so overlap is checked within a single day
        // only.
        QTest::newRow("same times another day") << row(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s) << QString();

        // Start and end must be exactly HH:MM: "9:00" is one character short and "16:00 " one too
        // long.
        QTest::newRow("start not HH:MM") << row(day1, u"9:00"_s, u"16:00"_s) << u"時間格式錯誤"_s;
        QTest::newRow("end too long") << row(day1, u"13:00"_s, u"16:00 "_s) << u"時間格式錯誤"_s;
        CourseRow badBreak = row(day1, u"13:00"_s, u"16:00"_s);
        badBreak.noonRS = u"12:3"_s;
        QTest::newRow("break not HH:MM") << badBreak << u"時間格式錯誤"_s;
        CourseRow badRollCall = row(day1, u"13:00"_s, u"16:00"_s);
        badRollCall.r3 = u"1900"_s;
        QTest::newRow("roll call not HH:MM") << badRollCall << u"時間格式錯誤"_s;
        CourseRow blankBreak = row(day1, u"13:00"_s, u"16:00"_s);
        // A break made only of spaces counts as blank and is accepted.
        blankBreak.nightRE = u"   "_s;
        QTest::newRow("blank break") << blankBreak << QString();

        QTest::newRow("date not padded") << row(u"2024/5/1"_s, u"13:00"_s, u"16:00"_s) << u"請輸入正確日期"_s;
        QTest::newRow("no such day") << row(u"2024/02/30"_s, u"13:00"_s, u"16:00"_s) << u"請輸入正確日期"_s;
        QTest::newRow("empty date") << row(QString(), u"13:00"_s, u"16:00"_s) << u"請輸入正確日期"_s;

        CourseRow noCode = row(day1, u"13:00"_s, u"16:00"_s);
        // A code of only a space counts as no code.
        noCode.cno4 = u" "_s;
        QTest::newRow("no code") << noCode << u"請輸入編號"_s;

        CourseRow paren = row(day1, u"13:00"_s, u"16:00"_s);
        paren.subject = u"法規(一)"_s;
        QTest::newRow("parenthesis in subject") << paren << u"系統限制課程名稱不得使用 ( 括號  "_s;
        CourseRow quote = row(day1, u"13:00"_s, u"16:00"_s);
        quote.subject = u"O'Neil 的講座"_s;
        // A quote in the subject is accepted; only a parenthesis is refused.
        QTest::newRow("quote in subject") << quote << QString();

        // These rows use 2024/05/02 to stay clear of the fixture's period. Here 09:00 to a noonRS
        // of 12:30 is 3.5 h before the break, which is refused.
        CourseRow halfMorning = row(u"2024/05/02"_s, u"09:00"_s, u"16:00"_s);
        halfMorning.noonRS = u"12:30"_s;
        halfMorning.noonRE = u"13:30"_s;
        QTest::newRow("morning 3 h 30") << halfMorning << u"每個時段請整點!!"_s;
        CourseRow wholeMorning = halfMorning;
        wholeMorning.noonRS = u"12:00"_s;
        wholeMorning.noonRE = u"13:00"_s;
        QTest::newRow("morning 3 h") << wholeMorning << QString();
        // Only the morning part counts: a half-hour noon break leaves an afternoon of 3 h 30.
        CourseRow shortNoon = wholeMorning;
        shortNoon.noonRE = u"12:30"_s;
        // 09:00 to 12:00 is a whole 3 h; the 12:30 to 16:00 afternoon of 3.5 h is not checked, so
        // the row passes.
        QTest::newRow("half-hour noon break after 3 h") << shortNoon << QString();
        CourseRow lateShortNoon = wholeMorning;
        lateShortNoon.noonRS = u"12:30"_s;
        // Moving noonRS to 12:30 makes the morning 3.5 h again, which is refused.
        QTest::newRow("half-hour noon break after 3 h 30") << lateShortNoon << u"每個時段請整點!!"_s;
        CourseRow halfEvening = row(u"2024/05/02"_s, u"13:00"_s, u"21:00"_s);
        halfEvening.nightRS = u"17:00"_s;
        halfEvening.nightRE = u"18:30"_s;
        // 13:00 to 17:00 is a whole 4 h, but 18:30 to 21:00 is 2.5 h, which is refused. Ending the
        // break at 18:00 gives 3 h and passes.
        QTest::newRow("evening 2 h 30") << halfEvening << u"每個時段請整點!!"_s;
        CourseRow wholeEvening = halfEvening;
        wholeEvening.nightRE = u"18:00"_s;
        QTest::newRow("evening 3 h") << wholeEvening << QString();

        // The checks run in order: the first failing one speaks.
        CourseRow dateAndParen = row(u"2024/5/1"_s, u"09:00"_s, u"12:00"_s);
        dateAndParen.subject = u"法規(一)"_s;
        // A bad date and a parenthesis together give the date message.
        QTest::newRow("date before parenthesis") << dateAndParen << u"請輸入正確日期"_s;
        // 11:00-16:00 overlaps the fixture's period and its morning of 11:00 to 12:30 is 1.5 h;
        // the overlap message wins.
        CourseRow overlapAndHours = row(day1, u"11:00"_s, u"16:00"_s);
        overlapAndHours.noonRS = u"12:30"_s;
        QTest::newRow("overlap before whole hours") << overlapAndHours << overlap;
        // A bad time and an empty code together give the time format message.
        CourseRow formatAndCode = row(day1, u"1300"_s, u"16:00"_s);
        formatAndCode.cno4.clear();
        QTest::newRow("time format first") << formatAndCode << u"時間格式錯誤"_s;
    }
    void checkBeforePost()
    {
        QFETCH(CourseRow, candidate);
        QFETCH(QString, message);
        Fixture f;
        // The empty RememberedCourse treats the candidate as a new period.
        QCOMPARE(f.rules.checkBeforePost(candidate, f.key, {}), message);
    }

    void beforePostShowsTheMessageAndSetsTheKey()
    {
        Fixture f;
        CourseRow r = row(u"2024/05/01"_s, u"12:00"_s, u"15:00"_s);
        // On refusal, the hook shows the message through the prompter and leaves indexKey empty.
        QVERIFY(!f.rules.ADO_CourseBeforePost(r, f.key, {}));
        QCOMPARE(f.env.prompter.texts(), QStringList{u"課程起訖時間請勿重疊 "_s});
        QVERIFY(r.indexKey.isEmpty());

        f.env.prompter.clear();
        r.timeStart = u"13:00"_s;
        r.timeEnd = u"16:00"_s;
        // On acceptance, no prompt is shown and indexKey is set to the workshop key.
        QVERIFY(f.rules.ADO_CourseBeforePost(r, f.key, {}));
        QVERIFY(f.env.prompter.texts().isEmpty());
        QCOMPARE(r.indexKey, f.key);
    }

    // Editing a period never conflicts with itself, but does with its neighbour.
    void editingOwnTimes()
    {
        Fixture f;
        AddCourse(*f.env.dm, f.key, Period(u"2024/05/01"_s, u"13:00"_s, u"16:00"_s));
        const QList<CourseRow> rows = f.rules.load(f.key);
        QCOMPARE(rows.size(), 2);
        CourseRow morning = rows.first();
        // was holds the loaded row's date, start and code, which lets the check recognise the
        // row's own stored period when it looks for overlaps.
        const RememberedCourse was{morning.dateStart, morning.timeStart, morning.cno4};
        // An end of 11:00 lies inside its own old times and passes; an end of 13:00 touches the
        // 13:00 neighbour and is refused.
        morning.timeEnd = u"11:00"_s;
        QCOMPARE(f.rules.checkBeforePost(morning, f.key, was), QString());
        morning.timeEnd = u"13:00"_s;
        QCOMPARE(f.rules.checkBeforePost(morning, f.key, was), u"課程起訖時間請勿重疊 "_s);
    }

    // Once a sign exists, changing the date, start time or code is refused, while the subject and
    // end time stay editable.
    void changesOnceSignsExist_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("subject") << u"subject"_s << u"新科目"_s << false;
        QTest::newRow("end time") << u"end"_s << u"11:00"_s << false;
        QTest::newRow("date") << u"date"_s << u"2024/05/02"_s << true;
        QTest::newRow("start time") << u"start"_s << u"08:00"_s << true;
        QTest::newRow("code") << u"code"_s << u"A003"_s << true;
    }
    void changesOnceSignsExist()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        Fixture f;
        // The sign's course key and day match the fixture's period; signsOfAnotherDayDoNotLock
        // changes only the day and gets no lock.
        AddSign(*f.env.dm, u"11300000001A00109:00"_s, u"E001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        CourseRow r = f.rules.load(f.key).first();
        const RememberedCourse was{r.dateStart, r.timeStart, r.cno4};
        if (field == u"subject")
            r.subject = value;
        else if (field == u"end")
            r.timeEnd = value;
        else if (field == u"date")
            r.dateStart = value;
        else if (field == u"start")
            r.timeStart = value;
        else
            r.cno4 = value;
        QCOMPARE(f.rules.checkBeforePost(r, f.key, was),
                 refused ? u"已經開始刷卡,不允許變更日期、起始時間 或 編號 "_s : QString());
    }

    // Signs of another day of the same period do not lock this one.
    void signsOfAnotherDayDoNotLock()
    {
        Fixture f;
        AddSign(*f.env.dm, u"11300000001A00109:00"_s, u"E001"_s, u"1130502"_s, u"085500"_s, u"0"_s);
        CourseRow r = f.rules.load(f.key).first();
        const RememberedCourse was{r.dateStart, r.timeStart, r.cno4};
        r.timeStart = u"08:00"_s;
        QCOMPARE(f.rules.checkBeforePost(r, f.key, was), QString());
    }

    // Quotes and SQL-like text in several fields must round-trip unchanged through store and
    // loadOne.
    void storeBindsEveryValue()
    {
        Fixture f;
        CourseRow r = row(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s);
        r.subject = u"O'Neil's 講座"_s;
        r.teacher = u"林'老師"_s;
        r.courseContent = u"'; drop table Course; --"_s;
        r.noonRS = u"12:00"_s;
        r.r1 = u"09:10"_s;
        r.indexKey = f.key;
        QVERIFY(f.rules.store(r));
        // The first store gives the row a positive rid. The second store, with the same rid,
        // updates that row, so the list holds the fixture's period plus this one: two rows, not
        // three.
        QVERIFY(r.rid > 0);
        QCOMPARE(f.rules.loadOne(r.rid), r);

        r.subject = u"改名'了"_s;
        // A cleared hours field round-trips as well.
        r.hours.clear();
        QVERIFY(f.rules.store(r));
        QCOMPARE(f.rules.loadOne(r.rid), r);
        QCOMPARE(f.rules.load(f.key).size(), 2);
    }

    // Only this workshop's periods are listed, even when another key begins with this one.
    void loadListsOnlyTheWorkshop()
    {
        Fixture f;
        // The key with "9" appended begins with the fixture's key and must not be listed.
        AddCourse(*f.env.dm, f.key + u"9"_s, Period(u"2024/05/01"_s, u"13:00"_s, u"16:00"_s));
        AddCourse(*f.env.dm, f.key, Period(u"2024/05/01"_s, u"07:00"_s, u"08:00"_s, u"A005"_s));
        const QList<CourseRow> rows = f.rules.load(f.key);
        QCOMPARE(rows.size(), 2);
        // By default the 07:00 period comes first; passing an order text such as "CNo4 DESC"
        // changes the order. An empty key lists nothing.
        QCOMPARE(rows.at(0).timeStart, u"07:00"_s);
        QCOMPARE(f.rules.load(f.key, u"CNo4 DESC"_s).first().cno4, u"A005"_s);
        QVERIFY(f.rules.load(QString()).isEmpty());
    }

    void lecturerJoinsRosterOnce_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("added");
        QTest::newRow("ten characters") << u"A123456789"_s << u"林老師"_s << 1;
        // The id and name are trimmed, and only an id of exactly ten characters with a non-blank
        // name is added. The hook runs twice, yet it adds at most one row.
        QTest::newRow("trimmed ten") << u" A123456789 "_s << u" 林老師 "_s << 1;
        QTest::newRow("nine characters") << u"A12345678"_s << u"林老師"_s << 0;
        QTest::newRow("no name") << u"A123456789"_s << u"  "_s << 0;
    }
    void lecturerJoinsRosterOnce()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, added);
        Fixture f;
        CourseRow r = f.rules.load(f.key).first();
        r.teacherId = id;
        r.teacher = name;
        f.rules.ADO_CourseAfterPost(r, f.key);
        f.rules.ADO_CourseAfterPost(r, f.key);
        QCOMPARE(f.bookingRows(), added);
        if (added) {
            // The roster row stores the name, the id, and fixed job and course types.
            QCOMPARE(f.env.dm
                         ->QueryScalar(
                             u"select NAME || '/' || ID || '/' || JOBTYPE || '/' || CR_TYPE from Booking"_s)
                         .toString(),
                     u"林老師/A123456789/講師/課程"_s);
            QCOMPARE(f.rules.lecturerIdFor(f.key, u"林老師"_s), u"A123456789"_s);
        }
        // An unknown name gives an empty id.
        QCOMPARE(f.rules.lecturerIdFor(f.key, u"無此人"_s), QString());
    }

    // Writes after a course is stored report their failure: the lecturer's roster row and the
    // workshop's day string.
    void followUpWritesReported()
    {
        Fixture f;
        CourseRow r = f.rules.load(f.key).first();
        r.teacherId = u"A123456789"_s;
        r.teacher = u"林老師"_s;
        // Triggers make the Booking insert and the Courses update fail.
        QVERIFY(RefusingTrigger(u"refuseBooking"_s, u"Booking"_s).install(f.env.dm->Con1(), u"no"_s));
        QVERIFY(RefusingTrigger(u"refuseCourses"_s, u"Courses"_s, u"update"_s).install(f.env.dm->Con1(), u"no"_s));
        f.rules.ADO_CourseAfterPost(r, f.key);
        // With the Courses update refused, rewriteDateBet yields no day string.
        QCOMPARE(f.rules.rewriteDateBet(f.key), QString());
        // Each failure is reported as its SQL text followed by the failure words, in the order the
        // writes ran.
        QCOMPARE(f.env.prompter.texts(),
                 (QStringList{u"insert into Booking (ID, NAME, INDEX_KEY, CR_TYPE, JOBTYPE) values (?, ?, ?, '課程', '講師')"
                              "執行失敗"_s,
                              u"update Courses set DateBet = ? where trim(CourseId) || Echelon = ?執行失敗"_s}));
    }

    void deleteAsksByName()
    {
        Fixture f;
        const CourseRow r = f.rules.load(f.key).first();
        // With no answer set, confirmDelete takes the default, the second caption, and returns
        // false. The prompt names the period's subject.
        QVERIFY(!f.rules.confirmDelete(r)); // "取消" is the default
        QCOMPARE(f.env.prompter.lastText(), u"刪除這筆 課程名稱: 法規概論 的資料? ??"_s);
        QCOMPARE(f.env.prompter.shown().last().captions, (QStringList{u"刪除"_s, u"取消"_s}));
        // Answer 0 picks the first caption, so the delete is confirmed; remove by rid then empties
        // the list.
        f.env.prompter.setNextAnswer(0);
        QVERIFY(f.rules.confirmDelete(r));
        QVERIFY(f.rules.remove(r.rid));
        QVERIFY(f.rules.load(f.key).isEmpty());
    }

    void buildDateBet_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("bet");
        // Each row pins the exact string. For example, 2024/05/01 to 2024/05/03 with courses on
        // the 3rd and twice on the 1st gives "101", so order and repeats do not matter; days
        // outside the range are ignored.
        QTest::newRow("first and third")
            << u"2024/05/01"_s << u"2024/05/03"_s
            << QStringList{u"2024/05/03"_s, u"2024/05/01"_s, u"2024/05/01"_s} << u"101"_s;
        QTest::newRow("first only") << u"2024/05/01"_s << u"2024/05/03"_s << QStringList{u"2024/05/01"_s}
                                    << u"10"_s;
        QTest::newRow("no courses") << u"2024/05/01"_s << u"2024/05/03"_s << QStringList{} << u"00"_s;
        QTest::newRow("outside days ignored")
            << u"2024/05/01"_s << u"2024/05/03"_s
            << QStringList{u"2024/04/30"_s, u"2024/05/02"_s, u"2024/05/09"_s} << u"01"_s;
        QTest::newRow("one day") << u"2024/05/01"_s << u"2024/05/01"_s << QStringList{u"2024/05/01"_s}
                                 << u"1"_s;
    }
    void buildDateBet()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, days);
        QFETCH(QString, bet);
        QList<QDate> dates;
        // Days are parsed with the same yyyy/MM/dd form the rows use.
        for (const QString& d : days)
            dates.append(QDate::fromString(d, u"yyyy/MM/dd"_s));
        QCOMPARE(CourseRules::BuildDateBet(QDate::fromString(first, u"yyyy/MM/dd"_s),
                                           QDate::fromString(last, u"yyyy/MM/dd"_s), dates),
                 bet);
    }

    void rewriteDateBetStoresIt()
    {
        Fixture f;
        // The fixture's single period on the first day gives "10".
        QCOMPARE(f.rules.rewriteDateBet(f.key), u"10"_s);
        AddCourse(*f.env.dm, f.key, Period(u"2024/05/03"_s, u"09:00"_s, u"12:00"_s));
        AddCourse(*f.env.dm, f.key, Period(u"2024/05/03"_s, u"13:00"_s, u"16:00"_s));
        // Two periods on 2024/05/03 mark that day once, giving "101", and the string is also
        // written to the workshop's DateBet in Courses.
        QCOMPARE(f.rules.rewriteDateBet(f.key), u"101"_s);
        QCOMPARE(
            f.env.dm->QueryScalar(u"select DateBet from Courses where CourseId = '11300000001'"_s).toString(),
            u"101"_s);
        // An unknown key gives a null string rather than an empty one.
        QVERIFY(f.rules.rewriteDateBet(u"nope00"_s).isNull());
    }

    void subjectCodesAndLists()
    {
        Fixture f;
        const QList<SubjectCode> codes = f.rules.subjectCodes();
        QVERIFY(!codes.isEmpty());
        // The first subject code is A001 with its description.
        QCOMPARE(codes.first().code, u"A001"_s);
        QCOMPARE(codes.first().description, u"公務倫理與廉政"_s);
        AddCourse(*f.env.dm, u"9999900"_s, Period(u"2024/06/01"_s, u"13:30"_s, u"16:30"_s));
        // Distinct TimeStart values are collected across all workshops, so the other workshop's
        // 13:30 appears beside the fixture's 09:00.
        QCOMPARE(f.rules.distinctValues(u"TimeStart"_s), (QStringList{u"09:00"_s, u"13:30"_s}));
        // A column text that is not a plain column name yields an empty list.
        QVERIFY(f.rules.distinctValues(u"1; drop table Course"_s).isEmpty());
    }

    void timeFieldText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Blank text and HH:MM with surrounding spaces are valid; "1230" and "12:30:00" are not.
        QTest::newRow("blank") << u"  "_s << true;
        QTest::newRow("HH:MM") << u"12:30"_s << true;
        QTest::newRow("padded") << u" 12:30 "_s << true;
        QTest::newRow("short") << u"1230"_s << false;
        QTest::newRow("long") << u"12:30:00"_s << false;
    }
    void timeFieldText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CourseRules::isTimeFieldTextValid(text), valid);
    }
};

TOLVIN_TEST(TestCourseRules)
#include "tst_courserules.moc"
