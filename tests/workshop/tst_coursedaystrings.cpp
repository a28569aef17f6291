/*
 * Tests get_IOtypeTimeString_new, which turns one workshop's courses on one day, optionally
 * narrowed to one course code, into a timeSlots and a kindSlots string. day_data describes each
 * case's courses in a compact text; day parses it into CourseData rows, adds courses of another
 * workshop and another day that must be ignored, and compares both strings exactly. noInheritance
 * makes two calls in a row to show that an empty day reports only zeros after a busy one.
 */
#include "workshop/CourseDayStrings.h"

#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestCourseDayStrings : public QObject
{
    Q_OBJECT
private slots:
    void day_data()
    {
        // Courses as "start end noonRS noonRE nightRS nightRE" (blank "-"), separated by "|".
        QTest::addColumn<QString>("courses");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("timeSlots");
        QTest::addColumn<QString>("kindSlots");
        // Each row gives the expected strings exactly: timeSlots is the course's times with the
        // colons dropped followed by sixteen zeros, and kindSlots is a run of ones and zeros.
        QTest::newRow("no break") << u"18:30 21:30 - - - -"_s << QString() << u"18302130"_s + u"0000000000000000"_s
                                  << u"110000"_s;
        QTest::newRow("noon") << u"09:00 16:00 12:00 13:00 - -"_s << QString()
                              << u"0900120013001600"_s + u"0000000000000000"_s << u"11110000"_s;
        QTest::newRow("evening only") << u"13:00 21:00 - - 17:00 18:00"_s << QString()
                                      << u"1300170018002100"_s + u"0000000000000000"_s << u"11110000"_s;
        QTest::newRow("both") << u"09:00 21:00 12:00 13:00 17:00 18:00"_s << QString()
                              << u"090012001300170018002100"_s + u"0000000000000000"_s << u"1111110000"_s;
        // With noonRS but no noonRE, only 1200 is added between start and end, yet kindSlots is
        // the same as for a full noon break.
        QTest::newRow("noonRS without noonRE") << u"09:00 16:00 12:00 - - -"_s << QString()
                                               << u"090012001600"_s + u"0000000000000000"_s << u"11110000"_s;
        // With two courses and no code, only the later 13:00 course appears in the result.
        QTest::newRow("two courses, no code") << u"09:00 12:00 - - - -|13:00 16:00 - - - -"_s << QString()
                                              << u"13001600"_s + u"0000000000000000"_s << u"1100000000"_s;
        QTest::newRow("two courses, noon only in the later") << u"09:00 12:00 - - - -|13:00 21:00 - - 17:00 18:00"_s
                                                             << QString()
                                                             << u"130017001800"_s + u"2100"_s + u"0000000000000000"_s
                                                             << u"110000110000"_s;
        // The code picks out the 09:00 course; the 13:00 course and its noon break are left out.
        QTest::newRow("one of two by code") << u"09:00 12:00 - - - -|13:00 16:00 12:00 13:00 - -"_s
                                            << u"A00109:00"_s << u"09001200"_s + u"0000000000000000"_s << u"110000"_s;
        // With no course that day, both strings are all zeros: 24 for timeSlots and 6 for
        // kindSlots.
        QTest::newRow("no course that day") << QString() << QString() << u"000000000000000000000000"_s << u"000000"_s;
        // A code that matches no course gives the same result as a day with no course.
        QTest::newRow("code of no course") << u"09:00 12:00 - - - -"_s << u"A00110:00"_s
                                           << u"000000000000000000000000"_s << u"000000"_s;
    }
    void day()
    {
        QFETCH(QString, courses);
        QFETCH(QString, code);
        QFETCH(QString, timeSlots);
        QFETCH(QString, kindSlots);
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        // An empty courses string gives no rows, where split would otherwise yield one empty row.
        const QStringList rows = courses.isEmpty() ? QStringList() : courses.split(u'|');
        // "-" in the compact text stands for a blank field.
        const auto field = [](const QString& f) { return f == u"-"_s ? QString() : f; };
        for (const QString& row : rows) {
            const QStringList f = row.split(u' ');
            CourseData c;
            c.start = f[0];
            c.end = f[1];
            c.noonRS = field(f[2]);
            c.noonRE = field(f[3]);
            c.nightRS = field(f[4]);
            c.nightRE = field(f[5]);
            AddCourse(*env.dm, key, c);
        }
        // A course of another day and one of another workshop must not count.
        CourseData other;
        other.start = u"07:00"_s;
        other.end = u"23:00"_s;
        // Added to another workshop's key; the next course is added to this workshop on the next
        // day.
        AddCourse(*env.dm, u"1130000000201"_s, other);
        other.date = u"2024/05/02"_s;
        AddCourse(*env.dm, key, other);

        const CourseDayStrings d = get_IOtypeTimeString_new(env.dm->Con1(), key, u"2024/05/01"_s, code);
        QCOMPARE(d.timeSlots, timeSlots);
        QCOMPARE(d.kindSlots, kindSlots);
        // No case produces roll call slots.
        QVERIFY(d.rollCallSlots.isEmpty());
    }

    // Each call stands alone: an empty day after a busy one reports an empty day.
    void noInheritance()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm);
        // The start and date are left at CourseData's defaults; the busy result shows that this
        // course falls on 2024/05/01.
        CourseData c;
        c.end = u"16:00"_s;
        c.noonRS = u"12:00"_s;
        c.noonRE = u"13:00"_s;
        AddCourse(*env.dm, key, c);
        const CourseDayStrings busy = get_IOtypeTimeString_new(env.dm->Con1(), key, u"2024/05/01"_s, {});
        QCOMPARE(busy.kindSlots, u"11110000"_s);
        const CourseDayStrings empty = get_IOtypeTimeString_new(env.dm->Con1(), key, u"2024/05/03"_s, {});
        QCOMPARE(empty.timeSlots, u"000000000000000000000000"_s);
        QCOMPARE(empty.kindSlots, u"000000"_s);
    }
};

TOLVIN_TEST(TestCourseDayStrings)
#include "tst_coursedaystrings.moc"
