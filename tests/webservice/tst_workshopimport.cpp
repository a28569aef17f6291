// Import of a workshop from the agency stand-in: workshop record, roster refresh, courses and
// lecturers; and the roster document reader.

#include "tests/support/RefusingTrigger.h"
#include "tests/support/Builders.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/AgencyTestBed.h"
#include "webservice/RosterDocument.h"
#include "webservice/WorkshopImport.h"

#include "Fun/SettingKeys.h"
#include "Fun/Statements.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Number = u"11300000001"_s;
// Key is Number with "00" appended; the queries find the imported Course and Booking rows, and the
// hand-entered lecturer, under this key.
const QString Key = u"1130000000100"_s;

QJsonObject course(const QString& date, const QString& start, const QString& end, const QString& subject,
                   const QString& teacherId, const QString& teacher)
{
    // Every course row carries Number as its index_key. hours is an integer and r1 is "09:10",
    // which the first test reads back from Course. noonrs is JSON null while the other noon and
    // night fields are empty strings.
    return QJsonObject{{u"index_key"_s, Number},   {u"subject"_s, subject},     {u"cno2"_s, u"必修"_s},
                       {u"cno4"_s, u"A001"_s},     {u"datestart"_s, date},      {u"timestart"_s, start},
                       {u"timeend"_s, end},        {u"hours"_s, 3},             {u"teacherid"_s, teacherId},
                       {u"teacher"_s, teacher},    {u"noonrs"_s, QJsonValue()}, {u"noonre"_s, u""_s},
                       {u"nightrs"_s, u""_s},      {u"nightre"_s, u""_s},       {u"r1"_s, u"09:10"_s},
                       {u"r2"_s, u""_s},           {u"r3"_s, u""_s}};
}

QJsonArray workshops(const QString& name, const QJsonArray& courses)
{
    // The decoy workshop is element 0, so the target is always element 1. Its clsnam is Number
    // followed by the name, yet the import stores and prompts the name alone: "11300000001職場安全"
    // becomes Course "職場安全".
    return QJsonArray{QJsonObject{{u"clssno"_s, u"11300000099"_s}, {u"clsnam"_s, u"別的講習"_s},
                                  {u"clssdt"_s, u"1130501"_s}, {u"clsedt"_s, u"1130501"_s}, {u"hours"_s, u"3"_s},
                                  {u"sctcourse"_s, QJsonArray{}}},
                      QJsonObject{{u"clssno"_s, Number}, {u"clsnam"_s, QString(Number + name)}, {u"clssdt"_s, u"1130501"_s},
                                  {u"clsedt"_s, u"1130502"_s}, {u"hours"_s, u"6"_s}, {u"sctcourse"_s, courses}}};
}

// A failed query gives an invalid QVariant, whose toInt is 0, so a broken query reads as zero
// rows.
int count(TestEnv& env, const QString& sql, const SqlArgs& args = {})
{
    return env.dm->QueryScalar(sql, args).toInt();
}

} // namespace

class TestWorkshopImport : public AgencyTestCase
{
    Q_OBJECT


    // Lists and imports the workshop in row 2 (element 1) with the answer `yes`.
    static bool importSecond(AgencyTestBed& bed, int* handled = nullptr, bool yes = true)
    {
        WorkshopImport import(*bed.env.ctx, *bed.client);
        QList<WorkshopListRow> rows;
        // When listing fails, no answer is queued and Import is never called.
        if (!import.List(&rows))
            return false;
        // Answer 0 is the "Yes" caption and 1 is "No". The answer must be queued before Import,
        // which asks for confirmation.
        bed.env.prompter.setNextAnswer(yes ? 0 : 1);
        return import.Import(rows.at(1), 1, handled);
    }

private slots:

    void importTwiceRefreshes()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        env.settings->write(Keys::CompanyName, u"訓練中心"_s);
        // This time becomes the import stamp: 2024-05-01 08:00:01 is stored as CR_DATE
        // '20240501080001'.
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 1)));
        bed.agency->setWorkshops(workshops(u"職場安全"_s,
                                           {course(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s, u"法規"_s, u"T100000001"_s, u"林講師"_s),
                                            course(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s, u"實務"_s, u"T100000002"_s, u"陳講師"_s)}));
        // The roster is a CSV document with a header line. The apostrophe in O'Brien checks that
        // names reach the database unaltered.
        bed.agency->setRoster(Number, "sno,name,tnsadr,mobile,tel,email\n"
                                      "A100000001,王小明,台北市,0911,02-1,a@x\n"
                                      "A100000002,O'Brien,台中市,0922,04-1,b@x\n"
                                      "A100000003,李大同,高雄市,0933,07-1,c@x");
        // A lecturer typed in on the workshop screen has no import stamp.
        PersonData lecturer;
        lecturer.id = u"H100000001"_s;
        lecturer.name = u"手動講師"_s;
        lecturer.jobType = u"講師"_s;
        // No clock stamp is written for this row, so later queries on CR_DATE leave it out.
        AddPerson(*env.dm, Key, lecturer);

        int handled = 0;
        QVERIFY(importSecond(bed, &handled));
        // handled counts roster trainees, not courses or lecturers.
        QCOMPARE(handled, 3);
        QCOMPARE(env.prompter.texts(),
                 (QStringList{u"匯入編號: 11300000001 講習名稱:職場安全 ??"_s, u"匯入課程編號 :11300000001 及學員 3筆"_s}));
        QCOMPARE(env.prompter.shown().first().captions, (QStringList{u"Yes"_s, u"No"_s}));
        const QStringList paths = bed.agency->requestPaths();
        // Request 0 is the workshop list. The token request follows, then the roster download for
        // Number.
        QCOMPARE(paths.at(1), u"/api/getToken"_s);
        QVERIFY(paths.at(2).startsWith(u"/sctstulist/stu/api/stuListDoc/11300000001/svc-"_s));

        QCOMPARE(count(env, u"select count(*) from Courses where CourseId = ? and Echelon = '00' and Course = ? "
                            "and DateStart = '2024/05/01' and DateEnd = '2024/05/02' and TotHours = '6' "
                            "and Charge = '訓練中心' and Signer = '外部' and Bookin = ?"_s,
                       {Number, u"職場安全"_s, true}),
                 1);
        // The name with an apostrophe is imported like any other.
        QCOMPARE(env.dm->QueryScalar(u"select NAME from Booking where ID = 'A100000002'"_s).toString(), u"O'Brien"_s);
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ? and JobType = '學員' and CR_DATE = '20240501080001'"_s,
                       {Key}),
                 3);
        QCOMPARE(count(env, u"select count(*) from Course where INDEX_KEY = ? and CR_DATE = '20240501080001'"_s, {Key}), 2);
        // Three lecturers: the two course teachers plus the hand-entered one.
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ? and JobType = '講師'"_s, {Key}), 3);
        QCOMPARE(env.dm->QueryScalar(u"select Hours from Course where DateStart = '2024/05/01'"_s).toInt(), 3);
        QCOMPARE(env.dm->QueryScalar(u"select R1 from Course where DateStart = '2024/05/01'"_s).toString(), u"09:10"_s);

        // Second import: trainee 3 left the roster, a course changed its subject, a trainee lectures.
        env.prompter.clear();
        // The new time restamps every row the second import writes, as '20240501093000'.
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0)));
        bed.agency->setWorkshops(workshops(u"職場安全(新)"_s,
                                           {course(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s, u"法規新"_s, u"T100000001"_s, u"林講師"_s),
                                            course(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s, u"實務"_s, u"A100000001"_s, u"王小明"_s)}));
        bed.agency->setRoster(Number, "sno,name,tnsadr,mobile,tel,email\n"
                                      "A100000001,王小明,新北市,0911,02-1,a@x\n"
                                      "A100000002,O'Brien,台中市,0922,04-1,b@x\n");
        QVERIFY(importSecond(bed, &handled));
        QCOMPARE(handled, 2);
        QCOMPARE(env.prompter.texts().last(), u"匯入課程編號 :11300000001 及學員 2筆"_s);
        // Re-importing updates the existing workshop row instead of adding one, and its name takes
        // the new value.
        QCOMPARE(count(env, u"select count(*) from Courses where CourseId = ?"_s, {Number}), 1);
        QCOMPARE(env.dm->QueryScalar(u"select Course from Courses where CourseId = ?"_s, {Number}).toString(),
                 u"職場安全(新)"_s);
        QCOMPARE(count(env, u"select count(*) from Course where INDEX_KEY = ?"_s, {Key}), 2);
        QCOMPARE(count(env, u"select count(*) from Course where INDEX_KEY = ? and CR_DATE = '20240501093000'"_s, {Key}), 2);
        QCOMPARE(env.dm->QueryScalar(u"select Subject from Course where DateStart = '2024/05/01'"_s).toString(), u"法規新"_s);
        // One row per person; the removed trainee and the lecturer no longer teaching are gone.
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'A100000003'"_s), 0);
        // T100000002 was the teacher of the second course only. When that course was reassigned,
        // this lecturer's row was deleted.
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'T100000002'"_s), 0);
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'A100000001'"_s), 1);
        // A100000001 is both trainee and lecturer but keeps a single row, and the lecturer job
        // type wins. Its address comes from the new roster.
        QCOMPARE(env.dm->QueryScalar(u"select JobType from Booking where ID = 'A100000001'"_s).toString(), u"講師"_s);
        QCOMPARE(env.dm->QueryScalar(u"select Address from Booking where ID = 'A100000001'"_s).toString(), u"新北市"_s);
        // Three stamped rows: A100000001, A100000002 and T100000001. The unstamped hand-entered
        // H100000001 stays untouched.
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ? and CR_DATE = '20240501093000'"_s, {Key}), 3);
        // The hand-entered lecturer stays.
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'H100000001'"_s), 1);
    }

    void answeringNoImportsNothing()
    {
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setWorkshops(workshops(u"X"_s, {}));
        QVERIFY(!importSecond(bed, nullptr, false));
        QCOMPARE(count(bed.env, u"select count(*) from Courses"_s), 0);
        QCOMPARE(bed.agency->requestPaths(), QStringList{u"/sctcls/api/list2/X001"_s});
    }

    void failedRosterRefreshLeavesTheRosterAsItWas()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)));
        bed.agency->setWorkshops(workshops(u"W"_s, {}));
        bed.agency->setRoster(Number, "sno,name\nA1,甲\nA2,乙\n");
        QVERIFY(importSecond(bed));
        // The trigger is installed after the first import, so only the second one is refused, on
        // inserting ID BOOM.
        QVERIFY(RefusingTrigger(u"boom"_s, u"Booking"_s, u"insert"_s, u"NEW.ID = 'BOOM'"_s)
                    .install(env.dm->Con1(), u"boom"_s));

        // A new trainee, then one the database refuses; A2 left the roster.
        env.prompter.clear();
        env.clock.set(QDateTime(QDate(2024, 5, 2), QTime(8, 0, 0)));
        bed.agency->setRoster(Number, "sno,name\nA1,甲改\nA3,丙\nBOOM,丁");
        // The import is one unit. The refused insert rolls back A1's renaming, A2's removal and
        // A3's addition.
        QVERIFY(!importSecond(bed));
        // Two texts: the confirmation, then the failure message starting with the workshop number.
        QCOMPARE(env.prompter.texts().size(), 2);
        QVERIFY(env.prompter.texts().last().startsWith(u"講習匯入失敗,資料未變更: 11300000001\n"_s));
        // Two rows only, A1 and A2. The workshop has no courses, so it has no lecturers.
        QCOMPARE(count(env, u"select count(*) from Booking where INDEX_KEY = ?"_s, {Key}), 2);
        QCOMPARE(env.dm->QueryScalar(u"select NAME from Booking where ID = 'A1'"_s).toString(), u"甲"_s);
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'A2' and CR_DATE = '20240501080000'"_s), 1);
        QCOMPARE(count(env, u"select count(*) from Booking where ID = 'A3'"_s), 0);
    }

    void rosterRequestFailureEndsTheImport()
    {
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setWorkshops(workshops(u"W"_s, {course(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s, u"法規"_s, u"T1"_s, u"林"_s)}));
        // A 500 reply to the token request makes the roster download fail before anything is
        // stored.
        bed.agency->setReply(u"/api/getToken"_s, {500, "down", "text/plain"});
        QVERIFY(!importSecond(bed));
        QCOMPARE(bed.env.prompter.texts().last(), u"學員名冊無法下載,講習未匯入: 11300000001\n網站 127.0.0.1 回應錯誤 500"_s);
        // The import is all or nothing: not even the workshop row stays.
        QCOMPARE(count(bed.env, u"select count(*) from Courses where CourseId = ?"_s, {Number}), 0);
        QCOMPARE(count(bed.env, u"select count(*) from Course"_s), 0);
    }

    void rosterDocument_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("expected"); // sno|name|tnsadr|mobile|tel|email per trainee

        // Headers match in any case and order, and the unknown "extra" column is ignored. CRLF
        // endings are accepted and values are trimmed, so " 王小明 " reads "王小明".
        QTest::newRow("columns in any order and case, no final line feed")
            << "EMAIL,Name,SNO,tel,Mobile,TnsAdr,extra\r\n"
               "a@x, 王小明 ,A100000001,02,0911,台北,z\r\n"
               "b@x,李四,A100000002,04,0922,台中,z"_ba
            << QStringList{u"A100000001|王小明|台北|0911|02|a@x"_s, u"A100000002|李四|台中|0922|04|b@x"_s};
        QTest::newRow("empty last line is skipped")
            << "sno,name\nA1,甲\nA2,乙\n"_ba << QStringList{u"A1|甲||||"_s, u"A2|乙||||"_s};
        // After the quotes are stripped, "  A1 " keeps its leading blanks and loses the trailing
        // one, while " 甲" becomes "甲".
        QTest::newRow("quotes removed, first field keeps leading blanks")
            << "\"sno\",\"name\"\n\"  A1 \",\" 甲\"\n"_ba << QStringList{u"  A1|甲||||"_s};
        // Only the final field of the document reads "null" as empty. The same word in an earlier
        // row is kept.
        QTest::newRow("null of the last trainee reads empty")
            << "sno,name,email\nA1,甲,null\nA2,乙,null"_ba << QStringList{u"A1|甲||||null"_s, u"A2|乙||||"_s};
        // A header alone is valid and yields no trainees.
        QTest::newRow("header only") << "sno,name"_ba << QStringList{};
    }
    void rosterDocument()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, expected);
        QList<RosterTrainee> trainees;
        QString error;
        // Read reports failure by its return value and fills error, which is printed when the
        // check fails.
        QVERIFY2(RosterDocument::Read(document, &trainees, &error), qPrintable(error));
        QStringList got;
        for (const RosterTrainee& t : trainees)
            got.append(QStringList{t.sno, t.name, t.tnsadr, t.mobile, t.tel, t.email}.join(u'|'));
        QCOMPARE(got, expected);
    }

    void rosterDocumentWithoutIdColumnIsRefused()
    {
        QList<RosterTrainee> trainees;
        QString error;
        // Without an sno column Read fails, even though rows are present.
        QVERIFY(!RosterDocument::Read("name,email\n甲,a@x\n", &trainees, &error));
        QCOMPARE(error, u"學員名冊沒有 sno 欄位"_s);
    }
};

TOLVIN_TEST(TestWorkshopImport)
#include "tst_workshopimport.moc"
