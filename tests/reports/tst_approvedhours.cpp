/*
 * Checks the approved-hours calculation, from its static helpers up to the stored tables and the
 * CSV exports. Table-driven cases call RollCallFactor, CoursePattern, ScoreRow and MergeRow with
 * rows made by row(), whose six times are in/out pairs for the morning, noon and night parts. The
 * other cases each build a workshop, courses, persons and signs in a fresh TestEnv and read them
 * with ReadReportInputs. They then run ApprovedHours or AttendanceEvaluation and read IO_SCORE00,
 * IO_RPT200, Booking or the exported files back. Sign dates use the year minus 1911, so 1130501 is
 * 2024-05-01.
 */
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "reports/ApprovedHours.h"
#include "reports/AttendanceEvaluation.h"
#include "reports/ReportFolders.h"
#include "reports/ReportTables.h"

#include "tests/reports/ReportFixtures.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The course number of AddWorkshop's default workshop, whose key is Number + "00".
const QString Id1 = u"A123456789"_s;
const QString Id2 = u"B223456789"_s;
const QString Number = u"11300000001"_s;

// "HHMMSS" texts of a row's six times, "-" for empty: "in1 out1 in2 out2 in3 out3".
EvaluationRow row(const QString& times, const QString& rollCalls = u"- - -"_s)
{
    EvaluationRow r;
    const QStringList t = times.split(u' ');
    const QStringList p = rollCalls.split(u' ');
    // "-" stands for an empty time.
    const auto v = [](const QString& s) { return s == u"-"_s ? QString() : s; };
    // Index i is the part: times 2i and 2i+1 are its in and out, and rollCalls[i] is its roll-call
    // sign. The strings must hold six and three items, as they are indexed without checks.
    for (size_t i = 0; i < 3; ++i) {
        r.iTime[i] = v(t[int(2 * i)]);
        r.oTime[i] = v(t[int(2 * i + 1)]);
        r.pTime[i] = v(p[int(i)]);
    }
    return r;
}

QString score(TDM& dm, const QString& column, const QString& id, const QString& code)
{
    // column is pasted into the SQL text, so only fixed column names are passed; the identifier
    // and course code are bound.
    return dm.QueryScalar(u"select "_s + column + u" from IO_SCORE00 where IDNO = ? and cno4 = ?"_s, {id, code})
        .toString();
}

QStringList csvLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // Drops a leading UTF-8 byte-order mark, so the header line compares as plain text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Lines end in CRLF; empty pieces, such as the one after the last line, are skipped.
    return QString::fromUtf8(bytes).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

} // namespace

class TestApprovedHours : public QObject
{
    Q_OBJECT
private slots:
    void rollCallFactor_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("remark");
        // Roll call at 10:00, deadline 30 minutes.
        QTest::newRow("not configured") << false << QString() << 1 << QString();
        // A blank sign counts as absent.
        QTest::newRow("absent") << true << u"  "_s << 0 << u"點名未到"_s;
        // Any sign before 10:00, even by one second, voids the part.
        QTest::newRow("18 minutes early") << true << u"094200"_s << 0 << u"點名提前簽到"_s;
        QTest::newRow("a second early") << true << u"095959"_s << 0 << u"點名提前簽到"_s;
        QTest::newRow("at the roll call") << true << u"100000"_s << 1 << QString();
        // The deadline 10:30 covers its whole minute, so 103059 still counts and 103100 does not.
        QTest::newRow("exactly at the deadline") << true << u"103000"_s << 1 << QString();
        QTest::newRow("deadline minute, seconds later") << true << u"103059"_s << 1 << QString();
        QTest::newRow("31 minutes late") << true << u"103100"_s << 0 << u"點名簽到超過30分鐘"_s;
    }
    void rollCallFactor()
    {
        QFETCH(bool, configured);
        QFETCH(QString, sign);
        QFETCH(int, factor);
        QFETCH(QString, remark);
        // Starts out non-empty to show that the remark is always written, and cleared when there
        // is nothing to report.
        QString got = u"left over"_s;
        QCOMPARE(ApprovedHours::RollCallFactor(configured, u"10:00"_s, sign, 30, &got), factor);
        QCOMPARE(got, remark);
    }

    void coursePattern_data()
    {
        QTest::addColumn<QString>("S");
        QTest::addColumn<QString>("noon");
        QTest::addColumn<QString>("night");
        QTest::addColumn<QString>("pattern");
        // S is the course start in HHMM plus "59". The three digits flag the morning, noon and
        // night parts.
        QTest::newRow("morning") << u"090059"_s << QString() << QString() << u"100"_s;
        QTest::newRow("afternoon before 17:30") << u"172959"_s << QString() << QString() << u"100"_s;
        // A start from 17:30 on makes an evening course: 172959 gives 100, while 173059 gives 001.
        QTest::newRow("evening from 17:30") << u"173059"_s << QString() << QString() << u"001"_s;
        // A noon break adds the middle part.
        QTest::newRow("noon break") << u"090059"_s << u"120059"_s << QString() << u"110"_s;
        QTest::newRow("evening course with a break") << u"180059"_s << u"200059"_s << QString() << u"011"_s;
        QTest::newRow("whole day") << u"090059"_s << u"120059"_s << u"173059"_s << u"111"_s;
    }
    void coursePattern()
    {
        QFETCH(QString, S);
        QFETCH(QString, noon);
        QFETCH(QString, night);
        QFETCH(QString, pattern);
        QCOMPARE(ApprovedHours::CoursePattern(S, noon, night), pattern);
    }

    void scoreRow_data()
    {
        QTest::addColumn<QString>("unit");  // pattern start end hours noonRS noonRE nightRS nightRE
        QTest::addColumn<QString>("times"); // six times
        QTest::addColumn<QString>("calls"); // roll-call signs
        QTest::addColumn<QString>("rollCallsSet");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("used"); // t1..t6
        QTest::addColumn<QString>("remark");
        // 09:00-09:50 signed from 09:00:30 to 09:46 earns the hour; a sign-out at 09:44 does not.
        QTest::newRow("100 one hour") << u"100 09:00 09:50 1 - - - -"_s << u"090030 094600 - - - -"_s << u"- - -"_s
                                      << u"000"_s << 1 << u"090030 094600 - - - -"_s << QString();
        QTest::newRow("100 one hour, short") << u"100 09:00 09:50 1 - - - -"_s << u"090030 094400 - - - -"_s
                                             << u"- - -"_s << u"000"_s << 0 << u"090030 094400 - - - -"_s << QString();
        // The roll call of part 0 is set but unsigned, so the factor is 0 and the remark says why.
        QTest::newRow("100 roll call missed") << u"100 09:00 09:50 1 - - - -"_s << u"090030 094600 - - - -"_s
                                              << u"- - -"_s << u"100"_s << 0 << u"090030 094600 - - - -"_s
                                              << u"點名未到"_s;
        // 08:30-12:30 is longer than the course, so the hours are capped at its 3.
        QTest::newRow("100 three hours capped") << u"100 09:00 12:00 3 - - - -"_s << u"083000 123000 - - - -"_s
                                                << u"- - -"_s << u"000"_s << 3 << u"083000 123000 - - - -"_s
                                                << QString();
        // 09:10-11:30 falls short of 09:00-12:00 by 30 minutes and still earns all 3 hours.
        QTest::newRow("100 three hours, tolerance") << u"100 09:00 12:00 3 - - - -"_s
                                                    << u"091000 113000 - - - -"_s << u"- - -"_s << u"000"_s << 3
                                                    << u"091000 113000 - - - -"_s << QString();
        QTest::newRow("100 no sign-out") << u"100 09:00 12:00 3 - - - -"_s << u"090000 - - - - -"_s << u"- - -"_s
                                         << u"000"_s << 0 << u"090000 - - - - -"_s << QString();
        // An evening pattern reads only the third pair.
        QTest::newRow("001 evening") << u"001 18:30 21:30 3 - - - -"_s << u"- - - - 183000 213000"_s << u"- - -"_s
                                     << u"000"_s << 3 << u"- - - - 183000 213000"_s << QString();
        // The same times in the first pair are dropped from t and earn nothing.
        QTest::newRow("001 ignores morning signs") << u"001 18:30 21:30 3 - - - -"_s << u"183000 213000 - - - -"_s
                                                   << u"- - -"_s << u"000"_s << 0 << u"- - - - - -"_s << QString();
        // With no morning sign-out, the 13:00 noon arrival is copied into it. Without an afternoon
        // sign-out the row earns 3 of the 6 hours.
        QTest::newRow("110 noon arrival stands for sign-out")
            << u"110 09:00 16:00 6 12:00 13:00 - -"_s << u"090000 - 130000 - - -"_s << u"- - -"_s << u"000"_s << 3
            << u"090000 130000 130000 - - -"_s << QString();
        QTest::newRow("110 both halves") << u"110 09:00 16:00 6 12:00 13:00 - -"_s
                                         << u"090000 120000 130000 160000 - -"_s << u"- - -"_s << u"000"_s << 6
                                         << u"090000 120000 130000 160000 - -"_s << QString();
        // The reverse case: the 12:05 sign-out fills the empty noon arrival, so both halves count
        // for 6 hours.
        QTest::newRow("110 sign-out stands for noon arrival")
            << u"110 09:00 16:00 6 12:00 13:00 - -"_s << u"090000 120500 - 160000 - -"_s << u"- - -"_s << u"000"_s
            << 6 << u"090000 120500 120500 160000 - -"_s << QString();
        // Arriving after the morning ended earns no morning hours (the difference is not taken
        // the other way round).
        QTest::newRow("110 arrival after the morning")
            << u"110 09:00 16:00 6 12:00 13:00 - -"_s << u"140000 150000 - 160000 - -"_s << u"- - -"_s << u"000"_s
            << 1 << u"140000 150000 150000 160000 - -"_s << QString();
        // Part 0's 10:00 roll call is signed on time. Part 1's 14:00 roll call is set but
        // unsigned, so only the morning's 3 hours remain and the remark is set.
        QTest::newRow("110 afternoon roll call missed")
            << u"110 09:00 16:00 6 12:00 13:00 - -"_s << u"090000 120000 130000 160000 - -"_s << u"100000 - -"_s
            << u"110"_s << 3 << u"090000 120000 130000 160000 - -"_s << u"點名未到"_s;
        // An evening course with a night break from 19:30 to 20:00; the second and third pairs
        // cover it for 4 hours.
        QTest::newRow("011 night break") << u"011 17:30 22:00 4 - - 19:30 20:00"_s
                                         << u"- - 173000 193000 200000 220000"_s << u"- - -"_s << u"000"_s << 4
                                         << u"- - 173000 193000 200000 220000"_s << QString();
        // All three parts are signed, but the course has 2 hours, which caps the result.
        QTest::newRow("111 one hour per part, capped")
            << u"111 09:00 21:00 2 12:00 13:00 17:30 18:30"_s << u"090000 120000 130000 173000 183000 210000"_s
            << u"- - -"_s << u"000"_s << 2 << u"090000 120000 130000 173000 183000 210000"_s << QString();
        // Roll calls are set on all parts but signed only at 10:00 and 19:00. The 20 course hours
        // lie above the 7 earned, so no cap applies.
        QTest::newRow("111 roll-call factors")
            << u"111 09:00 21:00 20 12:00 13:00 17:30 18:30"_s << u"090000 120000 130000 173000 183000 210000"_s
            << u"100000 - 190000"_s << u"111"_s << 7 << u"090000 120000 130000 173000 183000 210000"_s
            << QString();
        // Pattern 101 earns no hours and leaves t empty.
        QTest::newRow("other pattern earns nothing")
            << u"101 13:00 21:00 6 - - 17:30 18:30"_s << u"130000 173000 183000 210000 - -"_s << u"- - -"_s
            << u"000"_s << 0 << u"- - - - - -"_s << QString();
    }
    void scoreRow()
    {
        QFETCH(QString, unit);
        QFETCH(QString, times);
        QFETCH(QString, calls);
        QFETCH(QString, rollCallsSet);
        QFETCH(int, hours);
        QFETCH(QString, used);
        QFETCH(QString, remark);
        const QStringList f = unit.split(u' ');
        const auto v = [](const QString& s) { return s == u"-"_s ? QString() : s; };
        const auto hhmm = [](const QString& s) { return s.isEmpty() ? s : s.left(2) + s.mid(3, 2); };
        ScoreUnit u;
        u.pattern = f[0];
        u.timeStart = f[1];
        u.timeEnd = f[2];
        // "09:00" becomes "0900" and then "090059", the S form that CoursePattern reads.
        u.S = hhmm(f[1]) + u"59"_s;
        u.E = hhmm(f[2]);
        u.hours = f[3].toInt();
        u.noonRsTime = v(f[4]);
        u.noonReTime = v(f[5]);
        u.nightRsTime = v(f[6]);
        u.nightReTime = v(f[7]);
        // Break starts take "59" as S does; break ends and E stay plain HHMM.
        u.noonRs = u.noonRsTime.isEmpty() ? QString() : hhmm(u.noonRsTime) + u"59"_s;
        u.noonRe = hhmm(u.noonReTime);
        u.nightRs = u.nightRsTime.isEmpty() ? QString() : hhmm(u.nightRsTime) + u"59"_s;
        u.nightRe = hhmm(u.nightReTime);
        DayConfig day;
        // Roll-call times for each part; the digits of rollCallsSet switch them on.
        const QStringList callTimes{u"10:00"_s, u"14:00"_s, u"19:00"_s};
        for (size_t i = 0; i < 3; ++i) {
            day.rollCallSet[i] = rollCallsSet.at(int(i)) == u'1';
            day.rollCallTimes[i] = callTimes.at(int(i));
        }
        // Default HoursRules.
        const ScoreLine line = ApprovedHours::ScoreRow(u, row(times, calls), day, HoursRules{});
        QCOMPARE(line.gHours, hours);
        QStringList t;
        for (const QString& x : line.t)
            t.append(x.isEmpty() ? u"-"_s : x);
        QCOMPARE(t.join(u' '), used);
        QCOMPARE(line.remark, remark);
    }

    void mergeRow_data()
    {
        QTest::addColumn<bool>("morning");
        QTest::addColumn<bool>("evening");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("merged");
        // Morning ends 12:00, afternoon 12:30-17:30, evening from 18:00.
        QTest::newRow("noon arrival becomes sign-out") << true << false << u"090000 - 121000 - - -"_s
                                                       << u"090000 121000 121000 - - -"_s;
        // 12:30:59 is still within the afternoon start's minute, so it is copied into the empty
        // noon arrival.
        QTest::newRow("sign-out becomes noon arrival") << true << false << u"090000 123059 - - - -"_s
                                                       << u"090000 123059 123059 - - -"_s;
        // 11:59:59 is before the morning end, so nothing moves.
        QTest::newRow("before the morning end") << true << false << u"090000 - 115959 - - -"_s
                                                << u"090000 - 115959 - - -"_s;
        // 12:31:00 is past 12:30, so nothing moves.
        QTest::newRow("after the afternoon start") << true << false << u"090000 - 123100 - - -"_s
                                                   << u"090000 - 123100 - - -"_s;
        // With mergeMorning off, the 12:10 sign stays where it is.
        QTest::newRow("flag off") << false << false << u"090000 - 121000 - - -"_s << u"090000 - 121000 - - -"_s;
        // mergeEvening works the same way between the afternoon end 17:30 and the evening start
        // 18:00: 17:50 fills the empty afternoon sign-out.
        QTest::newRow("evening boundary") << false << true << u"- - 130000 - 175000 -"_s
                                          << u"- - 130000 175000 175000 -"_s;
    }
    void mergeRow()
    {
        QFETCH(bool, morning);
        QFETCH(bool, evening);
        QFETCH(QString, times);
        QFETCH(QString, merged);
        DayConfig day;
        day.mergeMorning = morning;
        day.mergeEvening = evening;
        day.morningEnd = u"1200"_s;
        day.afternoonStart = u"1230"_s;
        day.afternoonEnd = u"1730"_s;
        day.eveningStart = u"1800"_s;
        EvaluationRow r = row(times);
        ApprovedHours::MergeRow(r, day);
        QStringList t;
        for (size_t i = 0; i < 3; ++i)
            t << (r.iTime[i].isEmpty() ? u"-"_s : r.iTime[i]) << (r.oTime[i].isEmpty() ? u"-"_s : r.oTime[i]);
        QCOMPARE(t.join(u' '), merged);
    }

    void dayWindows_data()
    {
        QTest::addColumn<QString>("courses"); // "start end noonRS" separated by "|"
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<bool>("merge");
        // One 09:00-12:00 course without a break flags only the morning; the other windows stay
        // 00:00-00:00.
        QTest::newRow("one morning course") << u"09:00 12:00 -"_s << u"100"_s << u"09:00-12:00 00:00-00:00 00:00-00:00"_s
                                            << false;
        // Noon RS and RE are both 12:00, so the gap between the courses decides: 29 minutes joins
        // them into one 09:00-16:00 window.
        QTest::newRow("gap below the break limit")
            << u"09:00 12:00 12:00|12:29 16:00 12:00"_s << u"110"_s << u"09:00-16:00 00:00-00:00 00:00-00:00"_s
            << false;
        // A gap of exactly 30 minutes splits the windows and sets mergeMorning.
        QTest::newRow("gap equal to the break limit")
            << u"09:00 12:00 12:00|12:30 16:00 12:00"_s << u"110"_s << u"09:00-12:00 12:30-16:00 00:00-00:00"_s
            << true;
        // A one-hour gap also splits them, but mergeMorning stays off.
        QTest::newRow("gap above the break limit")
            << u"09:00 12:00 12:00|13:00 16:00 12:00"_s << u"110"_s << u"09:00-12:00 13:00-16:00 00:00-00:00"_s
            << false;
        // Without a noon break the second course adds no window.
        QTest::newRow("courses without breaks keep the morning only")
            << u"09:00 12:00 -|13:00 16:00 -"_s << u"100"_s << u"09:00-12:00 00:00-00:00 00:00-00:00"_s << false;
        // An 18:40 start flags only the night window.
        QTest::newRow("evening only") << u"18:40 21:00 20:00"_s << u"001"_s
                                      << u"00:00-00:00 00:00-00:00 18:40-21:00"_s << false;
    }
    void dayWindows()
    {
        QFETCH(QString, courses);
        QFETCH(QString, flags);
        QFETCH(QString, windows);
        QFETCH(bool, merge);
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        int n = 0;
        for (const QString& c : courses.split(u'|')) {
            const QStringList f = c.split(u' ');
            // Course codes A100, A101 and so on keep the courses apart; each course has 3 hours.
            CourseData d = ReportCourse(f[0], f[1], 3, u"A"_s + QString::number(100 + n++));
            if (f[2] != u"-"_s) {
                d.noonRS = f[2];
                d.noonRE = f[2];
            }
            AddCourse(dm, key, d);
        }
        ApprovedHours hours(dm, *env.settings, env.prompter);
        const DayConfig day = hours.ComputeDayWindows(ReadReportInputs(dm, *env.settings, key), u"1130501"_s);
        QString gotFlags;
        for (bool b : day.flagged)
            gotFlags += b ? u'1' : u'0';
        QCOMPARE(gotFlags, flags);
        QStringList got;
        for (size_t p = 0; p < 3; ++p)
            got.append(day.windows.starts[p] + u'-' + day.windows.ends[p]);
        QCOMPARE(got.join(u' '), windows);
        QCOMPARE(day.mergeMorning, merge);
        // morningEnd is the morning window's end without its colon: "12:00" gives "1200".
        QCOMPARE(day.morningEnd, day.windows.ends[0].left(2) + day.windows.ends[0].mid(3, 2));
    }

    // The one-hour course of the edge cases, with and without its roll call.
    void oneHourCourse()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        // A 09:00-09:50 course of one hour. The 10:00 course is never signed and is not read back
        // here.
        AddCourse(dm, key, ReportCourse(u"09:00"_s, u"09:50"_s, 1));
        CourseData withCall = ReportCourse(u"10:00"_s, u"10:50"_s, 1, u"A002"_s);
        AddCourse(dm, key, withCall);
        AddPerson(dm, key, ReportPerson(Id1, u"王小明"_s));
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"090030"_s, u"0"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"094600"_s, u"1"_s);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        QVERIFY(hours.ComputeApprovedHours(in));
        QCOMPARE(score(dm, u"gHours"_s, Id1, u"A00109:00"_s).toInt(), 1);
        // Stored times are HH:MM: the 09:00:30 sign-in shows as 09:00 and 09:46:00 as 09:46.
        QCOMPARE(score(dm, u"t1"_s, Id1, u"A00109:00"_s), u"09:00"_s);
        QCOMPARE(score(dm, u"t2"_s, Id1, u"A00109:00"_s), u"09:46"_s);
        QCOMPARE(score(dm, u"TimeStart"_s, Id1, u"A00109:00"_s), u"09:00"_s);
        QCOMPARE(score(dm, u"INDEX_KEY"_s, Id1, u"A00109:00"_s), Number);
        QCOMPARE(score(dm, u"IODATE"_s, Id1, u"A00109:00"_s), u"1130501"_s);
        // IO_RPT200 holds the row under its course code and date, with the credit.
        QCOMPARE(dm.QueryScalar(u"select scr from IO_RPT200 where IDNO = ? and cno4 = ?"_s, {Id1, u"A00109:00"_s})
                     .toInt(),
                 1);

        // Sets a roll call on every course. Nobody signed it, so the hour is lost and Memo2 says
        // why.
        QVERIFY(ExecSqlQuiet(u"update Course set R1 = '09:10'"_s, dm.Con1()));
        QVERIFY(hours.ComputeApprovedHours(in));
        QCOMPARE(score(dm, u"gHours"_s, Id1, u"A00109:00"_s).toInt(), 0);
        QCOMPARE(score(dm, u"Memo2"_s, Id1, u"A00109:00"_s), u"點名未到"_s);
        // Computing the hours raises no prompt.
        QVERIFY(env.prompter.shown().isEmpty());
    }

    void noonCourse()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, ReportNoonCourse());
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        // Kind 2 is the noon arrival. With no morning sign-out it stands for one, so t2 and t3
        // both read 13:00.
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"130000"_s, u"2"_s);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        QVERIFY(hours.ComputeApprovedHours(ReadReportInputs(dm, *env.settings, key)));
        // 3 of the course's 6 Hours.
        QCOMPARE(score(dm, u"gHours"_s, Id1, u"A00109:00"_s).toInt(), 3);
        QCOMPARE(score(dm, u"t2"_s, Id1, u"A00109:00"_s), u"13:00"_s);
        QCOMPARE(score(dm, u"t3"_s, Id1, u"A00109:00"_s), u"13:00"_s);
        QCOMPARE(score(dm, u"Hours"_s, Id1, u"A00109:00"_s).toInt(), 6);
    }

    // Two courses half an hour apart: the noon arrival of the first one's row fills its sign-out.
    void mergeInThePass()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        // Course A ends at 12:00 and B starts at 12:30; this 30-minute gap turns mergeMorning on.
        CourseData a = ReportCourse(u"09:00"_s, u"12:00"_s, 3);
        a.noonRS = u"12:00"_s;
        a.noonRE = u"12:30"_s;
        CourseData b = ReportCourse(u"12:30"_s, u"16:00"_s, 3, u"A002"_s);
        b.noonRS = u"12:00"_s;
        b.noonRE = u"12:30"_s;
        AddCourse(dm, key, a);
        AddCourse(dm, key, b);
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        // The 12:10 noon arrival lies between 12:00 and 12:30, so ComputeApprovedHours copies it
        // into A's oTime.
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"121000"_s, u"2"_s);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        QVERIFY(hours.ComputeDayWindows(in, u"1130501"_s).mergeMorning);
        QVERIFY(hours.ComputeApprovedHours(in));
        QCOMPARE(dm.QueryScalar(u"select oTime from IO_RPT200 where IDNO = ?"_s, {Id1}).toString(), u"121000"_s);

        // The same merge on the stored rows of a date.
        QVERIFY(ExecSqlQuiet(u"update IO_RPT200 set oTime = ''"_s, dm.Con1()));
        // MergeBoundarySigns repeats that copy on the IO_RPT200 rows already stored for the date.
        QVERIFY(hours.MergeBoundarySigns(u"1130501"_s, hours.ComputeDayWindows(in, u"1130501"_s)));
        QCOMPARE(dm.QueryScalar(u"select oTime from IO_RPT200 where IDNO = ?"_s, {Id1}).toString(), u"121000"_s);
    }

    // Without class periods: TotHours caps, first day only. Both the signs under the workshop's
    // own course code and those under the workshop key (the roster's manual sign-in, a kiosk
    // sign) earn the hours; another echelon's signs do not.
    void workshopMode_data()
    {
        QTest::addColumn<QString>("signKey");
        QTest::addColumn<int>("hours");
        QTest::newRow("course code") << Number + u"A00109:00"_s << 3;
        // Signs under the workshop key itself.
        QTest::newRow("workshop key") << Number + u"00"_s << 3;
        // Echelon 01 is not the workshop's 00.
        QTest::newRow("other echelon") << Number + u"01"_s << 0;
    }
    void workshopMode()
    {
        QFETCH(QString, signKey);
        QFETCH(int, hours);
        TestEnv env;
        TDM& dm = *env.dm;
        WorkshopData w;
        // A two-day workshop; only the first day's signs earn hours.
        w.dateEnd = u"2024/05/02"_s;
        const QString key = AddWorkshop(dm, w);
        // AddWorkshop's default echelon is 00.
        QCOMPARE(key, Number + u"00"_s);
        AddPerson(dm, key, ReportPerson(Id1, u"王小明"_s));
        // 08:30 to 17:00 is far more than the 3 hours the Hours column shows, which is what the
        // row earns.
        AddSign(dm, signKey, Id1, u"1130501"_s, u"083000"_s, u"0"_s);
        AddSign(dm, signKey, Id1, u"1130501"_s, u"170000"_s, u"1"_s);
        // The second day does not count.
        AddSign(dm, signKey, Id2, u"1130502"_s, u"090000"_s, u"0"_s);
        AddSign(dm, signKey, Id2, u"1130502"_s, u"170000"_s, u"1"_s);
        ApprovedHours approved(dm, *env.settings, env.prompter);
        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        QVERIFY(approved.ComputeApprovedHours(in));
        // One score row, for Id1 only, filed under course code A00109:00 even for signs made under
        // the workshop key.
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_SCORE00"_s).toInt(), hours > 0 ? 1 : 0);
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_SCORE00 where IDNO = ?"_s, {Id2}).toInt(), 0);
        if (hours > 0) {
            QCOMPARE(score(dm, u"gHours"_s, Id1, u"A00109:00"_s).toInt(), hours);
            QCOMPARE(score(dm, u"Hours"_s, Id1, u"A00109:00"_s).toInt(), 3);
            QCOMPARE(score(dm, u"Subject"_s, Id1, u"A00109:00"_s), u"測試講習"_s);
            // TimeEnd comes from the 17:00 sign-out.
            QCOMPARE(score(dm, u"TimeEnd"_s, Id1, u"A00109:00"_s), u"17:00"_s);
        }
        // The trainee's list agrees with the per-course rows.
        const ApprovedHoursResult permit = approved.PermitHours(in);
        QVERIFY2(permit.ok, qPrintable(permit.error));
        // PermitHours writes the same total into Booking.GHour.
        QCOMPARE(dm.QueryScalar(u"select GHour from Booking where ID = ?"_s, {Id1}).toInt(), hours);
    }

    // Signs dated before the first day are ignored.
    void signsBeforeFirstDay()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, ReportCourse(u"09:00"_s, u"12:00"_s, 3));
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130430"_s, u"090000"_s, u"0"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130430"_s, u"120000"_s, u"1"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id2, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id2, u"1130501"_s, u"120000"_s, u"1"_s);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        QVERIFY(hours.ComputeApprovedHours(ReadReportInputs(dm, *env.settings, key)));
        // Only Id2's signs, dated on the first day 1130501, make rows.
        QCOMPARE(dm.QueryColumnList(u"IDNO"_s, u"select IDNO from IO_SCORE00"_s), QStringList{Id2});
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 1);
    }

    // A workshop key that names no workshop computes nothing from other workshops' signs.
    void unknownWorkshop()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, ReportCourse(u"09:00"_s, u"12:00"_s, 3));
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"120000"_s, u"1"_s);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        // For a key that names no workshop, the call still succeeds and writes nothing.
        QVERIFY(hours.ComputeApprovedHours(ReadReportInputs(dm, *env.settings, u"9990000000100"_s)));
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 0);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        // The class-period evaluation takes the date with a weekday suffix, and likewise succeeds
        // without writing rows.
        const EvaluationResult r =
            eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, u"9990000000100"_s), u"1130501(三)"_s, QString());
        QVERIFY(r.ok);
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 0);
    }

    void tableLayouts()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        ApprovedHours hours(dm, *env.settings, env.prompter);
        // Runs on a workshop without signs; the column layouts are then read from the database.
        QVERIFY(hours.ComputeApprovedHours(ReadReportInputs(dm, *env.settings, key)));
        QStringList cols;
        const QSqlRecord rpt = TableColumns(u"IO_RPT200"_s, dm.Con1());
        for (int i = 0; i < 5; ++i)
            cols.append(rpt.fieldName(i));
        // The first five columns and the last column of IO_RPT200 are fixed; the ones in between
        // are not checked.
        QCOMPARE(cols.join(u','), u"cno2,cno4,IODATE,IDNO,iTime"_s);
        QCOMPARE(rpt.fieldName(rpt.count() - 1), u"JOBTYPE"_s);
        cols.clear();
        const QSqlRecord sc = TableColumns(u"IO_SCORE00"_s, dm.Con1());
        for (int i = 0; i < sc.count(); ++i)
            cols.append(sc.fieldName(i));
        // IO_SCORE00's full column list, in order.
        QCOMPARE(cols.join(u','), u"INDEX_KEY,IDNO,IODATE,cno2,cno4,TimeStart,TimeEnd,Hours,t1,t2,t3,t4,t5,t6,"
                                  "gHours,Subject,Memo2"_s);
    }

    // Both exports: folder below the photo root whatever the sub-folder rule, exact columns,
    // roster sums with electives apart, whole sums of 100 hours and more, quotes kept.
    void exports()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        // The default rule is year-month, yet the exports go to a folder named after the course
        // number.
        QCOMPARE(env.settings->read(Keys::PhotoFolderRule), u"年月"_s);
        const QString key = AddWorkshop(dm);
        // 150 hours, to check sums of three digits.
        CourseData req = ReportCourse(u"09:00"_s, u"12:00"_s, 150);
        // The apostrophe and the double quotes must come through the CSV intact.
        req.subject = u"O'Brien's \"法規\""_s;
        AddCourse(dm, key, req);
        AddCourse(dm, key, ReportCourse(u"13:00"_s, u"14:00"_s, 1, u"B001"_s));
        // CNo2 makes B001 an elective.
        QVERIFY(ExecSqlQuiet(u"update Course set CNo2 = ? where CNo4 = 'B001'"_s, dm.Con1(), {u"選修"_s}));
        AddPerson(dm, key, ReportPerson(Id1, u"王小明"_s));
        AddPerson(dm, key, ReportPerson(Id2, u"李美玲"_s));
        // One minute per hour: the required course earns its whole 150 hours.
        QVERIFY(env.settings->write(MinutesPerHourKey(env.settings->read(Keys::CommissionNo)), u"1"_s));
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"085000"_s, u"0"_s);
        AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, u"121000"_s, u"1"_s);
        AddSign(dm, Number + u"B00113:00"_s, Id1, u"1130501"_s, u"130000"_s, u"0"_s);
        AddSign(dm, Number + u"B00113:00"_s, Id1, u"1130501"_s, u"135000"_s, u"1"_s);

        ApprovedHours hours(dm, *env.settings, env.prompter);
        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        const ApprovedHoursResult perCourse = hours.HoursPerCourse(in);
        QVERIFY2(perCourse.ok, qPrintable(perCourse.error));
        const QString folder = QDir(env.dataFolder()).filePath(u"查核資料檔案/"_s + Number);
        QCOMPARE(QDir::fromNativeSeparators(perCourse.fileName), folder + u"/11300000001_HoursPerCourse.csv"_s);
        // One row per course that Id1 signed; Id2 never signed.
        QCOMPARE(perCourse.scoreRows, 2);
        QStringList lines = csvLines(perCourse.fileName);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u"講習編號,身分證字號,課程科目,日期,開課起時,開課迄時,開課時數,起時,迄時,時數,必選修,課程名稱,備註"_s);
        // The subject field is quoted, with its inner double quotes doubled; the remark at the end
        // is empty.
        QCOMPARE(lines[1], u"11300000001,A123456789,A00109:00,1130501,09:00,12:00,150,08:50,12:10,150,必修,"
                           "\"O'Brien's \"\"法規\"\"\","_s);
        // The elective's row, with the subject given by the builder's default.
        QCOMPARE(lines[2], u"11300000001,A123456789,B00113:00,1130501,13:00,14:00,1,13:00,13:50,1,選修,法規概論,"_s);

        const ApprovedHoursResult permit = hours.PermitHours(in);
        QVERIFY2(permit.ok, qPrintable(permit.error));
        QCOMPARE(QDir::fromNativeSeparators(permit.fileName), folder + u"/11300000001_PermitHours.csv"_s);
        lines = csvLines(permit.fileName);
        // The elective's 1 hour is reported in the last column, apart from the 150 required hours;
        // Id2 has 0 and 0.
        QCOMPARE(lines, (QStringList{u"講習編號,身分證字號,姓名,時數,選修"_s, u"11300000001,A123456789,王小明,150,1"_s,
                                     u"11300000001,B223456789,李美玲,0,0"_s}));
        QCOMPARE(dm.QueryScalar(u"select GHour from Booking where ID = ?"_s, {Id1}).toString(), u"150"_s);
        // GHour must be wide enough to hold 150.
        QVERIFY(ColumnSizeOn(u"Booking"_s, u"GHour"_s, dm.Con1()) >= 3);
        // Id2, without hours, gets Score 0.
        QCOMPARE(dm.QueryScalar(u"select Score from Booking where ID = ?"_s, {Id2}).toString(), u"0"_s);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // The "起時" and "迄時" of the per-course export are the first and the last time the row
    // holds: a course over the noon break ends with its afternoon sign-out when there is one.
    void perCourseSignTimes_data()
    {
        QTest::addColumn<bool>("noonBreak");
        QTest::addColumn<QStringList>("signs"); // "HHMMSS kind"
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The kind-3 sign at 16:05 is the afternoon sign-out and becomes the end time.
        QTest::newRow("110 both sign-outs") << true
                                            << QStringList{u"085500 0"_s, u"120500 1"_s, u"125500 2"_s, u"160500 3"_s}
                                            << u"08:55"_s << u"16:05"_s;
        // Without it, the end is the 12:05 sign-out rather than the 12:55 noon arrival.
        QTest::newRow("110 no afternoon sign-out")
            << true << QStringList{u"085500 0"_s, u"120500 1"_s, u"125500 2"_s} << u"08:55"_s << u"12:05"_s;
        QTest::newRow("100") << false << QStringList{u"085500 0"_s, u"120500 1"_s} << u"08:55"_s << u"12:05"_s;
    }
    void perCourseSignTimes()
    {
        QFETCH(bool, noonBreak);
        QFETCH(QStringList, signs);
        QFETCH(QString, from);
        QFETCH(QString, to);
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, noonBreak ? ReportNoonCourse() : ReportCourse(u"09:00"_s, u"12:00"_s, 3));
        for (const QString& s : signs)
            AddSign(dm, Number + u"A00109:00"_s, Id1, u"1130501"_s, s.section(u' ', 0, 0), s.section(u' ', 1, 1));
        ApprovedHours hours(dm, *env.settings, env.prompter);
        const ApprovedHoursResult r = hours.HoursPerCourse(ReadReportInputs(dm, *env.settings, key));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList lines = csvLines(r.fileName);
        QCOMPARE(lines.size(), 2);
        const QStringList fields = lines[1].split(u',');
        // 13 fields, one for each header column of the export.
        QCOMPARE(fields.size(), 13);
        QCOMPARE(fields[7], from);
        QCOMPARE(fields[8], to);
    }

    void exportFolderCannotBeMade()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        // A file where the photo root should be: the folder cannot be created.
        const QString blocked = QDir(env.root()).filePath(u"blocked"_s);
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(env.settings->write(Keys::ImageFileLocationPath, blocked));
        ApprovedHours hours(dm, *env.settings, env.prompter);
        const ApprovedHoursResult r = hours.HoursPerCourse(ReadReportInputs(dm, *env.settings, key));
        QVERIFY(!r.ok);
        // The failure is reported through the prompter as well as in the result.
        QVERIFY(!env.prompter.shown().isEmpty());
        QVERIFY(env.prompter.lastText().startsWith(u"匯出資料夾無法建立"_s));
    }
};

TOLVIN_TEST(TestApprovedHours)
#include "tst_approvedhours.moc"
