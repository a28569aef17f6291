/*
 * Qt Test cases for attendance evaluation. The first group is table-driven and checks the pure
 * helpers: late and early limits, marks at their boundaries, roll-call hour slots, credited hours
 * and break-based window widening. The other cases each build a fresh TestEnv and seed a workshop,
 * courses, people and sign rows through the fixture builders. They then read ReportInputs, run
 * AttendanceEvaluation::EvaluateClassPeriod, and check the EvaluationResult and the IO_RPT200
 * sheet and IO_RPT300 credit tables. Seeding must come before the evaluation, and the tables are
 * read only after it; the two-PC case needs a server connection and skips itself otherwise.
 */
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "reports/AttendanceEvaluation.h"
#include "reports/AttendanceRules.h"
#include "stores/ReportStore.h"
#include "app/TDM.h"
#include "reports/ReportInputs.h"

#include "tests/reports/ReportFixtures.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Roster IDs shared by several cases; Teacher becomes the course's teacherID in signPass, so it is
// the one expected lecturer.
const QString Id1 = u"A123456789"_s;
const QString Id2 = u"B223456789"_s;
const QString Teacher = u"C123456789"_s;

// One value of the IO_RPT200 row of `id`.
QString rpt(TDM& dm, const QString& column, const QString& id)
{
    // The column name is pasted into the SQL text, so only the fixed column names used by these
    // tests go there; the ID is bound as a parameter.
    return dm.QueryScalar(u"select "_s + column + u" from IO_RPT200 where IDNO = ?"_s, {id}).toString();
}

// Field names come in the order TableColumns reports them on the first connection, so tableLayouts
// can pin both the names and their order.
QStringList columnsOf(TDM& dm, const QString& table)
{
    QStringList names;
    const QSqlRecord rec = TableColumns(table, dm.Con1());
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

} // namespace

class TestAttendanceEvaluation : public QObject
{
    Q_OBJECT
private slots:
    // Late limit is the start plus the tolerance with seconds 59, for example 09:00 + 15 min gives
    // 091559. Early limit is the end minus the tolerance as HHMM, so 12:00 gives 1145, and 10:10
    // gives 0955 across the hour. An empty window gives 001559 and 0015.
    void limits_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("late");
        QTest::addColumn<QString>("early");
        QTest::newRow("morning") << u"09:00"_s << u"12:00"_s << u"091559"_s << u"1145"_s;
        QTest::newRow("carry into the hour") << u"09:50"_s << u"10:10"_s << u"100559"_s << u"0955"_s;
        QTest::newRow("no window") << QString() << QString() << u"001559"_s << u"0015"_s;
    }
    void limits()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, late);
        QFETCH(QString, early);
        QCOMPARE(LateLimit(start, u"0015"_s), late);
        QCOMPARE(EarlyLimit(end, u"0015"_s), early);
    }

    // A time equal to the late limit is still on time, and one second past it is late. A time one
    // second before the early limit is early, while a time exactly at the early limit is not.
    void marksAtBoundaries_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("early");
        // Limits 091559 (late) and 1145 (early).
        QTest::newRow("in time") << u"091559"_s << false << true;
        QTest::newRow("one second late") << u"091600"_s << true << true;
        QTest::newRow("early by a second") << u"114459"_s << true << true;
        QTest::newRow("at the early limit") << u"114500"_s << true << false;
    }
    void marksAtBoundaries()
    {
        QFETCH(QString, time);
        QFETCH(bool, late);
        QFETCH(bool, early);
        QCOMPARE(IsLate(time, u"091559"_s), late);
        QCOMPARE(IsEarly(time, u"1145"_s), early);
    }

    // Hours 00–12 fall in slot 0, 13–18 in slot 1 and 19–23 in slot 2; the rows probe both edges
    // of each slot.
    void rollCallSlots_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("slot");
        QTest::newRow("midnight") << u"000000"_s << 0;
        QTest::newRow("end of hour 12") << u"125959"_s << 0;
        QTest::newRow("hour 13") << u"130000"_s << 1;
        QTest::newRow("end of hour 18") << u"185959"_s << 1;
        QTest::newRow("hour 19") << u"190000"_s << 2;
        QTest::newRow("late evening") << u"233000"_s << 2;
    }
    void rollCallSlots()
    {
        QFETCH(QString, time);
        QFETCH(int, slot);
        // Both sets of texts file by the same hours.
        QCOMPARE(RollCallSlot(time, u"12:45"_s, u"18:45"_s), slot);
        QCOMPARE(RollCallSlot(time, u"12:00"_s, u"18:00"_s), slot);
    }

    // Each unit is credited against a 0015 tolerance and a 45-minute threshold. 13:35 to 14:20
    // inside 13:30–14:20 is 45 minutes and earns the hour, while 13:36 leaves 44 and earns none.
    // 09:10–11:40 in a three-hour unit earns 2, and 08:50–12:10 earns all 3. In these rows,
    // positions list only credited one-hour units.
    void creditHours_data()
    {
        QTest::addColumn<QString>("units"); // "start end hours" separated by "|"
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("one hour, 45 minutes") << u"13:30 14:20 1"_s << u"133500"_s << u"142000"_s << 1 << QList<int>{1};
        QTest::newRow("one hour, 44 minutes") << u"13:30 14:20 1"_s << u"133600"_s << u"142000"_s << 0 << QList<int>{};
        QTest::newRow("three hours with tolerance") << u"09:00 12:00 3"_s << u"091000"_s << u"114000"_s << 2
                                                    << QList<int>{};
        QTest::newRow("three hours, full") << u"09:00 12:00 3"_s << u"085000"_s << u"121000"_s << 3 << QList<int>{};
        QTest::newRow("sum over the day") << u"09:00 10:00 1|10:00 11:00 1|11:00 13:00 2"_s << u"085500"_s
                                          << u"130500"_s << 4 << QList<int>{1, 2};
        // Presence 09:00–10:00 covers the first unit only, so the 14:00 unit gets no credit and
        // only position 1 is marked.
        QTest::newRow("presence misses a unit") << u"09:00 10:00 1|14:00 15:00 1"_s << u"090000"_s << u"100000"_s
                                                << 1 << QList<int>{1};
        QTest::newRow("zero hours") << u"09:00 12:00 0"_s << u"090000"_s << u"120000"_s << 0 << QList<int>{};
        // A blank arrival credits nothing even though the leave time covers the whole unit.
        QTest::newRow("no arrival") << u"09:00 12:00 3"_s << u"  "_s << u"120000"_s << 0 << QList<int>{};
    }
    void creditHours()
    {
        QFETCH(QString, units);
        QFETCH(QString, arrival);
        QFETCH(QString, leave);
        QFETCH(int, hours);
        QFETCH(QList<int>, marked);
        QList<CreditUnit> list;
        for (const QString& u : units.split(u'|')) {
            const QStringList f = u.split(u' ');
            // Units are numbered from 1 in the order given; the fields are start, end and whole
            // hours.
            list.append({int(list.size()) + 1, f[0], f[1], f[2].toInt()});
        }
        QList<int> positions;
        QCOMPARE(CreditHours(arrival, leave, list, u"0015"_s, 45, &positions), hours);
        QCOMPARE(positions, marked);
    }

    // Break limit 00:30. A 29-minute gap stretches part 1 to the next row's end. A gap of exactly
    // 30 minutes neither extends nor opens a part. A 31-minute gap opens part 2.
    void breakWalk_data()
    {
        QTest::addColumn<QString>("rows"); // "S E" separated by "|"
        QTest::addColumn<QString>("windows"); // "s1-e1 s2-e2 s3-e3"
        QTest::newRow("below the limit extends") << u"09:00 10:00|10:29 11:00"_s << u"09:00-11:00 - -"_s;
        QTest::newRow("equal to the limit changes nothing") << u"09:00 10:00|10:30 11:00"_s << u"09:00-10:00 - -"_s;
        QTest::newRow("above the limit opens part 2") << u"09:00 10:00|10:31 11:00"_s << u"09:00-10:00 10:31-11:00 -"_s;
        // Two long gaps open parts 2 and 3, the 10-minute gap stretches part 3 to 15:00, and the
        // 16:00 row after another long gap has no fourth part to go to.
        QTest::newRow("third part, then extended")
            << u"09:00 10:00|11:00 12:00|13:00 14:00|14:10 15:00|16:00 17:00"_s
            << u"09:00-10:00 11:00-12:00 13:00-15:00"_s;
    }
    void breakWalk()
    {
        QFETCH(QString, rows);
        QFETCH(QString, windows);
        QList<std::pair<QString, QString>> list;
        for (const QString& r : rows.split(u'|'))
            list.append({r.section(u' ', 0, 0), r.section(u' ', 1, 1)});
        PartWindows w;
        // Part 1 is seeded from the first row before the walk; ExtendWindows only widens or opens
        // parts from there.
        w.starts[0] = list.first().first;
        w.ends[0] = list.first().second;
        ExtendWindows(w, list, u"00:30"_s);
        QStringList got;
        for (size_t p = 0; p < 3; ++p)
            got.append(w.starts[p].isEmpty() ? u"-"_s : w.starts[p] + u'-' + w.ends[p]);
        QCOMPARE(got.join(u' '), windows);
    }

    // A class period: latest sign per kind wins, marks stay, roll calls by hour, credit on leave.
    void signPass()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        // Photos on sign are switched on, so the picture columns are filled with file names;
        // photosOffAndNoSigns shows them empty when the setting is left alone.
        env.settings->writeBool(Keys::PhotoOnSign, true);
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, ReportCourse(u"09:00"_s, u"12:00"_s, 3));
        QVERIFY(ExecSqlQuiet(u"update Course set teacherID = ?"_s, dm.Con1(), {Teacher}));
        AddPerson(dm, key, ReportPerson(Id1, u"王小明"_s));
        AddPerson(dm, key, ReportPerson(Id2, u"李美玲"_s));
        AddPerson(dm, key, ReportPerson(u"D123456789"_s, u"張志強"_s));
        AddPerson(dm, key, ReportPerson(Teacher, u"陳老師"_s, u"講師"_s));
        // The sign key is the first 11 characters of the workshop key followed by the period code,
        // as twoPcsEvaluateAtOnce builds it; r.signPrefix must equal it.
        const QString signKey = u"11300000001A00109:00"_s;
        const QString day = u"1130501"_s;
        AddSign(dm, signKey, Id1, day, u"085510"_s, u"0"_s);
        // The later sign-in at 09:20 replaces iTime and is past 091559, hence late. The optional
        // last argument is the source code, which appears in the photo name; without it the names
        // show KB.
        AddSign(dm, signKey, Id1, day, u"092000"_s, u"0"_s, u"SC"_s);
        // 11:44:59 is before the 1145 early limit, so this sign-out marks early leave before the
        // 11:50 sign-out replaces oTime.
        AddSign(dm, signKey, Id1, day, u"114459"_s, u"1"_s);
        AddSign(dm, signKey, Id1, day, u"115000"_s, u"1"_s);
        // Roll calls at 12:59:59, 13:00:00 and 19:00:00 land in slots 0, 1 and 2, filling
        // pTime1–pTime3 and giving rollCalls {1,1,1}.
        AddSign(dm, signKey, Id1, day, u"125959"_s, u"9"_s);
        AddSign(dm, signKey, Id1, day, u"130000"_s, u"9"_s);
        AddSign(dm, signKey, Id1, day, u"190000"_s, u"9"_s);
        AddSign(dm, signKey, Id1, day, u"130500"_s, u"2"_s);
        AddSign(dm, signKey, Id1, day, u"130600"_s, u"3"_s);
        AddSign(dm, signKey, Id2, day, u"085900"_s, u"0"_s);
        AddSign(dm, signKey, Id2, day, u"114500"_s, u"1"_s);
        AddSign(dm, signKey, Teacher, day, u"085000"_s, u"0"_s);
        // Another course and another day are not part of the evaluation.
        AddSign(dm, u"11300000001B00113:00"_s, u"D123456789"_s, day, u"130000"_s, u"0"_s);
        AddSign(dm, signKey, u"D123456789"_s, u"1130502"_s, u"090000"_s, u"0"_s);

        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        int steps = 0;
        int maximum = -1;
        bool hidden = false;
        // The callbacks set the maximum, count steps and note hiding. The 12 asserted below equals
        // the sign rows of this key and day: 9 for Id1, 2 for Id2 and 1 for the teacher.
        const ReportProgress progress{[&](int m) { maximum = m; }, [&](int) { ++steps; }, [&] { hidden = true; }};
        // The picked text is an ROC date with its weekday: 1130501 is year 113, which plus 1911
        // gives the 2024/05/01 asserted for r.date.
        const EvaluationResult r = eval.EvaluateClassPeriod(in, u"1130501(三)"_s, u"A00109:00"_s, progress);
        QVERIFY(r.ok);
        QVERIFY(env.prompter.shown().isEmpty());
        QCOMPARE(maximum, 12);
        QCOMPARE(steps, 12);
        QVERIFY(hidden);
        QCOMPARE(r.signPrefix, signKey);
        QCOMPARE(r.date, u"2024/05/01"_s);
        QCOMPARE(r.rocDate, day);
        QCOMPARE(r.lecturerId, Teacher);
        QCOMPARE(r.partFlags, u"110000"_s);

        QCOMPARE(rpt(dm, u"iTime"_s, Id1), u"092000"_s);
        QCOMPARE(rpt(dm, u"istat"_s, Id1), u"遲到"_s);
        QCOMPARE(rpt(dm, u"oTime"_s, Id1), u"115000"_s);
        QCOMPARE(rpt(dm, u"ostat"_s, Id1), u"早退"_s); // kept from the earlier sign-out
        // Photo names join the workshop key, ID, ROC day, sign time, sign kind and source code,
        // then .jpg.
        QCOMPARE(rpt(dm, u"ipic"_s, Id1), key + Id1 + day + u"0920000SC.jpg"_s);
        QCOMPARE(rpt(dm, u"opic"_s, Id1), key + Id1 + day + u"1150001KB.jpg"_s);
        QCOMPARE(rpt(dm, u"pTime1"_s, Id1), u"125959"_s);
        QCOMPARE(rpt(dm, u"pTime2"_s, Id1), u"130000"_s);
        QCOMPARE(rpt(dm, u"pTime3"_s, Id1), u"190000"_s);
        QCOMPARE(rpt(dm, u"ppic3"_s, Id1), key + Id1 + day + u"1900009KB.jpg"_s);
        // No part 2 on this period: any noon arrival is late, no noon leave is early.
        QCOMPARE(rpt(dm, u"istat2"_s, Id1), u"遲到"_s);
        QCOMPARE(rpt(dm, u"ostat2"_s, Id1), QString());
        // 09:20-11:50 widened by 15 minutes each side: 09:05-12:00 is 2 whole hours.
        QCOMPARE(rpt(dm, u"scr"_s, Id1).toInt(), 2);
        // Id2 signed in at 08:59 and out exactly at 11:45, so neither mark is set and all 3 hours
        // are credited.
        QCOMPARE(rpt(dm, u"istat"_s, Id2), QString());
        QCOMPARE(rpt(dm, u"ostat"_s, Id2), QString());
        QCOMPARE(rpt(dm, u"scr"_s, Id2).toInt(), 3);
        QCOMPARE(rpt(dm, u"JOBTYPE"_s, Teacher), u"講師"_s);
        QCOMPARE(rpt(dm, u"JOBTYPE"_s, Id2), u"學員"_s);
        // Three sheet rows: both trainees and the teacher, each of whom signed; D without a
        // matching sign has none.
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 3);

        QCOMPARE(r.lecturers, QStringList{Teacher});
        QCOMPARE(r.lecturerListText(), u"('C123456789' )"_s);
        // Four people are on the roster but expected is 3, and the teacher's sign is not among the
        // 2 present, so the lecturer is kept out of these counts.
        QCOMPARE(r.expected, 3);
        QCOMPARE(r.present, 2);
        QCOMPARE(r.absent, 1);
        QCOMPARE(r.rollCalls, (std::array<int, 3>{1, 1, 1}));
    }

    // Two PCs on one server evaluate at once, each its own workshop: each reads its own sheet rows,
    // whichever ran last.
    void twoPcsEvaluateAtOnce()
    {
        TestEnv env;
        // The work tables are shared between connections only on a server database.
        if (!env.onServer())
            QSKIP("the report's work tables are shared only on the server");
        TDM& first = *env.dm;
        // A second TDM opened on the server connection stands for the second PC.
        TDM second(env.paths->templateFile());
        QString error;
        QVERIFY2(second.openWorkingNet(env.settings->read(Keys::NetDBConnection), &error), qPrintable(error));
        WorkshopData other;
        other.courseId = u"11300000002"_s;
        // The second workshop's course ID differs, so its first 11 characters, and thus its sign
        // keys, differ from the first's.
        const QStringList keys{AddWorkshop(first), AddWorkshop(first, other)};
        const QList<QStringList> people{{Id1, Id2}, {u"D123456789"_s, u"E223456789"_s, u"F123456789"_s}};
        for (int w = 0; w < 2; ++w) {
            AddCourse(first, keys[w], {});
            for (const QString& id : people[w]) {
                AddPerson(first, keys[w], ReportPerson(id, u"學員"_s + id.left(1)));
                // Sign time 085000 for workshop 0 and 085100 for workshop 1, so each sheet row
                // shows which run wrote it.
                AddSign(first, keys[w].left(11) + u"A00109:00"_s, id, u"1130501"_s, u"085"_s + QString::number(w)
                        + u"00"_s, u"0"_s);
            }
        }
        TDM* pcs[2] = {&first, &second};
        const auto evaluate = [&](int pc) {
            AttendanceEvaluation eval(*pcs[pc], *env.settings, env.prompter);
            return eval.EvaluateClassPeriod(ReadReportInputs(*pcs[pc], *env.settings, keys[pc]), u"1130501(三)"_s,
                                            u"A00109:00"_s)
                .ok;
        };
        const auto sheet = [&](int pc) {
            // Each sheet is read through its own PC's connection; the checks below show each still
            // holds its own run's rows.
            return pcs[pc]->QueryColumnList({}, u"select IDNO || ' ' || iTime from IO_RPT200 order by IDNO"_s);
        };
        const auto expected = [&](int pc) {
            QStringList rows;
            for (const QString& id : people[pc])
                rows.append(id + u" 085"_s + QString::number(pc) + u"00"_s);
            return rows;
        };
        // The first PC's run is under way (its tables filled) when the second one's starts.
        QVERIFY(evaluate(0));
        QVERIFY(evaluate(1));
        QCOMPARE(sheet(0), expected(0));
        QCOMPARE(sheet(1), expected(1));
        // And again the other way round: each run is made anew on its own PC only.
        QVERIFY(evaluate(0));
        QCOMPARE(sheet(1), expected(1));
        QCOMPARE(sheet(0), expected(0));
    }

    void photosOffAndNoSigns()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, {});
        // Four trainees and no signs: nothing is written to the sheet, and all four are absent.
        AddTrainees(dm, key, 4);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        const ReportInputs in = ReadReportInputs(dm, *env.settings, key);
        EvaluationResult r = eval.EvaluateClassPeriod(in, u"1130501(三)"_s, u"A00109:00"_s);
        QVERIFY(r.ok);
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 0);
        QCOMPARE(r.present, 0);
        QCOMPARE(r.absent, 4);
        QCOMPARE(r.lecturerListText(), QString());

        // These signs are added after the inputs were read, yet the second run sees them, so signs
        // are read at evaluation time and not from ReportInputs.
        AddSign(dm, u"11300000001A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(dm, u"11300000001A00109:00"_s, Id1, u"1130501"_s, u"100000"_s, u"9"_s);
        r = eval.EvaluateClassPeriod(in, u"1130501(三)"_s, u"A00109:00"_s);
        QCOMPARE(rpt(dm, u"iTime"_s, Id1), u"090000"_s);
        // Photo on sign is left at its default here, and the picture columns stay empty.
        QCOMPARE(rpt(dm, u"ipic"_s, Id1), QString());
        QCOMPARE(rpt(dm, u"ppic1"_s, Id1), QString());
        // A signer who is not on the roster counts as present.
        QCOMPARE(r.present, 1);
        QCOMPARE(r.absent, 3);
    }

    // Signers who are not on the roster (an empty roster, two signers) leave no one absent.
    void absentNeverNegative()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, {});
        AddSign(dm, u"11300000001A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(dm, u"11300000001A00109:00"_s, Id2, u"1130501"_s, u"090500"_s, u"0"_s);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        const EvaluationResult r =
            eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key), u"1130501(三)"_s, u"A00109:00"_s);
        QVERIFY(r.ok);
        // An empty roster with two signers gives expected 0 and present 2; absent is held at 0
        // instead of going to −2.
        QCOMPARE(r.expected, 0);
        QCOMPARE(r.present, 2);
        QCOMPARE(r.absent, 0);
    }

    void abortTouchesNothing()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, {});
        // A stand-alone IO_RPT200 with one row is made first, so the test can see whether the run
        // touches it.
        QVERIFY(ExecSqlQuiet(u"create table IO_RPT200 (IDNO char(10))"_s, dm.Con1()));
        QVERIFY(ExecSqlQuiet(u"insert into IO_RPT200 (IDNO) values ('kept')"_s, dm.Con1()));
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        // With this picked text and an empty period code the run reports aborted. The existing row
        // survives, IO_RPT300 is not created, and no prompt is shown.
        const EvaluationResult r =
            eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key), u"abort"_s, QString());
        QVERIFY(r.aborted);
        QVERIFY(!r.ok);
        QCOMPARE(dm.QueryScalar(u"select IDNO from IO_RPT200"_s).toString(), u"kept"_s);
        QVERIFY(!dm.TableExists(u"IO_RPT300"_s));
        QVERIFY(env.prompter.shown().isEmpty());
    }

    void noonSplit()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        // ReportNoonCourse yields a morning and an afternoon part; the windows and limits below
        // follow the limits rule, for example 13:00 + 15 min gives 131559.
        AddCourse(dm, key, ReportNoonCourse());
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        QString flags;
        const PartWindows w =
            eval.ComputeCourseWindows(ReadReportInputs(dm, *env.settings, key), u"2024/05/01"_s, u"A00109:00"_s, &flags);
        QCOMPARE(flags.left(6), u"111100"_s);
        QCOMPARE(w.starts[0], u"09:00"_s);
        QCOMPARE(w.ends[0], u"12:00"_s);
        QCOMPARE(w.starts[1], u"13:00"_s);
        QCOMPARE(w.ends[1], u"16:00"_s);
        QCOMPARE(w.lateLimits[1], u"131559"_s);
        QCOMPARE(w.earlyLimits[0], u"1145"_s);
        // The unused third part keeps an empty start and gets the same no-window limits 001559 and
        // 0015 as the limits test.
        QCOMPARE(w.starts[2], QString());
        QCOMPARE(w.lateLimits[2], u"001559"_s);
        QCOMPARE(w.earlyLimits[2], u"0015"_s);
    }

    // Without class periods the workshop's first day is evaluated with its own times for the
    // parts its sign-kind selection offers.
    void workshopWithoutPeriods()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        // A two-day workshop ending at 16:00 whose sign-kind selection 110011 offers parts 1 and
        // 3.
        WorkshopData w = ReportWorkshop(u"2024/05/01"_s, u"2024/05/02"_s);
        w.timeEnd = u"16:00"_s;
        w.signType = u"110011"_s;
        const QString key = AddWorkshop(dm, w);
        AddTrainees(dm, key, 2);
        AddSign(dm, key, Id1, u"1130501"_s, u"091600"_s, u"0"_s);
        AddSign(dm, key, Id1, u"1130501"_s, u"154400"_s, u"1"_s);
        // A kind-5 sign at 15:00 is before the third part's 1545 early limit and marks ostat3 as
        // early.
        AddSign(dm, key, Id1, u"1130501"_s, u"150000"_s, u"5"_s);
        AddSign(dm, key, Id2, u"1130502"_s, u"090000"_s, u"0"_s);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        QVERIFY(!AttendanceEvaluation::HasClassPeriods(dm, key));
        // The picked date 1130502 and code X00110:00 give way to the workshop's first day, and the
        // prefix is the 11-character workshop part alone with no lecturer.
        const EvaluationResult r = eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key),
                                                            u"1130502(四)"_s, u"X00110:00"_s);
        QVERIFY(r.ok);
        QCOMPARE(r.pickedDateText, u"1130501(三)"_s);
        QCOMPARE(r.rocDate, u"1130501"_s);
        QCOMPARE(r.signPrefix, u"11300000001"_s);
        QCOMPARE(r.lecturerId, QString());
        QCOMPARE(r.partFlags, u"110011"_s);
        QCOMPARE(r.windows.lateLimits[0], u"091559"_s);
        // Part 2 is not offered by the selection, so its late limit stays empty.
        QCOMPARE(r.windows.lateLimits[1], QString());
        QCOMPARE(r.windows.earlyLimits[2], u"1545"_s);
        QCOMPARE(rpt(dm, u"istat"_s, Id1), u"遲到"_s);
        QCOMPARE(rpt(dm, u"ostat"_s, Id1), u"早退"_s);
        QCOMPARE(rpt(dm, u"ostat3"_s, Id1), u"早退"_s);
        // The workshop's TotHours (3) over 09:00-16:00.
        QCOMPARE(rpt(dm, u"scr"_s, Id1).toInt(), 6);
        // Id2 signed only on the second day, which is not evaluated, so Id1's row is the only one.
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT200"_s).toInt(), 1);
    }

    // Several days: the picked date is evaluated.
    void pickedDateOfLongerWorkshop()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm, ReportWorkshop(u"2024/05/01"_s, u"2024/05/03"_s));
        // The only course sits on the second day of a three-day workshop.
        AddCourse(dm, key, ReportCourse(u"09:00"_s, u"12:00"_s, 3, u"A001"_s, u"2024/05/02"_s));
        AddSign(dm, u"11300000001A00109:00"_s, Id1, u"1130501"_s, u"090000"_s, u"0"_s);
        AddSign(dm, u"11300000001A00109:00"_s, Id2, u"1130502"_s, u"090000"_s, u"0"_s);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        const EvaluationResult r = eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key),
                                                            u"1130502(四)"_s, u"A00109:00"_s);
        QCOMPARE(r.date, u"2024/05/02"_s);
        // Only Id2 signed on 1130502, so only that row is written; Id1's first-day sign is
        // ignored.
        QCOMPARE(dm.QueryScalar(u"select IDNO from IO_RPT200"_s).toString(), Id2);
    }

    // Nine one-hour courses in a day all keep their marks.
    void moreThanEightCreditedCourses()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        // Nine courses from 08:00–08:50 to 16:00–16:50, coded A108 to A116.
        for (int h = 8; h < 17; ++h)
            AddCourse(dm, key, ReportCourse(PadTime(h), PadTime(h).replace(u":00"_s, u":50"_s), 1,
                                      u"A"_s + QString::number(100 + h)));
        // Both signs use the first period's key, and 07:55 to 17:00 covers all nine courses, so
        // scr is 9.
        AddSign(dm, u"11300000001A10808:00"_s, Id1, u"1130501"_s, u"075500"_s, u"0"_s);
        AddSign(dm, u"11300000001A10808:00"_s, Id1, u"1130501"_s, u"170000"_s, u"1"_s);
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        const EvaluationResult r = eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key),
                                                            u"1130501(三)"_s, u"A10808:00"_s);
        QVERIFY(r.ok);
        QVERIFY(env.prompter.shown().isEmpty());
        QCOMPARE(rpt(dm, u"scr"_s, Id1).toInt(), 9);
        QSqlQuery q(dm.Con1());
        // One credit row for Id1 and the day, with cos1–cos9 all V. A single course gives only
        // cos1–cos8 in tableLayouts, so the table gets a ninth column here.
        QVERIFY(q.exec(u"select * from IO_RPT300"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(u"IDNO"_s).toString(), Id1);
        QCOMPARE(q.value(u"IODATE"_s).toString(), u"2024/05/01"_s);
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(q.value(u"cos"_s + QString::number(i)).toString(), u"V"_s);
        QVERIFY(!q.next());
    }

    void tableLayouts()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        const QString key = AddWorkshop(dm);
        AddCourse(dm, key, {});
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        QVERIFY(eval.EvaluateClassPeriod(ReadReportInputs(dm, *env.settings, key), u"1130501(三)"_s,
                                         u"A00109:00"_s)
                    .ok);
        // Pins the sheet layout in order: three parts of in/out time, picture and status, then
        // three roll calls with their pictures and status, three credit columns and JOBTYPE.
        QCOMPARE(columnsOf(dm, u"IO_RPT200"_s).join(u','),
                 u"IDNO,iTime,oTime,ipic,opic,istat,ostat,iTime2,oTime2,ipic2,opic2,istat2,ostat2,iTime3,oTime3,"
                 "ipic3,opic3,istat3,ostat3,pTime1,pTime2,pTime3,ppic1,ppic2,ppic3,pstat1,pstat2,pstat3,scr,scr2,"
                 "scr3,JOBTYPE"_s);
        // With one course the credit table has cos1 to cos8.
        QCOMPARE(columnsOf(dm, u"IO_RPT300"_s).join(u','), u"IDNO,IODATE,cos1,cos2,cos3,cos4,cos5,cos6,cos7,cos8"_s);
    }

    void markCourseCredit()
    {
        TestEnv env;
        TDM& dm = *env.dm;
        // The credit table is recreated with CreditColumns(0), yet marking position 10 below
        // succeeds and cos10 reads V.
        QVERIFY(ReportStore(dm.Con1()).recreate(ReportStore::Rpt300, ReportStore::CreditColumns(0)));
        AttendanceEvaluation eval(dm, *env.settings, env.prompter);
        // The ID contains a quote, so marking has to handle it. Two marks for the same ID and date
        // share one row, and a new date adds a second, giving a count of 2.
        QVERIFY(eval.MarkCourseCredit(u"O'Neil"_s, u"2024/05/01"_s, 2));
        QVERIFY(eval.MarkCourseCredit(u"O'Neil"_s, u"2024/05/01"_s, 10));
        QVERIFY(eval.MarkCourseCredit(u"O'Neil"_s, u"2024/05/02"_s, 1));
        QCOMPARE(dm.QueryScalar(u"select count(*) from IO_RPT300"_s).toInt(), 2);
        QCOMPARE(dm.QueryScalar(u"select cos2 || cos10 from IO_RPT300 where IODATE = '2024/05/01'"_s).toString(),
                 u"VV"_s);
        // Unmarked positions stay NULL, shown here as "-" through COALESCE.
        QCOMPARE(dm.QueryScalar(u"select COALESCE(cos1, '-') from IO_RPT300 where IODATE = '2024/05/01'"_s)
                     .toString(),
                 u"-"_s);
    }

private:
    // Two-digit hour followed by :00, for example 8 gives "08:00".
    static QString PadTime(int hour) { return QString::number(hour).rightJustified(2, u'0') + u":00"_s; }
};

TOLVIN_TEST(TestAttendanceEvaluation)
#include "tst_attendanceevaluation.moc"
