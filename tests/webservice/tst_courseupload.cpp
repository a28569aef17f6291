// The course upload against the agency stand-in.

#include "tests/support/Builders.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/AgencyTestBed.h"
#include "webservice/AgencyClient.h"
#include "webservice/CourseUpload.h"

#include "Fun/SettingKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Drives CourseUpload against the fake agency that AgencyTestBed serves, checking both what it
// refuses locally and what it sends. threeCourses fills the database with one workshop and three
// courses that all have lecturers; each test then changes rows or settings, calls run, and reads
// back the prompter's texts and the requests the fake agency recorded. A local refusal must leave
// the agency with no request at all. A good upload must fetch a token and then post one JSON array
// whose values and member order are checked. A service refusal and an unanswering address both end
// in prompts with the same failure prefix.
const QString Number = u"11300000001"_s;

// Matches on start time only, whatever the date, so the 09:00 call gives a lecturer both to the
// first day's 09:00 course and to the 2024/05/02 one.
void setTeacher(TestEnv& env, const QString& start, const QString& id)
{
    QVERIFY(env.dm->ExecSql(u"update Course set teacherID = ?, teacher = '林' where TimeStart = ?"_s, {id, start}));
}
} // namespace

class TestCourseUpload : public AgencyTestCase
{
    Q_OBJECT


    // A workshop with three courses, each with a lecturer.
    static QString threeCourses(TestEnv& env)
    {
        WorkshopData w;
        w.courseId = Number;
        const QString key = AddWorkshop(*env.dm, w);
        // One CourseData is reused, so each AddCourse keeps the fields set before it: the third
        // course repeats the second's times and subject and differs only in its date.
        CourseData c;
        // The 13:00 course is added before the 09:00 one, so the date-and-start order that
        // sendsTheCoursesAsValidJson expects cannot come from insertion order.
        c.start = u"13:00"_s;
        c.end = u"16:00"_s;
        c.subject = u"實務"_s;
        AddCourse(*env.dm, key, c);
        c.start = u"09:00"_s;
        c.end = u"12:00"_s;
        c.subject = u"法規"_s;
        AddCourse(*env.dm, key, c);
        c.date = u"2024/05/02"_s;
        AddCourse(*env.dm, key, c);
        setTeacher(env, u"09:00"_s, u"T100000001"_s);
        setTeacher(env, u"13:00"_s, u"T100000002"_s);
        return key;
    }

private slots:

    void refusalsSendNothing_data()
    {
        // Each row gives the computer number to store, an optional SQL change applied after the
        // fixture, and the one prompt expected; two rows refuse on the computer number alone, and
        // the rest keep it at 00.
        QTest::addColumn<QString>("computerNo");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("computer number") << u"01"_s << QString() << u"本上傳作業限制電腦編號必須為00"_s;
        QTest::newRow("empty computer number") << u""_s << QString() << u"本上傳作業限制電腦編號必須為00"_s;
        // A teacherID holding a single space must count as no lecturer.
        QTest::newRow("third row without lecturer")
            << u"00"_s << u"update Course set teacherID = ' ' where DateStart = '2024/05/02'"_s
            << u"所有課程需填講師身分證資料"_s;
        QTest::newRow("no subject") << u"00"_s << u"update Course set Subject = '' where TimeStart = '13:00'"_s
                                    << u"所有課程需填課程編號與課程名稱"_s;
        // A null CNo4 gives the same prompt as an empty Subject.
        QTest::newRow("no code") << u"00"_s << u"update Course set CNo4 = null where TimeStart = '13:00'"_s
                                 << u"所有課程需填課程編號與課程名稱"_s;
        QTest::newRow("no courses") << u"00"_s << u"delete from Course"_s << u"無課程資料可上傳"_s;
    }
    void refusalsSendNothing()
    {
        QFETCH(QString, computerNo);
        QFETCH(QString, change);
        QFETCH(QString, message);
        AgencyTestBed bed(fx.m_cert);
        threeCourses(bed.env);
        // Gives the 2024/05/02 course its own lecturer, so only the row's change can make the
        // fixture invalid.
        QVERIFY(bed.env.dm->ExecSql(u"update Course set teacherID = 'T1' where DateStart = '2024/05/02'"_s));
        if (!change.isEmpty())
            QVERIFY(bed.env.dm->ExecSql(change));
        bed.env.settings->write(Keys::ComputerNo, computerNo);
        CourseUpload upload(*bed.env.ctx, *bed.client);
        // A refusal returns false, shows exactly the row's one message, and sends the fake agency
        // nothing, not even a token request.
        QVERIFY(!upload.run(Number, u"00"_s));
        QCOMPARE(bed.env.prompter.texts(), QStringList{message});
        QVERIFY(bed.agency->requests().isEmpty());
    }

    void sendsTheCoursesAsValidJson()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        threeCourses(env);
        // A null Hours and a content holding quotes, a CRLF, a backslash and a lone LF test both
        // number defaulting and JSON escaping.
        QVERIFY(env.dm->ExecSql(u"update Course set teacherID = 'T100000003', Hours = null, "
                                "CourseContent = ? where DateStart = '2024/05/02'"_s,
                                {u"他說 \"好\"\r\n路徑 C:\\temp\n第三行"_s}));
        CourseUpload upload(*env.ctx, *bed.client);
        // The number is padded with spaces; the upload's key below still equals Number, so the
        // spaces are trimmed before sending.
        QVERIFY(upload.run(u" "_s + Number + u" "_s, u"00"_s));
        QCOMPARE(env.prompter.texts(), QStringList{u"資料成功上傳"_s});
        // One token request comes before the single course upload.
        QCOMPARE(bed.agency->requestPaths(), (QStringList{u"/api/getToken"_s, u"/sctcls/api/uploadCourse"_s}));

        QCOMPARE(bed.agency->courseUploads().size(), 1);
        const FakeAgency::Upload& up = bed.agency->courseUploads().first();
        QCOMPARE(up.key, Number);
        QVERIFY(up.token.startsWith(u"svc-"_s));
        QJsonParseError error;
        const QJsonArray courses = QJsonDocument::fromJson(up.data, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(courses.size(), 3);
        // Date and start order.
        QCOMPARE(courses[0].toObject().value(u"timestart"_s).toString(), u"09:00"_s);
        QCOMPARE(courses[1].toObject().value(u"timestart"_s).toString(), u"13:00"_s);
        const QJsonObject third = courses[2].toObject();
        // The CRLF pair is dropped, while the lone LF, the quotes and the backslash survive, so
        // the text before and after the CRLF runs together.
        QCOMPARE(third.value(u"coursecontent"_s).toString(), u"他說 \"好\"路徑 C:\\temp\n第三行"_s);
        // A null Hours arrives as the number 0, not as null or a string, while the 09:00 course's
        // three hours arrive as 3.0.
        QVERIFY(third.value(u"hours"_s).isDouble());
        QCOMPARE(third.value(u"hours"_s).toDouble(), 0.0);
        QCOMPARE(courses[0].toObject().value(u"hours"_s).toDouble(), 3.0);
        // An unset night field is sent as an empty string, and the row id and workshop key are
        // left out.
        QCOMPARE(third.value(u"nightrs"_s).toString(), u""_s);
        QVERIFY(!third.contains(u"rid"_s));
        QVERIFY(!third.contains(u"index_key"_s));
        // Members in the table's column order.
        const int objectEnd = int(up.data.indexOf('}'));
        QCOMPARE(JsonMemberOrder(up.data.mid(1, objectEnd)),
                 (QStringList{u"subject"_s, u"cno2"_s, u"cno4"_s, u"datestart"_s, u"timestart"_s, u"timeend"_s,
                              u"hours"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"noonrs"_s, u"noonre"_s, u"nightrs"_s,
                              u"nightre"_s, u"teacher"_s, u"teacherid"_s, u"courseno"_s, u"cr_date"_s,
                              u"coursecontent"_s}));
    }

    void refusalByTheService()
    {
        AgencyTestBed bed(fx.m_cert);
        threeCourses(bed.env);
        QVERIFY(bed.env.dm->ExecSql(u"update Course set teacherID = 'T1' where DateStart = '2024/05/02'"_s));
        // The service's own message is appended after the failure prefix in the prompt.
        bed.agency->setCourseUploadMessage(u"課程編號不存在"_s);
        CourseUpload upload(*bed.env.ctx, *bed.client);
        QVERIFY(!upload.run(Number, u"00"_s));
        QCOMPARE(bed.env.prompter.texts(), QStringList{u"資料上傳失敗:課程編號不存在"_s});
    }

    void connectionAddressIsReadWhenSending()
    {
        AgencyTestBed bed(fx.m_cert);
        threeCourses(bed.env);
        QVERIFY(bed.env.dm->ExecSql(u"update Course set teacherID = 'T1' where DateStart = '2024/05/02'"_s));
        // A one-second time-out keeps the wait short against a server that accepts but never
        // answers.
        bed.env.settings->write(Keys::NetTimeoutSeconds, u"1"_s);
        bed.env.settings->write(Keys::ServiceUrl,
                                u"https://127.0.0.1:"_s + QString::number(fx.startSilentServer()) + u"/cco"_s);
        CourseUpload upload(*bed.env.ctx, *bed.client);
        QVERIFY(!upload.run(Number, u"00"_s));
        QVERIFY2(!fx.silentCut, AgencyFixture::SilentCutText);
        QCOMPARE(bed.env.prompter.texts(),
                 QStringList{u"資料上傳失敗:連線逾時: 127.0.0.1 沒有回應,請確認網路連線是否正常"_s});
        // The fake agency got nothing, not even a token request.
        QVERIFY(bed.agency->requests().isEmpty());
    }
};

TOLVIN_TEST(TestCourseUpload)
#include "tst_courseupload.moc"
