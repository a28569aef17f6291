/*
 * Qt Test cases for the kiosk's sign-in logic. They cover the pure helpers that parse course lines
 * and merge day time strings, the per-kind time windows built from a day string and two margins,
 * and the automatic choice of the day's workshop. They also drive the desk through KioskFixture.
 * Each *_data slot declares columns and rows, and its same-named partner QFETCHes one row per run.
 * Desk cases build a fresh fixture, add a workshop, courses, people and signs to its store, and
 * activate it at a given time. They then move its clock with at(), fire desk events, and check
 * state, panel text, the prompter and the newest PSIO rows.
 */
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "kiosk/KindWindows.h"
#include "kiosk/KioskTexts.h"
#include "kiosk/WorkshopChoice.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a CourseData with only start, end, cno4 and date set; every other field keeps its
// default, and cno4 and date have defaults so most cases pass just the two times.
CourseData course(const QString& start, const QString& end, const QString& cno4 = u"A001"_s,
                  const QString& date = u"2024/05/01"_s)
{
    CourseData c;
    c.start = start;
    c.end = end;
    c.cno4 = cno4;
    c.date = date;
    return c;
}
} // namespace

// Each private slot is one test; QtTest runs a slot once for every row added by the slot of the
// same name with a _data suffix.
class TestKioskLogic : public QObject
{
    Q_OBJECT
private slots:
    // get_codes joins the code before the colon with the time inside the parenthesis, e.g.
    // "A01:法規(09:00)" gives "A0109:00". Without a parenthesis only the code is kept, a null line
    // gives a null result, and the blanks row pins the exact output when spaces surround the code
    // and the time.
    void codes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::newRow("course line") << u"A01:法規(09:00)"_s << u"A0109:00"_s;
        QTest::newRow("blanks") << u" A01 :法規( 09:00)"_s << u"A0109:0"_s;
        QTest::newRow("no parenthesis") << u"A01:法規"_s << u"A01"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void codes()
    {
        QFETCH(QString, line);
        QFETCH(QString, code);
        QCOMPARE(get_codes(line), code);
    }

    // Day strings are 24 characters: six four-digit times, read as start/end pairs.
    // amplify_Timestring merges them slot by slot, taking the earlier time for starts and the
    // later time for ends, while an all-zero input is treated as absent and yields the other.
    void amplify_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("merged");
        QTest::newRow("zeros take the other") << u"000000000000000000000000"_s << u"090012000000000000000000"_s
                                              << u"090012000000000000000000"_s;
        // Starts 0900 and 0830 give 0830, and ends 1200 and 1130 give 1200, so the merge widens
        // the day.
        QTest::newRow("earlier start, later end") << u"090012000000000000000000"_s << u"083011300000000000000000"_s
                                                  << u"083012000000000000000000"_s;
        // Traced slot by slot: 0900/1000 gives 0900, 1200/1100 gives 1200, 1300/1200 gives 1200
        // and 1700/1800 gives 1800; each slot is compared on its own, even when that makes the
        // third start equal the first end.
        QTest::newRow("slot by slot") << u"090012001300170000000000"_s << u"100011001200180000000000"_s
                                      << u"090012001200180000000000"_s;
        // b is 32 characters, 16 digits plus 16 zeros, yet the merged result is still 24
        // characters long.
        QTest::newRow("longer input") << u"000000000000000000000000"_s << u"0900120013001600"_s + QString(16, u'0')
                                      << u"090012001300160000000000"_s;
    }
    void amplify()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, merged);
        QCOMPARE(amplify_Timestring(a, b), merged);
    }

    // VioTypec maps kind codes to captions: "0" to "5" are the three pairs of sign-in and sign-out
    // captions, "9" is roll call, and an unknown code such as "7" falls to "@@@". get_iotime
    // returns a time from the line without its colon.
    void captionsAndTimes()
    {
        const QStringList kinds{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"9"_s, u"7"_s};
        QStringList captions;
        for (const QString& k : kinds)
            captions.append(VioTypec(k));
        QCOMPARE(captions, (QStringList{u"簽到"_s, u"簽退"_s, u"午到"_s, u"午退"_s, u"晚到"_s, u"晚退"_s, u"點名"_s,
                                        u"@@@"_s}));
        QCOMPARE(get_iotime(u"12345 王小明 09:05簽到  "_s), u"0905"_s);
        // This line holds both 00:00 and 10:07, and the expected result is 1007, not the zero
        // time.
        QCOMPARE(get_iotime(u"100001:王小明 王小明 00:00 10:07 已簽到"_s), u"1007"_s);
        QCOMPARE(get_iotime(u"no time"_s), QString());
    }

    // Each expected item is start and end joined by '-', so "-" means both ends came back empty
    // for that kind. In the first row the morning slot 0900-1200 with 10-minute margins gives kind
    // 0 a window of 0850-1200, because the lead moves the sign-in start. Kind 1 gets 0900-1210,
    // because the lag moves the sign-out end, and the afternoon kinds 2 and 3 follow the same rule
    // from 1300-1600.
    void windows_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("expected"); // "start-end" for kinds 0..5
        QTest::newRow("noon break, margins 10")
            << u"090012001300160000000000"_s << 10 << 10
            << QStringList{u"0850-1200"_s, u"0900-1210"_s, u"1250-1600"_s, u"1300-1610"_s, u"0010-0010"_s, u"-"_s};
        QTest::newRow("one course, no margins")
            << u"090017000000000000000000"_s << 0 << 0
            << QStringList{u"0900-1700"_s, u"0900-1700"_s, u"0000-0000"_s, u"0000-0000"_s, u"-"_s, u"-"_s};
        QTest::newRow("lead 30") << u"090017000000000000000000"_s << 30 << 0
                                 << QStringList{u"0830-1700"_s, u"0900-1700"_s, u"0030-0000"_s, u"0030-0000"_s,
                                                u"-"_s, u"-"_s};
        QTest::newRow("both breaks")
            << u"090012001300170018002100"_s << 0 << 0
            << QStringList{u"0900-1200"_s, u"0900-1200"_s, u"1300-1700"_s, u"1300-1700"_s, u"1800-2100"_s,
                           u"1800-2100"_s};
    }
    void windows()
    {
        QFETCH(QString, day);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QStringList, expected);
        // A fresh KindWindows per row, so no window from an earlier row can leak into this one.
        KindWindows w;
        // Margins are passed as time text built from the row's minutes with a colon separator, the
        // same form as the literal "00:30" used below.
        w.build(day, MinutesToTimeText(before, u":"_s), MinutesToTimeText(after, u":"_s));
        QStringList got;
        for (int k = 0; k < 6; ++k)
            got.append(w.start(QString::number(k)) + u'-' + w.end(QString::number(k)));
        QCOMPARE(got, expected);
    }

    // With a 30-minute lead on 09:00-17:00, the window bounds are inclusive: 0830 is accepted and
    // 0829 refused, and 1700 is accepted and 1701 refused.
    void windowAcceptance()
    {
        KindWindows w;
        w.build(u"090017000000000000000000"_s, u"00:30"_s, u"00:00"_s);
        QVERIFY(w.accepts(u"0"_s, u"0830"_s));
        QVERIFY(!w.accepts(u"0"_s, u"0829"_s));
        QVERIFY(w.accepts(u"1"_s, u"1700"_s));
        QVERIFY(!w.accepts(u"1"_s, u"1701"_s));
        QVERIFY(!w.accepts(u"2"_s, u"1000"_s)); // no noon break: refused
        QVERIFY(w.accepts(u"9"_s, u"0300"_s));  // roll call has no window
    }

    // The automatic choice of today's workshop.
    void autoChoice_data()
    {
        // Two workshops share the day: the first keeps its default id, which the rows expect as
        // 11300000001, and runs 09:00-12:00; the second runs 14:00-16:00. With a 30-minute lead,
        // 13:40 and exactly 13:30 fall in the second's window 13:30-16:00, and 08:45 falls in the
        // first's 08:30-12:00. 07:00 fits neither, while with no lead the first is chosen at any
        // time.
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("chosen"); // workshop id, empty for none
        QTest::newRow("lead 30, inside the second") << 30 << u"13:40"_s << u"11300000002"_s;
        QTest::newRow("lead 30, at the second's lead") << 30 << u"13:30"_s << u"11300000002"_s;
        QTest::newRow("lead 30, inside the first") << 30 << u"08:45"_s << u"11300000001"_s;
        QTest::newRow("lead 30, outside both") << 30 << u"07:00"_s << QString();
        QTest::newRow("no lead: the first whatever the time") << 0 << u"20:00"_s << u"11300000001"_s;
    }
    void autoChoice()
    {
        QFETCH(int, before);
        QFETCH(QString, now);
        QFETCH(QString, chosen);
        TestEnv env;
        WorkshopData a;
        a.timeStart = u"09:00"_s;
        a.timeEnd = u"12:00"_s;
        AddWorkshop(*env.dm, a);
        WorkshopData b;
        b.courseId = u"11300000002"_s;
        b.timeStart = u"14:00"_s;
        b.timeEnd = u"16:00"_s;
        AddWorkshop(*env.dm, b);
        // Arguments after the connection are the day, the current time, the lead and lag as time
        // text, and the auto-sync flag; the result is empty when no workshop qualifies, which the
        // comparison maps to a null id.
        const auto row = WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 1), now,
                                                             MinutesToTimeText(before, u":"_s), u"00:00"_s, false);
        QCOMPARE(row ? row->courseId : QString(), chosen);
    }

    // The workshop runs over three days, and its dateBet flags "101" mark the middle day as off.
    void autoChoiceSingle()
    {
        TestEnv env;
        WorkshopData w;
        w.dateEnd = u"2024/05/03"_s;
        w.dateBet = u"101"_s;
        AddWorkshop(*env.dm, w);
        // One workshop and default settings: chosen at any time of its days.
        QVERIFY(WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 1), u"23:00"_s, u"00:00"_s,
                                                    u"00:00"_s, false));
        QVERIFY(WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 3), u"06:00"_s, u"00:00"_s,
                                                    u"00:00"_s, false));
        // "101": the middle day is not a day of the workshop.
        QVERIFY(!WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 2), u"10:00"_s, u"00:00"_s,
                                                     u"00:00"_s, false));
        // With auto-sync and a lead, a single workshop needs the time inside its window.
        QVERIFY(!WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 1), u"18:00"_s, u"00:30"_s,
                                                     u"00:00"_s, true));
        // With auto-sync on and a 30-minute lead, 08:40 is accepted while 18:00 above is refused,
        // so the single workshop now needs the time inside its window.
        QVERIFY(WorkshopChoice::CheckVDefaultChoice(env.dm->Con1(), QDate(2024, 5, 1), u"08:40"_s, u"00:30"_s,
                                                    u"00:00"_s, true));
    }

    // Starting between two courses preselects the one within the switch limit.
    void coursePreselection_data()
    {
        // The courses are 09:00-12:00 and 13:00-16:00. 12:50 is 10 minutes before the afternoon
        // start and 12:10 is 10 minutes after the morning end, so each picks the nearer course.
        // 12:20 is 20 minutes after one and 40 before the other, so nothing is preselected.
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("line");
        QTest::newRow("12:50 -> afternoon") << QTime(12, 50) << u"B001:法規概論(13:00)"_s;
        QTest::newRow("12:20 -> none") << QTime(12, 20) << QString();
        QTest::newRow("12:10 -> morning") << QTime(12, 10) << u"A001:法規概論(09:00)"_s;
    }
    void coursePreselection()
    {
        QFETCH(QTime, start);
        QFETCH(QString, line);
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"12:00"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(u"13:00"_s, u"16:00"_s, u"B001"_s));
        // activate returns false when the desk cannot start, which would make every later check
        // meaningless.
        QVERIFY(k.activate(start));
        QCOMPARE(k.env.state.servedWorkshopKey, key);
        QCOMPARE(k.desk.courseBoxText(), line);
        // With no course preselected, the sign key is the workshop key itself; otherwise it is the
        // workshop id followed by the course code from get_codes.
        QCOMPARE(k.env.state.courseSignKey, line.isEmpty() ? key : u"11300000001"_s + get_codes(line));
        QCOMPARE(k.env.state.selectedCourseCode, get_codes(line));
        QCOMPARE(k.desk.panelClassText(), u"講習：測試講習"_s);
        // The desk timer must run after activation, since later cases rely on timerTick to change
        // course at the right moment.
        QVERIFY(k.desk.timerEnabled());
    }

    // Restarted in a short break: the course running or about to start wins over the one that
    // has just ended, so arriving trainees are not signed out of it.
    void coursePreselectionAfterEnd_data()
    {
        // The courses are 05:35-07:10 and 07:20-09:00 with a 10-minute break. At 07:21 the second
        // is running, and at 07:12 it is about to start. At 07:05 the first still runs, and at
        // 09:10, after both have ended, the second, latest course is kept.
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("line");
        QTest::newRow("07:21, first ended 07:10") << QTime(7, 21) << u"A002:法規概論(07:20)"_s;
        QTest::newRow("07:12, in the break") << QTime(7, 12) << u"A002:法規概論(07:20)"_s;
        QTest::newRow("07:05, first still running") << QTime(7, 5) << u"A001:法規概論(05:35)"_s;
        QTest::newRow("09:10, only the second, ended") << QTime(9, 10) << u"A002:法規概論(07:20)"_s;
    }
    void coursePreselectionAfterEnd()
    {
        QFETCH(QTime, start);
        QFETCH(QString, line);
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"05:35"_s, u"07:10"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(u"07:20"_s, u"09:00"_s, u"A002"_s));
        QVERIFY(k.activate(start));
        QCOMPARE(k.desk.courseBoxText(), line);
        QCOMPARE(k.env.state.courseSignKey, u"11300000001"_s + get_codes(line));
        // Whatever course wins, sign-out must not be the checked kind, so a trainee arriving in
        // the break is not signed out.
        QVERIFY(k.desk.checkedKind() != u"1"_s);
    }

    // The kinds a day offers, and the caption when it offers none.
    void kindAvailability()
    {
        // One course 09:00-16:00 with a noon rest 12:00-13:00 is split into two day slots,
        // 0900-1200 and 1300-1600, and availability "111100" shows kinds 0 to 3 with 4 and 5
        // hidden.
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        CourseData c = course(u"09:00"_s, u"16:00"_s);
        c.noonRS = u"12:00"_s;
        c.noonRE = u"13:00"_s;
        AddCourse(*k.env.dm, key, c);
        QVERIFY(k.activate(QTime(9, 30)));
        QCOMPARE(k.env.state.kindAvailability, u"111100"_s);
        QCOMPARE(k.env.state.dayTimeString, u"090012001300160000000000"_s);
        QVERIFY(k.desk.kindVisible(3));
        QVERIFY(!k.desk.kindVisible(4));

        // A second fixture with signType "000000" and no course: availability and the day string
        // are both all zeros, and activation still succeeds.
        KioskFixture none;
        WorkshopData w;
        w.signType = u"000000"_s;
        AddWorkshop(*none.env.dm, w);
        QVERIFY(none.activate(QTime(9, 30)));
        QCOMPARE(none.env.state.kindAvailability, u"000000"_s);
        QCOMPARE(none.env.state.dayTimeString, u"000000000000000000000000"_s);
    }

    // A kind chosen by hand outside its window is refused with its fixed message.
    void kindClick_data()
    {
        // The course is 09:00-17:00, and activation at 10:00 gives availability "110000", so only
        // sign-in and sign-out exist. A hand click at 08:30 with lead 30 is on the inclusive bound
        // and accepted, while 08:29 is refused. Sign-out is accepted up to 17:00, and at 08:59,
        // before the course starts, it is also refused.
        QTest::addColumn<int>("lead");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("sign-in at 08:30 with lead 30") << 30 << QTime(8, 30) << u"0"_s << true << QString();
        QTest::newRow("sign-in at 08:29 with lead 30") << 30 << QTime(8, 29) << u"0"_s << false
                                                       << u"上課前60分鐘內始得簽到!"_s;
        QTest::newRow("sign-out at 17:00") << 0 << QTime(17, 0) << u"1"_s << true << QString();
        QTest::newRow("sign-out at 17:01") << 0 << QTime(17, 1) << u"1"_s << false << u"下課已逾60分鐘不得簽退!"_s;
        QTest::newRow("sign-out at 08:59") << 0 << QTime(8, 59) << u"1"_s << false << u"下課已逾60分鐘不得簽退!"_s;
    }
    void kindClick()
    {
        QFETCH(int, lead);
        QFETCH(QTime, now);
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        KioskFixture k;
        // The lead is written to the settings before activation so the windows are built with it.
        k.env.settings->writeInt(Keys::SignInLeadMinutes, lead);
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"17:00"_s));
        QVERIFY(k.activate(QTime(10, 0)));
        QCOMPARE(k.env.state.kindAvailability, u"110000"_s);
        // Prompts from activation are dropped so the checks below see only those caused by the
        // click.
        k.env.prompter.clear();
        k.at(now);
        k.desk.kindClick(kind, true);
        QCOMPARE(k.desk.checkedKind(), accepted ? kind : QString());
        // A refusal is never a dialog; the message goes to the panel result title, and it stays
        // null when accepted.
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.desk.result().title, message);
        // Checked by the program instead: refused silently.
        k.desk.clearResult();
        k.env.prompter.clear();
        k.desk.checkKind(kind);
        QCOMPARE(k.desk.checkedKind(), accepted ? kind : QString());
        QVERIFY(k.env.prompter.texts().isEmpty());
        QVERIFY(!k.desk.result().shown());
    }

    // Counters per kind on the buttons; choosing a course recounts and unchecks every kind.
    void countsAndCourseChoice()
    {
        // The last AddSign argument is the stored kind, here "0" for every sign. At 10:00 the
        // morning course A001 is selected, so the sign-in caption counts two: the B001 sign
        // belongs to the other course, and the fourth sign has a different third value and is not
        // counted.
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"12:00"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(u"13:00"_s, u"16:00"_s, u"B001"_s));
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"1"_s, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"2"_s, u"1130501"_s, u"090100"_s, u"0"_s);
        AddSign(*k.env.dm, u"11300000001B00113:00"_s, u"1"_s, u"1130501"_s, u"130000"_s, u"0"_s);
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"3"_s, u"1130430"_s, u"090000"_s, u"0"_s);
        QVERIFY(k.activate(QTime(10, 0)));
        QCOMPARE(k.desk.kindCaption(u"0"_s), u"簽到(2)"_s);
        QCOMPARE(k.desk.kindCaption(u"1"_s), u"簽退(0)"_s);
        k.desk.kindClick(u"0"_s, true);
        QCOMPARE(k.desk.checkedKind(), u"0"_s);
        QCOMPARE(k.desk.courseLines(), (QStringList{u"A001:法規概論(09:00)"_s, u"B001:法規概論(13:00)"_s}));
        // Choosing B001 changes the sign key, recounts to one sign-in, and clears the checked kind
        // set just before.
        k.desk.chooseCourse(u"B001:法規概論(13:00)"_s);
        QCOMPARE(k.env.state.courseSignKey, u"11300000001B00113:00"_s);
        QCOMPARE(k.desk.kindCaption(u"0"_s), u"簽到(1)"_s);
        QCOMPARE(k.desk.checkedKind(), QString());
    }

    // The break switch between 09:00-12:00 and 12:10-16:00 with limit 15.
    void breakSwitchRelease_data()
    {
        // The courses are 09:00-12:00 and a second starting at secondStart, with a 15-minute break
        // limit. At 12:05 a 10-minute break allows the switch, and a 20-minute one refuses it with
        // the limit message. At 10:00, outside any break, the switch is refused with a message
        // naming the short break's span, or silently when no short break exists.
        QTest::addColumn<QString>("secondStart");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("message");
        QTest::newRow("in a short break") << u"12:10"_s << QTime(12, 5) << true << QString();
        QTest::newRow("in a long break") << u"12:20"_s << QTime(12, 5) << false
                                         << u"課間休息限制 15 分鐘內,才會有此功能 "_s;
        QTest::newRow("outside, short break exists") << u"12:10"_s << QTime(10, 0) << false
                                                     << u"時間區間(12:00～12:10) 才會有自動 功能"_s;
        QTest::newRow("outside, no short break") << u"12:20"_s << QTime(10, 0) << false << QString();
    }
    void breakSwitchRelease()
    {
        QFETCH(QString, secondStart);
        QFETCH(QTime, now);
        QFETCH(bool, on);
        QFETCH(QString, message);
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"12:00"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(secondStart, u"16:00"_s, u"B001"_s));
        QVERIFY(k.activate(QTime(10, 0)));
        k.env.prompter.clear();
        k.at(now);
        // autoReleased toggles the break switch; its outcome is read back from breakSwitch()
        // instead of a return value.
        k.desk.autoReleased();
        QCOMPARE(k.desk.breakSwitch().checked, on);
        // Pressed at the door while trainees sign: the panel says it, no dialog waits.
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.desk.result().title, message);
        if (on) {
            // The switch records the ended course's code and the next one's code with its own
            // start time, and leaves no kind checked.
            QCOMPARE(k.desk.breakSwitch().prevCode, u"A00109:00"_s);
            QCOMPARE(k.desk.breakSwitch().nextCode, u"B001"_s + secondStart);
            QCOMPARE(k.desk.checkedKind(), QString());
        }
    }

    // One swipe signs out of the ended course, the next signs into the following one, a third
    // names both times; the next course's start ends the switch and checks "簽到".
    void breakSwitchSigns()
    {
        // The person's entry "56789" is the last five characters of their first field; they signed
        // in to A001 before the break.
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"12:00"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(u"12:10"_s, u"16:00"_s, u"B001"_s));
        AddPerson(*k.env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        QVERIFY(k.activate(QTime(11, 0)));
        k.at(QTime(12, 5));
        k.desk.autoReleased();
        QVERIFY(k.desk.breakSwitch().checked);

        // First swipe in the break: the newest PSIO row is kind 1 under A001, a sign-out of the
        // ended course.
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select IOTYPE || INDEX_KEY from PSIO order by RID desc"_s).toString(),
                 u"111300000001A00109:00"_s);
        k.at(QTime(12, 6, 7));
        // A minute later the next swipe stores kind 0 under B001 with its 12:10 start, a sign-in
        // to the following course.
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select IOTYPE || INDEX_KEY from PSIO order by RID desc"_s).toString(),
                 u"011300000001B00112:10"_s);
        QCOMPARE(k.signCount(), 3);
        k.env.prompter.clear();
        // A third swipe adds no row and opens no dialog; the panel title names the sign-out and
        // sign-in times already stored.
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.signCount(), 3);
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.desk.result().title, u" (上一堂課12:05:00已簽退)   (下一堂課12:06:07已簽到)  "_s);

        // At 12:10:30 the switch is still on; by 12:11 a tick ends it, selects B001 in the course
        // box, and checks sign-in.
        k.at(QTime(12, 10, 30));
        k.desk.timerTick();
        QVERIFY(k.desk.breakSwitch().checked);
        k.at(QTime(12, 11));
        k.desk.timerTick();
        QVERIFY(!k.desk.breakSwitch().checked);
        QCOMPARE(k.desk.courseBoxText(), u"B001:法規概論(12:10)"_s);
        QCOMPARE(k.env.state.selectedCourseCode, u"B00112:10"_s);
        QCOMPARE(k.desk.checkedKind(), u"0"_s);
    }

    // A sign the switch stores under the next course shows that course on the panel, in the
    // list and on the readiness line, not the one in the today's-course box.
    void breakSwitchShowsStoredCourse()
    {
        // The two people's entries are the last five characters of their first fields; only the
        // first has an A001 sign-in.
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(u"09:00"_s, u"12:00"_s, u"A001"_s));
        AddCourse(*k.env.dm, key, course(u"12:10"_s, u"16:00"_s, u"A002"_s));
        AddPerson(*k.env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
        AddPerson(*k.env.dm, key, {u"B223456780"_s, u"陳大文"_s, u"100002"_s, {}, u"學員"_s});
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        QVERIFY(k.activate(QTime(11, 0)));
        QCOMPARE(k.desk.courseBoxText(), u"A001:法規概論(09:00)"_s);
        k.at(QTime(12, 5));
        k.desk.autoReleased();
        QVERIFY(k.desk.breakSwitch().checked);
        const QString first = u"A001:法規概論(09:00)"_s;
        const QString next = u"A002:法規概論(12:10)"_s;
        // The readiness line shows the ended and next course lines joined by an arrow while the
        // switch is on.
        QCOMPARE(k.desk.readinessText(), u"就緒：課間自動切換  "_s + first + u" → "_s + next);

        // Signed in to A001: signed out of it.
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select INDEX_KEY from PSIO order by RID desc"_s).toString(),
                 u"11300000001A00109:00"_s);
        // Cell 4 of the newest list line holds the course line the sign was stored under.
        QCOMPARE(k.desk.lines()[0].cells.value(4), first);
        QVERIFY(k.desk.result().detail.endsWith(first));

        // Nothing in A001: signed in to A002, and shown so.
        k.desk.entryConfirmed(u"56780"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select INDEX_KEY from PSIO order by RID desc"_s).toString(),
                 u"11300000001A00212:10"_s);
        QCOMPARE(k.desk.lines()[0].cells.value(4), next);
        QVERIFY2(k.desk.result().detail.endsWith(next), qPrintable(k.desk.result().detail));
        QVERIFY(!k.desk.result().detail.contains(u"A001"_s));
        QCOMPARE(k.desk.readinessText(), u"就緒：課間自動切換  "_s + first + u" → "_s + next);
    }

    // The ended course's leave kind follows the part of the day it spans.
    void breakSwitchKinds_data()
    {
        // prevIn is the kind of the stored sign-in and prevOut the sign-out kind the switch must
        // use. A course ending after 18:30 having started before it uses 4/5, one spanning 13:00
        // uses 2/3, and otherwise 0/1. So 09:00-13:00 and 13:30-18:30, which end exactly at a
        // mark, give 0/1.
        QTest::addColumn<QString>("prevStart");
        QTest::addColumn<QString>("prevEnd");
        QTest::addColumn<QString>("nextStart");
        QTest::addColumn<QString>("prevIn");
        QTest::addColumn<QString>("prevOut");
        QTest::newRow("morning") << u"09:00"_s << u"12:00"_s << u"12:10"_s << u"0"_s << u"1"_s;
        QTest::newRow("across 13:00") << u"09:00"_s << u"14:00"_s << u"14:10"_s << u"2"_s << u"3"_s;
        QTest::newRow("across 18:30") << u"13:30"_s << u"19:00"_s << u"19:10"_s << u"4"_s << u"5"_s;
        // Ending exactly at the mark is not across it.
        QTest::newRow("ending at 13:00") << u"09:00"_s << u"13:00"_s << u"13:10"_s << u"0"_s << u"1"_s;
        QTest::newRow("ending at 18:30") << u"13:30"_s << u"18:30"_s << u"18:40"_s << u"0"_s << u"1"_s;
    }
    void breakSwitchKinds()
    {
        QFETCH(QString, prevStart);
        QFETCH(QString, prevEnd);
        QFETCH(QString, nextStart);
        QFETCH(QString, prevIn);
        QFETCH(QString, prevOut);
        KioskFixture k;
        const QString key = AddWorkshop(*k.env.dm);
        AddCourse(*k.env.dm, key, course(prevStart, prevEnd, u"A001"_s));
        AddCourse(*k.env.dm, key, course(nextStart, u"21:00"_s, u"B001"_s));
        AddPerson(*k.env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
        // The sign key is the first 11 characters of the workshop key, then the course code and
        // start time, matching the keys the switch looks up.
        AddSign(*k.env.dm, key.left(11) + u"A001"_s + prevStart, u"100001"_s, u"1130501"_s, u"090000"_s, prevIn);
        QVERIFY(k.activate(QTime(10, 0)));
        // Five minutes after the ended course, inside its 10-minute break, so the switch can turn
        // on.
        k.at(QTime::fromString(prevEnd, u"HH:mm"_s).addSecs(5 * 60));
        k.desk.autoReleased();
        QVERIFY(k.desk.breakSwitch().checked);
        QCOMPARE(k.desk.breakSwitch().prevIn, prevIn);
        QCOMPARE(k.desk.breakSwitch().prevOut, prevOut);
        k.desk.entryConfirmed(u"56789"_s);
        // The swipe must store the sign-out under the kind that pairs with the day part of the
        // ended course.
        QCOMPARE(k.env.dm->QueryScalar(u"select IOTYPE from PSIO order by RID desc"_s).toString(), prevOut);
    }
};

// Hands the test class to the registry macro from TestRegistry.h.
TOLVIN_TEST(TestKioskLogic)
#include "tst_kiosklogic.moc"
