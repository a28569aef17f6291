/*
 * Tests the workshop rules and the WorkshopDesk store that saves, loads, searches, removes, locks
 * and starts workshops against a test database. Each slot builds a fresh TestEnv, seeds rows with
 * the builder helpers (AddWorkshop, AddCourse, AddSign), then calls WorkshopDesk or the static
 * WorkshopRules functions. Results are checked through returned values and through direct SQL on
 * the Courses, Course, Booking and PSPN tables. Messages meant for the user are captured by
 * env.prompter, so a test can compare the exact list of texts; an empty list means nothing was
 * shown. Data-driven slots pair a _data table with a body that QFETCHes each column by name.
 */
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/CourseRules.h"
#include "workshop/WorkshopRules.h"
#include "workshop/WorkshopDesk.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a complete one-day morning workshop with echelon "00" that saves when its number is
// valid. The number can be overridden so that tests can feed refused or blank numbers through the
// same record.
WorkshopRecord sample(const QString& courseId = u"11300000001"_s)
{
    WorkshopRecord r;
    r.courseId = courseId;
    r.echelon = u"00"_s;
    r.course = u"法規研習"_s;
    r.dateStart = u"2024/05/01"_s;
    r.dateEnd = u"2024/05/01"_s;
    r.timeStart = u"09:00"_s;
    r.timeEnd = u"12:00"_s;
    r.signType = u"110000"_s;
    r.place = u"會議室"_s;
    r.charge = u"人事室"_s;
    r.signer = u"外部"_s;
    r.totHours = u"3"_s;
    return r;
}

// Minimal WorkshopData for AddWorkshop. An empty dateEnd is passed on as it is, which makes the
// one-day and open-ended rows below.
WorkshopData ws(const QString& courseId, const QString& dateStart = u"2024/05/01"_s, const QString& dateEnd = {},
                const QString& name = u"測試講習"_s)
{
    WorkshopData data;
    data.courseId = courseId;
    data.dateStart = dateStart;
    data.dateEnd = dateEnd;
    data.name = name;
    return data;
}

// One-hour course: the end hour is the start hour plus one, padded to two digits, with the minutes
// kept. For example "09:00" gives 9 + 1 = 10, so the end is "10:00", and "08:00" gives "09:00".
CourseData cs(const QString& date, const QString& start = u"09:00"_s)
{
    CourseData data;
    data.date = date;
    data.start = start;
    data.end = PadNumber(start.left(2).toInt() + 1, 2) + start.mid(2);
    return data;
}

// Counts roster rows for one workshop key and person ID. Both values are bound parameters, so
// quotes in them cannot change the query.
int rosterCount(TestEnv& env, const QString& key, const QString& id)
{
    return env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ? and ID = ?"_s, {key, id}).toInt();
}

} // namespace

class TestWorkshopRules : public QObject
{
    Q_OBJECT
private slots:
    // The key is the trimmed number followed by the echelon padded to two digits: "1" becomes "01"
    // and a blank echelon becomes "00". " VID0001  " trims to "VID0001" and gains "12".
    void key_data()
    {
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<QString>("echelon");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << u"11300000001"_s << u"00"_s << u"1130000000100"_s;
        QTest::newRow("one digit") << u"11300000001"_s << u"1"_s << u"1130000000101"_s;
        QTest::newRow("trimmed number") << u" VID0001  "_s << u"12"_s << u"VID000112"_s;
        QTest::newRow("blank echelon") << u"A1"_s << u""_s << u"A100"_s;
    }
    void key()
    {
        QFETCH(QString, courseId);
        QFETCH(QString, echelon);
        QFETCH(QString, key);
        QCOMPARE(WorkshopRules::workshopKey(courseId, echelon), key);
        // And back: the key without its echelon digits is the number.
        QCOMPARE(WorkshopRules::courseIdOfKey(key), courseId.trimmed());
    }

    // courseIdOfKey trims the key and drops its last two characters. " 1130000000100 " trims to 13
    // characters and leaves 11. A key of two characters or fewer leaves nothing, so "00" and "0"
    // give an empty string.
    void courseIdOfShortKeys()
    {
        QCOMPARE(WorkshopRules::courseIdOfKey(u"A100"_s), u"A1"_s);
        QCOMPARE(WorkshopRules::courseIdOfKey(u" 1130000000100 "_s), u"11300000001"_s);
        QCOMPARE(WorkshopRules::courseIdOfKey(u"00"_s), QString());
        QCOMPARE(WorkshopRules::courseIdOfKey(u"0"_s), QString());
    }

    // New numbers: the greatest stored one with the prefix, plus one, padded to the length.
    void numbering_data()
    {
        // Only stored numbers with the configured prefix and length count. With "VID" and length
        // 10, "11300000099" and "VIE0000090" are ignored; the greatest match is VID0000041, and 41
        // + 1 = 42 is padded to fill 10 characters, giving "VID0000042". With no prefix, a
        // lettered number such as "VID0000041" is left out.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix, empty table") << u"VID"_s << 10 << QStringList{} << u"VID0000001"_s;
        QTest::newRow("prefix, after the greatest")
            << u"VID"_s << 10 << QStringList{u"VID0000007"_s, u"VID0000041"_s, u"11300000099"_s} << u"VID0000042"_s;
        QTest::newRow("prefix, other prefixes ignored")
            << u"VID"_s << 10 << QStringList{u"VIE0000090"_s, u"VID0000002"_s} << u"VID0000003"_s;
        QTest::newRow("plain, empty table") << u""_s << 11 << QStringList{} << u"00000000001"_s;
        QTest::newRow("plain, lettered numbers left out")
            << u""_s << 11 << QStringList{u"11300000005"_s, u"VID0000041"_s} << u"11300000006"_s;
    }
    void numbering()
    {
        QFETCH(QString, prefix);
        QFETCH(int, length);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        // A fresh environment per row, so the stored numbers of one row do not leak into the next.
        // The settings are written before the desk is built.
        TestEnv env;
        env.settings->write(Keys::CourseIdFormat, prefix);
        env.settings->writeInt(Keys::CourseIdLength, length);
        for (const QString& id : stored)
            AddWorkshop(*env.dm, ws(id));
        WorkshopDesk store(*env.ctx);
        QCOMPARE(store.nextCourseId(), expected);
        // newRecord takes its number from the same rule as nextCourseId and starts at echelon
        // "00".
        const WorkshopRecord r = store.newRecord();
        QCOMPARE(r.courseId, expected);
        QCOMPARE(r.echelon, u"00"_s);
    }

    void newRecordTakesRememberedDefaults()
    {
        // With empty settings, the record shows the built-in defaults checked below.
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = store.newRecord();
        QCOMPARE(r.totHours, u"3"_s);
        QCOMPARE(r.signType, u"1"_s);
        QCOMPARE(r.timeStart, u"09:00"_s);
        QCOMPARE(r.timeEnd, u"12:00"_s);
        QCOMPARE(r.place, u"會議室"_s);
        QCOMPARE(r.charge, u"人事室"_s);
        QCOMPARE(r.signer, u"外部"_s);
        QVERIFY(r.bookin);

        // A save makes its values the next defaults.
        r.course = u"新講習"_s;
        r.dateStart = u"2024/05/01"_s;
        r.totHours = u"6"_s;
        r.signType = u"111100"_s;
        r.timeStart = u"13:30"_s;
        r.timeEnd = u"16:30"_s;
        r.place = u"大禮堂"_s;
        r.charge = u"訓練科"_s;
        r.signer = u"內部"_s;
        r.bookin = false;
        QVERIFY(store.save(r));
        // Switching enrolment off is remembered as "0" under 課程基本資料 / 需要報名.
        QCOMPARE(env.settings->ReadSetting(u"課程基本資料"_s, u"需要報名"_s, {}, {}), u"0"_s);
        const WorkshopRecord next = store.newRecord();
        QCOMPARE(next.totHours, u"6"_s);
        QCOMPARE(next.signType, u"111100"_s);
        QCOMPARE(next.timeStart, u"13:30"_s);
        QCOMPARE(next.timeEnd, u"16:30"_s);
        QCOMPARE(next.place, u"大禮堂"_s);
        QCOMPARE(next.charge, u"訓練科"_s);
        QCOMPARE(next.signer, u"內部"_s);
        QVERIFY(!next.bookin);
        // Default settings use no prefix and length 11. The saved record took 00000000001, so the
        // next one is 00000000002.
        QCOMPARE(next.courseId, u"00000000002"_s);
        // Saving also makes the saved workshop the current one; its key uses echelon "00".
        QCOMPARE(env.state.currentWorkshopKey, WorkshopRules::workshopKey(r.courseId, u"00"_s));
    }

    // A typed number keeps the rule of the agency's numbers: it names folders and is a prefix.
    void typedNumberKeepsTheRule_data()
    {
        // A number is accepted only when it is 1 to 11 letters or digits. Path parts, "%", a
        // 12-character number and an inner blank are all refused.
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("saved");
        QTest::newRow("digits") << u"11300000001"_s << true;
        QTest::newRow("letters and digits") << u"A1"_s << true;
        QTest::newRow("parent folders") << u"../../.."_s << false;
        QTest::newRow("wildcard") << u"%"_s << false;
        QTest::newRow("too long") << u"113000000012"_s << false;
        QTest::newRow("blank inside") << u"113 01"_s << false;
    }
    void typedNumberKeepsTheRule()
    {
        QFETCH(QString, number);
        QFETCH(bool, saved);
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample(number);
        QCOMPARE(store.save(r), saved);
        // A refused number stores no row and shows exactly one message that quotes the typed
        // number.
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Courses"_s).toInt(), saved ? 1 : 0);
        if (!saved)
            QCOMPARE(env.prompter.texts(),
                     QStringList{u"講習編號 「"_s + number + u"」 不正確：講習編號須為 1 至 11 位英文字母或數字；請更正講習編號，或洽主辦機關確認"_s});
    }

    void duplicateNumberRefused()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord first = sample();
        QVERIFY(store.save(first));
        // The first save assigns a positive rid, which later saves use to recognise the same
        // record.
        QVERIFY(first.rid > 0);

        // Saving the same record again is no duplicate.
        first.course = u"改名"_s;
        // Saving with the record's own rid is an update, so its own key does not count as a
        // duplicate and no message is shown.
        QVERIFY(store.save(first));
        QVERIFY(env.prompter.shown().isEmpty());

        WorkshopRecord second = sample();
        second.echelon = u"0"_s; // "0" and "00" are the same echelon
        QVERIFY(!store.save(second));
        QCOMPARE(env.prompter.texts(), QStringList{u"課程編號重覆"_s});
        // A refused save leaves rid at 0 and adds no row.
        QCOMPARE(second.rid, 0);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Courses"_s).toInt(), 1);

        // Another echelon of the same number is a different workshop.
        second.echelon = u"1"_s;
        QVERIFY(store.save(second));
        // Save pads the echelon "1" to "01", both in the record passed in and in the stored row.
        QCOMPARE(second.echelon, u"01"_s);
        QCOMPARE(env.dm->QueryScalar(u"select Echelon from Courses where RID = ?"_s, {second.rid}).toString(),
                 u"01"_s);
    }

    // The period-day string is kept only when the workshop spans more than two days. An empty end
    // becomes the start date, and "1" or "11" is dropped for one- or two-day workshops, while
    // "101" over three days is stored.
    void saveNormalisesDates_data()
    {
        QTest::addColumn<QString>("dateStart");
        QTest::addColumn<QString>("dateEnd");
        QTest::addColumn<QString>("dateBet");
        QTest::addColumn<QString>("storedEnd");
        QTest::addColumn<QString>("storedBet");
        QTest::newRow("empty end") << u"2024/05/01"_s << u""_s << u"1"_s << u"2024/05/01"_s << u""_s;
        QTest::newRow("two days") << u"2024/05/01"_s << u"2024/05/02"_s << u"11"_s << u"2024/05/02"_s << u""_s;
        QTest::newRow("three days kept") << u"2024/05/01"_s << u"2024/05/03"_s << u"101"_s << u"2024/05/03"_s
                                         << u"101"_s;
    }
    void saveNormalisesDates()
    {
        QFETCH(QString, dateStart);
        QFETCH(QString, dateEnd);
        QFETCH(QString, dateBet);
        QFETCH(QString, storedEnd);
        QFETCH(QString, storedBet);
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample();
        r.dateStart = dateStart;
        r.dateEnd = dateEnd;
        r.dateBet = dateBet;
        QVERIFY(store.save(r));
        // Loads by the rid that save filled in.
        const auto stored = store.load(r.rid);
        QVERIFY(stored);
        QCOMPARE(stored->dateEnd, storedEnd);
        QCOMPARE(stored->dateBet, storedBet);
        // The whole record equals the loaded one, so save wrote the normalised end date and period
        // string back into r as well.
        QCOMPARE(*stored, r);
    }

    // Values with quotes are data, not SQL.
    void quotesAreSaved()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample();
        r.course = u"O'Neil's 講習"_s;
        r.place = u"3' 會議室"_s;
        r.teacher = u"D'Arcy"_s;
        // A valid lecturer ID makes the save add a roster row, which lets the quoted lecturer name
        // be checked in Booking too.
        r.teacherId = u"A123456789"_s;
        QVERIFY(store.save(r));
        const auto stored = store.load(r.rid);
        QVERIFY(stored);
        QCOMPARE(stored->course, u"O'Neil's 講習"_s);
        QCOMPARE(stored->place, u"3' 會議室"_s);
        QCOMPARE(env.dm->QueryScalar(u"select NAME from Booking where ID = ?"_s, {u"A123456789"_s}).toString(),
                 u"D'Arcy"_s);
    }

    // A lecturer joins the roster only with a non-blank name and a full ID: the ten-character ID
    // is added, while the nine-character ID and a blank name add nothing.
    void lecturerJoinsRosterOnce_data()
    {
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("teacherId");
        QTest::addColumn<int>("entries");
        QTest::newRow("valid") << u"林老師"_s << u"A123456789"_s << 1;
        QTest::newRow("nine characters") << u"林老師"_s << u"A12345678"_s << 0;
        QTest::newRow("no name") << u"  "_s << u"A123456789"_s << 0;
    }
    void lecturerJoinsRosterOnce()
    {
        QFETCH(QString, teacher);
        QFETCH(QString, teacherId);
        QFETCH(int, entries);
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample();
        r.teacher = teacher;
        r.teacherId = teacherId;
        // Saving twice checks that the second save does not add a second roster row.
        QVERIFY(store.save(r));
        QVERIFY(store.save(r));
        const QString key = WorkshopRules::workshopKey(r.courseId, r.echelon);
        // The stored ID is compared trimmed.
        QCOMPARE(rosterCount(env, key, teacherId.trimmed()), entries);
        if (entries) {
            // The lecturer's roster row carries job type 講師 and row type 課程.
            QCOMPARE(env.dm->QueryScalar(u"select JOBTYPE from Booking where ID = ?"_s, {teacherId}).toString(),
                     u"講師"_s);
            QCOMPARE(env.dm->QueryScalar(u"select CR_TYPE from Booking where ID = ?"_s, {teacherId}).toString(),
                     u"課程"_s);
        }
    }

    // The workshop is stored; a lecturer the roster refuses is reported, not hidden.
    void lecturerRefusedIsReported()
    {
        TestEnv env;
        // The trigger makes inserts into Booking fail with "no". The workshop save still succeeds,
        // and the failing roster insert is reported as its SQL text followed by 執行失敗.
        QVERIFY(RefusingTrigger(u"refuse"_s, u"Booking"_s).install(env.dm->Con1(), u"no"_s));
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample();
        r.teacher = u"林老師"_s;
        r.teacherId = u"A123456789"_s;
        QVERIFY(store.save(r));
        QCOMPARE(env.prompter.texts(),
                 QStringList{u"Insert into Booking ( ID, NAME ,Index_key,CR_TYPE,JOBTYPE ) Values ( ?, ?, ?, ?, ? )"
                             "執行失敗"_s});
    }

    void removeAsksByName()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        WorkshopRecord r = sample();
        QVERIFY(store.save(r));
        const QString key = WorkshopRules::workshopKey(r.courseId, r.echelon);
        // A course row under the same key checks that removing the workshop leaves its courses in
        // the Course table.
        AddCourse(*env.dm, key);

        // Answers are indexes into the captions: 0 is 刪除 and 1 is 取消.
        env.prompter.setNextAnswer(1); // 取消
        QVERIFY(!store.remove(r));
        QCOMPARE(env.prompter.lastText(), u"刪除這筆 科目名稱：法規研習 ??"_s);
        QCOMPARE(env.prompter.shown().last().captions, (QStringList{u"刪除"_s, u"取消"_s}));
        // After a cancel the workshop is still loadable.
        QVERIFY(store.load(r.rid));

        env.prompter.setNextAnswer(0); // 刪除
        QVERIFY(store.remove(r));
        QVERIFY(!store.load(r.rid));
        // Only the workshop row goes.
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {key}).toInt(), 1);
    }

    // Starting the kiosk is accepted only on a day the workshop runs. A one-day workshop needs
    // today to equal its date. A longer one reads its period string one character per day from the
    // start date: with "10101", 05/02 is position 1, which holds '0', so the user is told to pick
    // a period day. With "10", 05/03 is position 2, past the end of the string, and is refused the
    // same way. The first and last days must each have a course.
    void start_data()
    {
        QTest::addColumn<QString>("dateEnd");
        QTest::addColumn<QString>("dateBet");
        QTest::addColumn<QStringList>("courseDates");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("one day without courses") << u"2024/05/01"_s << u""_s << QStringList{} << u"2024/05/01"_s
                                                 << u""_s;
        QTest::newRow("one day, another day") << u"2024/05/01"_s << u""_s << QStringList{} << u"2024/05/02"_s
                                              << u"今天並不屬設定日期"_s;
        QTest::newRow("two days, second day") << u"2024/05/02"_s << u""_s
                                              << QStringList{u"2024/05/01"_s, u"2024/05/02"_s} << u"2024/05/02"_s
                                              << u""_s;
        const QStringList fiveDays = {u"2024/05/01"_s, u"2024/05/03"_s, u"2024/05/05"_s};
        QTest::newRow("five days, day 1") << u"2024/05/05"_s << u"10101"_s << fiveDays << u"2024/05/01"_s << u""_s;
        QTest::newRow("five days, day 3") << u"2024/05/05"_s << u"10101"_s << fiveDays << u"2024/05/03"_s << u""_s;
        QTest::newRow("five days, day 2") << u"2024/05/05"_s << u"10101"_s << fiveDays << u"2024/05/02"_s
                                          << u"請點選期間日期查看"_s;
        QTest::newRow("five days, after the end") << u"2024/05/05"_s << u"10101"_s << fiveDays << u"2024/05/06"_s
                                                  << u"今天並不屬設定日期"_s;
        QTest::newRow("short period string") << u"2024/05/05"_s << u"10"_s << fiveDays << u"2024/05/03"_s
                                             << u"請點選期間日期查看"_s;
        QTest::newRow("no course on the first day") << u"2024/05/05"_s << u"10101"_s
                                                    << QStringList{u"2024/05/03"_s, u"2024/05/05"_s}
                                                    << u"2024/05/03"_s << u"起始日期未設定課程"_s;
        QTest::newRow("no course on the last day") << u"2024/05/05"_s << u"10101"_s
                                                   << QStringList{u"2024/05/01"_s, u"2024/05/03"_s}
                                                   << u"2024/05/01"_s << u"結束日期未設定課程"_s;
    }
    void start()
    {
        QFETCH(QString, dateEnd);
        QFETCH(QString, dateBet);
        QFETCH(QStringList, courseDates);
        QFETCH(QString, today);
        QFETCH(QString, message);
        TestEnv env;
        // Today is pinned by the test clock at 08:30 of the row's date.
        env.clock.set(QDateTime(QDate::fromString(today, u"yyyy/MM/dd"_s), QTime(8, 30)));
        const QString key = AddWorkshop(*env.dm, ws(u"11300000001"_s, u"2024/05/01"_s, dateEnd));
        for (const QString& d : courseDates)
            AddCourse(*env.dm, key, cs(d));
        WorkshopDesk store(*env.ctx);
        // The record comes from search as the desk loads it. Its period string is then set in
        // memory only, since startKiosk reads it from the record.
        auto rec = store.search({});
        QCOMPARE(rec.size(), 1);
        rec[0].dateBet = dateBet;
        // The return value and the kiosk flag must agree. On success no message appears and the
        // workshop's key becomes current.
        QCOMPARE(store.startKiosk(rec[0]), message.isEmpty());
        QCOMPARE(env.state.kioskStart, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(env.prompter.shown().isEmpty());
            QCOMPARE(env.state.currentWorkshopKey, key);
        } else {
            QCOMPARE(env.prompter.texts(), QStringList{message});
        }
    }

    void startNeedsChosenWorkshop()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        // A number of only blanks counts as no workshop chosen.
        WorkshopRecord r = sample(u"  "_s);
        QVERIFY(!store.startKiosk(r));
        QCOMPARE(env.prompter.texts(), QStringList{u"尚未選定課程"_s});
        QVERIFY(!env.state.kioskStart);
    }

    // Courses are marked per day from the workshop start, 05/01 to 05/03. Courses outside the
    // range (04/30 and 05/09) are ignored, and two courses on the same day mark it once. A third
    // day without courses is not written: the first-only row gives "10" and no courses give "00".
    void dateBetRewrite_data()
    {
        QTest::addColumn<QStringList>("courseDates");
        QTest::addColumn<QString>("dateBet");
        QTest::newRow("first and third") << QStringList{u"2024/05/01"_s, u"2024/05/01"_s, u"2024/05/03"_s}
                                         << u"101"_s;
        QTest::newRow("first only") << QStringList{u"2024/05/01"_s} << u"10"_s;
        QTest::newRow("none") << QStringList{} << u"00"_s;
        QTest::newRow("outside the workshop") << QStringList{u"2024/04/30"_s, u"2024/05/02"_s, u"2024/05/09"_s}
                                              << u"01"_s;
    }
    // The course screen rewrites the string when it closes; the start rules above read it.
    void dateBetRewrite()
    {
        QFETCH(QStringList, courseDates);
        QFETCH(QString, dateBet);
        TestEnv env;
        const QString key = AddWorkshop(*env.dm, ws(u"11300000001"_s, u"2024/05/01"_s, u"2024/05/03"_s));
        for (int i = 0; i < courseDates.size(); ++i)
            AddCourse(*env.dm, key, cs(courseDates.at(i), PadNumber(8 + i, 2) + u":00"_s));
        QCOMPARE(CourseRules(*env.ctx).rewriteDateBet(key), dateBet);
        // The rewritten string is also stored on the workshop row.
        QCOMPARE(env.dm->QueryScalar(u"select DateBet from Courses"_s).toString(), dateBet);
    }

    // The number is locked by courses of the workshop and by signs under its number.
    void numberLock()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        const QString key = AddWorkshop(*env.dm, ws(u"11300000001"_s));
        AddWorkshop(*env.dm, ws(u"11300000002"_s));
        AddWorkshop(*env.dm, ws(u"11300000003"_s));
        AddCourse(*env.dm, key);
        // The sign's key begins with number 11300000002, which locks that workshop. 11300000003
        // has neither courses nor signs.
        AddSign(*env.dm, u"11300000002A00109:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        // Sorted by number so that the row indexes match the three numbers in order.
        const auto rows = store.search({}, u"CourseId"_s);
        QCOMPARE(rows.size(), 3);
        QVERIFY(store.numberLocked(rows[0]));
        QVERIFY(store.numberLocked(rows[1]));
        QVERIFY(!store.numberLocked(rows[2]));
        // A default record with an empty number is not locked.
        QVERIFY(!store.numberLocked(WorkshopRecord{}));
    }

    void markPersons()
    {
        TestEnv env;
        WorkshopDesk store(*env.ctx);
        // Person IDs are "A1" + IDNO + "00", and STATUS starts empty.
        for (const QString& idno : {u"100001"_s, u"100002"_s, u"100003"_s})
            QVERIFY(env.dm->ExecSql(u"insert into PSPN (ID, NAME, IDNO, STATUS) values (?, ?, ?, '')"_s,
                                    {QString(u"A1"_s + idno + u"00"_s), u"某人"_s, idno}));
        AddSign(*env.dm, u"11300000001A00109:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        AddSign(*env.dm, u"11300000009A00109:00"_s, u"100002"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        WorkshopRecord r = sample();
        // Only 100001 has a sign under the record's number 11300000001. The sign under 11300000009
        // does not count, and 100003 has none.
        QVERIFY(store.markPersonsFromSigns(r));
        QCOMPARE(env.dm->QueryColumnList(u"IDNO"_s, u"select IDNO from PSPN where STATUS = 'A'"_s),
                 QStringList{u"100001"_s});
        // Without a number nothing is marked.
        r.courseId.clear();
        // Clearing the number refuses the call with a message and marks nobody more.
        QVERIFY(!store.markPersonsFromSigns(r));
        QCOMPARE(env.prompter.lastText(), u"尚未選定課程"_s);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSPN where STATUS = 'A'"_s).toInt(), 1);
    }

    // A full date finds the workshops running on it, start to end. A year finds those that touch
    // it: A runs 2023/12/30 to 2024/01/02, so it appears for both 2023 and 2024. Results come in
    // the default order, newest number first.
    void dateSearch_data()
    {
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("running on a day") << u"2024/05/02"_s << QStringList{u"B"_s};
        QTest::newRow("touching a year") << u"2024"_s << QStringList{u"B"_s, u"A"_s};
        QTest::newRow("other year") << u"2023"_s << QStringList{u"A"_s};
        QTest::newRow("no date") << u""_s << QStringList{u"C"_s, u"B"_s, u"A"_s};
    }
    void dateSearch()
    {
        QFETCH(QString, dateText);
        QFETCH(QStringList, found);
        TestEnv env;
        AddWorkshop(*env.dm, ws(u"A"_s, u"2023/12/30"_s, u"2024/01/02"_s));
        AddWorkshop(*env.dm, ws(u"B"_s, u"2024/05/01"_s, u"2024/05/03"_s));
        AddWorkshop(*env.dm, ws(u"C"_s, u"2025/01/01"_s));
        QList<SearchInput> inputs;
        // For empty text there are no conditions, so the search runs unfiltered. Otherwise the
        // pair gives one condition for DateStart and one for DateEnd.
        if (const auto c = WorkshopRules::dateSearchConditions(dateText))
            inputs = {{u"DateStart"_s, c->first}, {u"DateEnd"_s, c->second}};
        WorkshopDesk store(*env.ctx);
        QStringList ids;
        for (const auto& r : store.search(inputs))
            ids.append(r.courseId);
        QCOMPARE(ids, found);
    }

    void searchOperatorsAndSort()
    {
        TestEnv env;
        AddWorkshop(*env.dm, ws(u"11300000001"_s, u"2024/05/01"_s, {}, u"法規研習"_s));
        AddWorkshop(*env.dm, ws(u"11300000002"_s, u"2024/06/01"_s, {}, u"資安講習"_s));
        AddWorkshop(*env.dm, ws(u"11300000003"_s, u"2024/07/01"_s, {}, u"法律實務"_s));
        WorkshopDesk store(*env.ctx);
        // Keeps only the last digit of each number so that orders compare compactly.
        const auto ids = [](const QList<WorkshopRecord>& rows) {
            QStringList out;
            for (const auto& r : rows)
                out.append(r.courseId.right(1));
            return out;
        };
        // Plain text is a contains match: "法" finds two names, in the default descending order.
        QCOMPARE(ids(store.search({{u"Course"_s, u"法"_s}})), (QStringList{u"3"_s, u"1"_s}));
        // A leading operator turns the text into a comparison, so ">=" keeps numbers 2 and 3.
        QCOMPARE(ids(store.search({{u"CourseId"_s, u">=11300000002"_s}})), (QStringList{u"3"_s, u"2"_s}));
        // "<>" excludes the exact name. An ascending sort by name puts 法律實務 before 法規研習.
        QCOMPARE(ids(store.search({{u"Course"_s, u"<>資安講習"_s}}, u"Course"_s)), (QStringList{u"3"_s, u"1"_s}));
        QCOMPARE(ids(store.search({}, u"CourseId DESC"_s)), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
        // An unknown sort column falls back to the default order.
        QCOMPARE(ids(store.search({}, u"RID; drop table Courses"_s)), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    }

    void periodEditor()
    {
        // 2024/05/01 is a Wednesday (weekday number 4).
        const auto days = WorkshopRules::periodDays(u"2024/05/01"_s, u"2024/05/07"_s);
        // One entry per day, both ends included: 05/01 to 05/07 makes 7.
        QCOMPARE(days.size(), 7);
        QCOMPARE(WorkshopRules::periodDayLabel(days[0]), u"2024/05/01(三)"_s);
        QCOMPARE(WorkshopRules::periodDayLabel(days[4]), u"2024/05/05(日)"_s);
        // "101" is padded with '0' to the 7 days, so turning it back gives "1010000".
        const auto ticks = WorkshopRules::ticksFromDateBet(u"101"_s, 7);
        QCOMPARE(WorkshopRules::dateBetFromTicks(ticks), u"1010000"_s);
        // Button digits count from Monday: "工作日" ticks Monday to Friday and clears the weekend;
        // "1" adds the Monday and keeps the rest; " 2.4" keeps only Tuesday and Thursday.
        const auto work = WorkshopRules::tickWeekdays(days, ticks, u"12345"_s, true);
        QCOMPARE(WorkshopRules::dateBetFromTicks(work), u"1110011"_s);
        // The days run Wed, Thu, Fri, Sat, Sun, Mon, Tue. Adding Monday (index 5) to 1010000 gives
        // 1010010. Replacing with "24" keeps only Thu (1) and Tue (6), giving 0100001. Replacing
        // with "135" keeps Wed (0), Fri (2) and Mon (5), giving 1010010.
        const auto mondays = WorkshopRules::tickWeekdays(days, ticks, u"1"_s, false);
        QCOMPARE(WorkshopRules::dateBetFromTicks(mondays), u"1010010"_s);
        QCOMPARE(WorkshopRules::dateBetFromTicks(WorkshopRules::tickWeekdays(days, ticks, u"24"_s, true)),
                 u"0100001"_s);
        QCOMPARE(WorkshopRules::dateBetFromTicks(WorkshopRules::tickWeekdays(days, ticks, u"135"_s, true)),
                 u"1010010"_s);
    }

    // Counted from 2024/01/01, the period button shows from three days up to 251 days later. The
    // limit is exceeded from 251 days later, so the two overlap only at 2024/09/08. A date without
    // zero padding is not read as a date, and both checks give false.
    void spans_data()
    {
        QTest::addColumn<QString>("dateEnd");
        QTest::addColumn<bool>("periodButton");
        QTest::addColumn<bool>("overLimit");
        QTest::newRow("same day") << u"2024/01/01"_s << false << false;
        QTest::newRow("two days") << u"2024/01/02"_s << false << false;
        QTest::newRow("three days") << u"2024/01/03"_s << true << false;
        QTest::newRow("250 days later") << u"2024/09/07"_s << true << false;
        QTest::newRow("251 days later") << u"2024/09/08"_s << true << true;
        QTest::newRow("252 days later") << u"2024/09/09"_s << false << true;
        QTest::newRow("not a date") << u"2024/9/9"_s << false << false;
    }
    void spans()
    {
        QFETCH(QString, dateEnd);
        QFETCH(bool, periodButton);
        QFETCH(bool, overLimit);
        QCOMPARE(WorkshopRules::periodButtonVisible(u"2024/01/01"_s, dateEnd), periodButton);
        QCOMPARE(WorkshopRules::exceedsDayLimit(u"2024/01/01"_s, dateEnd), overLimit);
    }

    void signKinds()
    {
        // The sign type is read character by character into six checks; a shorter string leaves
        // the remaining checks false.
        QCOMPARE(WorkshopRules::signKindChecks(u"1"_s), (QList<bool>{true, false, false, false, false, false}));
        QCOMPARE(WorkshopRules::signKindChecks(u"010011"_s), (QList<bool>{false, true, false, false, true, true}));
        // The checks turn back into a six-character string of '1' and '0'.
        QCOMPARE(WorkshopRules::signTypeFromChecks({true, true, false, false, false, true}), u"110001"_s);
    }

    void leadingOperator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("op");
        // Leading blanks are skipped. Two-character operators are matched as a whole, and text
        // without an operator gives an empty string.
        QTest::newRow("none") << u"2024/05/01"_s << u""_s;
        QTest::newRow(">=") << u">=2024/05/01"_s << u">="_s;
        QTest::newRow("<>") << u" <>2024/05/01"_s << u"<>"_s;
        QTest::newRow("<") << u"<2024"_s << u"<"_s;
        QTest::newRow("=") << u"=2024/05/01"_s << u"="_s;
    }
    void leadingOperator()
    {
        QFETCH(QString, text);
        QFETCH(QString, op);
        QCOMPARE(WorkshopRules::leadingOperator(text), op);
    }

    void timeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // An empty time is accepted. Otherwise only two digits, a colon and two digits pass, so a
        // one-digit hour, a missing colon, letters or a sign are refused.
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("hh:mm") << u"09:30"_s << true;
        QTest::newRow("one digit hour") << u"9:30"_s << false;
        QTest::newRow("no colon") << u"0930"_s << false;
        QTest::newRow("letters") << u"1a:00"_s << false;
        QTest::newRow("sign") << u"+1:00"_s << false;
    }
    void timeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(WorkshopRules::timeTextAccepted(text), accepted);
    }
};

// The .moc include below supplies the meta-object code for this Q_OBJECT class, which is declared
// in a .cpp file.
TOLVIN_TEST(TestWorkshopRules)
#include "tst_workshoprules.moc"
