/*
 * Data-driven Qt tests that pin the date and time text helpers. They cover formatting an instant
 * under a named layout and parsing text back, where Minguo years are the Western year minus 1911
 * (2024 is 113). They also cover falling back to a clock's today, and reading, converting and
 * doing arithmetic on HHMM and HH:MM text. Each _data slot fills rows that QTest feeds one at a
 * time to the slot of the same name. A SettableClock fixes "today" for the fallback cases, and a
 * ScriptedPrompter records any message so tests can require silence or exactly one report.
 */
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestRegistry.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// QTest runs each private slot pair in order, the _data slot first, then the test slot once per
// row it added.
class TestDateText final : public QObject
{
    Q_OBJECT

private slots:
    void padNumber_data();
    void padNumber();
    void formatDateText_data();
    void formatDateText();
    void formatDateTextOfDateAndInvalid();
    void rocYearRoundTrip_data();
    void rocYearRoundTrip();
    void parseDateText_data();
    void parseDateText();
    void parseDateTextOrToday_data();
    void parseDateTextOrToday();
    void parseDateTextOrTodayWithoutClock();
    void parseDateDefaultFormat_data();
    void parseDateDefaultFormat();
    void weekdayChar_data();
    void weekdayChar();
    void timeToText_data();
    void timeToText();
    void timeTextToMinutes_data();
    void timeTextToMinutes();
    void minutesToTimeText_data();
    void minutesToTimeText();
    void minutesBetween_data();
    void minutesBetween();
    void timeArithmetic_data();
    void timeArithmetic();
    void timeArithmeticReportsBadDigits();
    void normalizeTimeText_data();
    void normalizeTimeText();
    void timeTextToHHColonMM_data();
    void timeTextToHHColonMM();
    void colonTimeToHHMM_data();
    void colonTimeToHHMM();
    void hhmmssToSeconds_data();
    void hhmmssToSeconds();
    void laterAndEarlierText_data();
    void laterAndEarlierText();
};

// The width counts digits only. The value is zero-padded on the left, a longer value keeps its
// last digits (123 at width 2 gives "23"), and a minus sign goes in front outside the width (-7 at
// width 3 gives "-007"). Width 0 gives empty text. The 950 row and the largest-value row expect
// results that a plain cut to the last digits would not give, so they pin the exact arithmetic
// used.
void TestDateText::padNumber_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7,2") << qint64(7) << 2 << u"07"_s;
    QTest::newRow("5,2") << qint64(5) << 2 << u"05"_s;
    QTest::newRow("123,2 keeps the two after the first") << qint64(123) << 2 << u"23"_s;
    QTest::newRow("950,2 carries into the dropped digit") << qint64(950) << 2 << u"05"_s;
    QTest::newRow("-15,2") << qint64(-15) << 2 << u"-15"_s;
    QTest::newRow("-7,3") << qint64(-7) << 3 << u"-007"_s;
    QTest::newRow("0,3") << qint64(0) << 3 << u"000"_s;
    QTest::newRow("113,3") << qint64(113) << 3 << u"113"_s;
    QTest::newRow("13,4") << qint64(13) << 4 << u"0013"_s;
    QTest::newRow("width 0") << qint64(42) << 0 << QString();
    QTest::newRow("width 20") << qint64(42) << 20 << u"00000000000000000042"_s;
    QTest::newRow("largest value, width 18")
        << std::numeric_limits<qint64>::max() << 18 << u"022337203685477580"_s;
    // The smallest qint64 has no positive counterpart, so this row checks that the sign and all 19
    // digits still come out whole at width 19.
    QTest::newRow("smallest value") << std::numeric_limits<qint64>::min() << 19 << u"-9223372036854775808"_s;
}

void TestDateText::padNumber()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(PadNumber(value, width), expected);
}

// Every row formats the same instant, so each layout's output can be checked by eye. YYY is 2024 −
// 1911 = 113, 4民國年月日 pads that to four digits (0113), and 2西元年月日 keeps the last two digits of
// 2024. The () layouts add the weekday character (Wednesday is 三), and MM/DDP() puts a line break
// before it. The row with a trailing blank shows that names are matched whole, so one extra
// character makes a name unknown.
void TestDateText::formatDateText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Wednesday 2024/05/01 08:07:06.345 throughout.
    const QList<std::pair<QString, QString>> rows = {
        {u"YYYY/MM"_s, u"2024/05"_s},
        {u"YYYYMM"_s, u"202405"_s},
        {u"YYYYMMDD"_s, u"20240501"_s},
        {u"2西元年月日"_s, u"240501"_s},
        {u"YYYY-MM-DD"_s, u"2024-05-01"_s},
        {u"YYYY/MM/DD"_s, u"2024/05/01"_s},
        {u"YYYY.MM.DD"_s, u"2024.05.01"_s},
        {u"YYYY"_s, u"2024"_s},
        {u"YYY"_s, u"113"_s},
        {u"YYY/MM"_s, u"113/05"_s},
        {u"YYYMM"_s, u"11305"_s},
        {u"YYYMMDD"_s, u"1130501"_s},
        {u"4民國年月日"_s, u"01130501"_s},
        {u"民國年月日"_s, u"113年05月01日"_s},
        {u"年月日"_s, u"113年05月01日"_s},
        {u"YYY-MM-DD"_s, u"113-05-01"_s},
        {u"YYY/MM/DD"_s, u"113/05/01"_s},
        {u"MM/DD"_s, u"05/01"_s},
        {u"MM/DD()"_s, u"05/01(三)"_s},
        {u"MM/DDP()"_s, u"05/01\n(三)"_s},
        {u"HH:MM"_s, u"08:07"_s},
        {u"HHMM"_s, u"0807"_s},
        {u"HHMMSS"_s, u"080706"_s},
        {u"HH:MM:SS"_s, u"08:07:06"_s},
        {u"MM/DD HH:MM"_s, u"05/01 08:07"_s},
        // milliseconds within the minute are 6345; PadNumber(6345, 2) is "44"
        {u"YYYYMMDDHHMMSSMS"_s, u"2024050108070644"_s},
        {u"YYYYMMDDHHMMSS"_s, u"20240501080706"_s},
        {u"YYYYMMDDHHMM"_s, u"202405010807"_s},
        {u"YYMMDDHHMMSS"_s, u"240501080706"_s},
        {u"YYYMMDDHHMMSS"_s, u"1130501080706"_s},
        {u"YYYY-MM-DD HH:MM:SS"_s, u"2024-05-01 08:07:06"_s},
        {u"YYY-MM-DD HH:MM:SS"_s, u"113-05-01 08:07:06"_s},
        {u"YYY-MM-DD HH:MM"_s, u"113-05-01 08:07"_s},
        // names are compared upper-cased
        {u"yyymmdd"_s, u"1130501"_s},
        {u"yymmddhhmmss"_s, u"240501080706"_s},
        {u"hh:mm"_s, u"08:07"_s},
        {u"mm/dd()"_s, u"05/01(三)"_s},
        // empty and unknown names give YYYY/MM/DD
        {QString(), u"2024/05/01"_s},
        {u"Datetime"_s, u"2024/05/01"_s},
        {u"YYYY/MM/DD "_s, u"2024/05/01"_s},
    };
    // A row needs a name, and an empty layout name would give none, so that row is labelled
    // (empty) instead.
    for (const auto& [name, expected] : rows)
        QTest::newRow(qPrintable(name.isEmpty() ? u"(empty)"_s : name)) << name << expected;
}

void TestDateText::formatDateText()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The 345 ms is set so the seconds and milliseconds together reach the MS field of the long
    // layout.
    const QDateTime when(QDate(2024, 5, 1), QTime(8, 7, 6, 345));
    QCOMPARE(FormatDateText(name, when), expected);
}

// A bare QDate is formatted as that day at midnight, so the time fields print zeros. 2024-05-05 is
// a Sunday and 2024-05-04 a Saturday, which checks both ends of the weekday list. An invalid date
// or date-time gives empty text whatever the layout.
void TestDateText::formatDateTextOfDateAndInvalid()
{
    QCOMPARE(FormatDateText(u"YYYMMDD"_s, QDate(2024, 2, 29)), u"1130229"_s);
    QCOMPARE(FormatDateText(u"YYYYMMDDHHMMSS"_s, QDate(2024, 2, 29)), u"20240229000000"_s);
    QCOMPARE(FormatDateText(u"MM/DD()"_s, QDate(2024, 5, 5)), u"05/05(日)"_s);
    QCOMPARE(FormatDateText(u"MM/DD()"_s, QDate(2024, 5, 4)), u"05/04(六)"_s);
    QCOMPARE(FormatDateText(u"YYYMMDD"_s, QDate()), QString());
    QCOMPARE(FormatDateText(u"HH:MM"_s, QDateTime()), QString());
}

// Dates at the edges of Minguo numbering. 2010 − 1911 = 99 needs a leading zero to fill three
// digits, 2011 is year 100, and 1912 is year 1, written 001.
void TestDateText::rocYearRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("roc");
    QTest::newRow("2024/05/01") << QDate(2024, 5, 1) << u"1130501"_s;
    QTest::newRow("leap day") << QDate(2024, 2, 29) << u"1130229"_s;
    QTest::newRow("last two-digit ROC year") << QDate(2010, 12, 31) << u"0991231"_s;
    QTest::newRow("first three-digit ROC year") << QDate(2011, 1, 1) << u"1000101"_s;
    QTest::newRow("ROC year 1") << QDate(1912, 1, 1) << u"0010101"_s;
}

// Each date must survive a round trip. It is formatted, then parsed under an empty name, which
// means the seven-digit YYYMMDD form, then under the upper-case name. Last it goes through the
// OrToday form, whose result must be this date and not its fallback.
void TestDateText::rocYearRoundTrip()
{
    QFETCH(QDate, date);
    QFETCH(QString, roc);
    QCOMPARE(FormatDateText(u"yyymmdd"_s, date), roc);
    QCOMPARE(ParseDateText(roc, QString()), date);
    QCOMPARE(ParseDateText(roc, u"YYYMMDD"_s), date);
    QCOMPARE(ParseDateTextOrToday(roc, u"yyymmdd"_s).date(), date);
}

// The two-digit YY layouts also take Minguo years (13 + 1911 = 1924, 99 + 1911 = 2010), while
// EYYMMDD reads a Western two-digit year (24 gives 2024). Impossible days or months, letters,
// short or empty text and unknown names all give an invalid QDate rather than a nearby date.
void TestDateText::parseDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("expected");
    const QDate may1(2024, 5, 1);
    QTest::newRow("ROC, empty name") << u"1130501"_s << QString() << may1;
    QTest::newRow("ROC, lower-case name") << u"1130501"_s << u"yyymmdd"_s << may1;
    QTest::newRow("EYYMMDD") << u"240501"_s << u"EYYMMDD"_s << may1;
    QTest::newRow("YY-MM-DD is ROC") << u"13-05-01"_s << u"YY-MM-DD"_s << QDate(1924, 5, 1);
    QTest::newRow("YY.MM.DD") << u"99.12.31"_s << u"YY.MM.DD"_s << QDate(2010, 12, 31);
    QTest::newRow("YY/MM/DD") << u"13/05/01"_s << u"yy/mm/dd"_s << QDate(1924, 5, 1);
    QTest::newRow("YYY-MM-DD") << u"113-05-01"_s << u"YYY-MM-DD"_s << may1;
    QTest::newRow("YYY.MM.DD") << u"113.05.01"_s << u"YYY.MM.DD"_s << may1;
    QTest::newRow("YYY/MM/DD") << u"113/05/01"_s << u"YYY/MM/DD"_s << may1;
    QTest::newRow("YYYY/MM/DD") << u"2024/05/01"_s << u"YYYY/MM/DD"_s << may1;
    QTest::newRow("YYYY-MM-DD") << u"2024-05-01"_s << u"yyyy-mm-dd"_s << may1;
    QTest::newRow("YYYY.MM.DD") << u"2024.05.01"_s << u"YYYY.MM.DD"_s << may1;
    QTest::newRow("YYYYMMDD") << u"20240501"_s << u"YYYYMMDD"_s << may1;
    QTest::newRow("leap day") << u"20240229"_s << u"YYYYMMDD"_s << QDate(2024, 2, 29);
    QTest::newRow("no leap day in 2023") << u"1120229"_s << QString() << QDate();
    QTest::newRow("month 13") << u"1131301"_s << QString() << QDate();
    QTest::newRow("day 00") << u"1130500"_s << QString() << QDate();
    QTest::newRow("letters in the year") << u"abc0501"_s << QString() << QDate();
    QTest::newRow("letters in the month") << u"113ab01"_s << QString() << QDate();
    QTest::newRow("too short") << u"11305"_s << QString() << QDate();
    QTest::newRow("empty text") << QString() << QString() << QDate();
    // Under an empty name only the seven-digit Minguo form is read, so Western text with slashes
    // gives no date.
    QTest::newRow("Western text as ROC") << u"2024/05/01"_s << QString() << QDate();
    QTest::newRow("unknown name") << u"01/05/2024"_s << u"DD/MM/YYYY"_s << QDate();
}

// The exact date is compared only when a valid one is expected; for the failure rows validity
// alone decides.
void TestDateText::parseDateText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QDate, expected);
    const QDate got = ParseDateText(text, name);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(got, expected);
}

// today is the clock's date at midnight, and parsed dates without a time also come at 00:00. With
// an empty name, plain text is read in a slash layout that accepts one-digit parts and a two-digit
// Western year (24 gives 2024). Dashes, impossible dates such as Feb 30 and non-dates fall back to
// today.
void TestDateText::parseDateTextOrToday_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime today(QDate(2030, 1, 2), QTime(0, 0));
    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0));
    QTest::newRow("empty text") << QString() << u"YYYMMDD"_s << today;
    QTest::newRow("blank text") << u"   "_s << QString() << today;
    QTest::newRow("plain, empty name") << u"2024/05/01"_s << QString() << may1;
    QTest::newRow("plain, short digits") << u"2024/5/1"_s << u"YYYY/MM/DD"_s << may1;
    QTest::newRow("plain, two-digit year") << u"24/05/01"_s << QString() << may1;
    QTest::newRow("plain, not a date") << u"hello"_s << QString() << today;
    QTest::newRow("plain, Feb 30") << u"2024/02/30"_s << QString() << today;
    QTest::newRow("plain, dashes") << u"2024-05-01"_s << QString() << today;
    QTest::newRow("YY-MM-DD") << u"13-05-01"_s << u"YY-MM-DD"_s << QDateTime(QDate(1924, 5, 1), QTime(0, 0));
    QTest::newRow("YY/MM/DD") << u"99/12/31"_s << u"YY/MM/DD"_s << QDateTime(QDate(2010, 12, 31), QTime(0, 0));
    QTest::newRow("YYY/MM/DD") << u"113/05/01"_s << u"YYY/MM/DD"_s << may1;
    QTest::newRow("YYY.MM.DD") << u"113.05.01"_s << u"yyy.mm.dd"_s << may1;
    QTest::newRow("YYYY-MM-DD") << u"2024-05-01"_s << u"YYYY-MM-DD"_s << may1;
    QTest::newRow("YYYY.MM.DD") << u"2024.05.01"_s << u"YYYY.MM.DD"_s << may1;
    QTest::newRow("MM/DD/YYYY") << u"05/01/2024"_s << u"MM/DD/YYYY"_s << may1;
    QTest::newRow("MM-DD-YYYY") << u"05-01-2024"_s << u"MM-DD-YYYY"_s << may1;
    QTest::newRow("MM.DD.YYYY") << u"05.01.2024"_s << u"mm.dd.yyyy"_s << may1;
    // 13 cannot be a month under MM/DD/YYYY, and the fields are not swapped to make a date, so the
    // row falls back to today.
    QTest::newRow("MM/DD/YYYY, day and month swapped") << u"13/01/2024"_s << u"MM/DD/YYYY"_s << today;
    QTest::newRow("YYYMMDD") << u"1130501"_s << u"YYYMMDD"_s << may1;
    QTest::newRow("YYYMMDD, bad") << u"1130230"_s << u"YYYMMDD"_s << today;
    // Unlike EYYMMDD, YYMMDD reads its two digits as a Minguo year: 99 + 1911 = 2010.
    QTest::newRow("YYMMDD is ROC") << u"990501"_s << u"YYMMDD"_s << QDateTime(QDate(2010, 5, 1), QTime(0, 0));
    QTest::newRow("YYYYMMDDHHMMSS")
        << u"20240501083015"_s << u"YYYYMMDDHHMMSS"_s << QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15));
    QTest::newRow("YYYYMMDDHHMMSS, hour 25") << u"20240501253015"_s << u"YYYYMMDDHHMMSS"_s << today;
    // YYYYMMDDHHMMSS needs all fourteen digits, so twelve fall back to today. YYYYMMDDHHMM reads
    // twelve and ignores any seconds after them, as the next two rows show.
    QTest::newRow("YYYYMMDDHHMMSS, no seconds") << u"202405010830"_s << u"YYYYMMDDHHMMSS"_s << today;
    QTest::newRow("YYYYMMDDHHMM")
        << u"202405010830"_s << u"yyyymmddhhmm"_s << QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    QTest::newRow("YYYYMMDDHHMM ignores seconds")
        << u"20240501083015"_s << u"YYYYMMDDHHMM"_s << QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    // 年月日 accepts a three-digit Minguo year or a four-digit Western one, one-digit months and
    // days, and blanks around every part. An impossible day still falls back.
    QTest::newRow("年月日, ROC") << u"113年05月01日"_s << u"年月日"_s << may1;
    QTest::newRow("年月日, Western") << u"2024年5月1日"_s << u"年月日"_s << may1;
    QTest::newRow("年月日, blanks") << u" 113 年 5 月 1 日 "_s << u"年月日"_s << may1;
    QTest::newRow("年月日, leap day") << u"113年02月29日"_s << u"年月日"_s
                                      << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("年月日, bad") << u"113年02月30日"_s << u"年月日"_s << today;
    QTest::newRow("YYYYMMDD") << u"20240501"_s << u"YYYYMMDD"_s << may1;
    // A letter O in place of a zero is enough to refuse the whole text.
    QTest::newRow("YYYYMMDD, letters") << u"2024O501"_s << u"YYYYMMDD"_s << today;
    QTest::newRow("unknown name") << u"2024/05/01"_s << u"DD.MM.YYYY"_s << today;
}

// The clock reads 12:34:56, yet every fallback row expects midnight, so these rows also check that
// the time of day is dropped.
void TestDateText::parseDateTextOrToday()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QDateTime, expected);
    const SettableClock clock(QDateTime(QDate(2030, 1, 2), QTime(12, 34, 56)));
    QCOMPARE(ParseDateTextOrToday(text, name, &clock), expected);
}

// Without a clock the system date is used. Reading the date before and after the call lets the
// test pass even if it runs across midnight.
void TestDateText::parseDateTextOrTodayWithoutClock()
{
    const QDate before = QDate::currentDate();
    const QDateTime got = ParseDateTextOrToday(u"not a date"_s, QString());
    const QDate after = QDate::currentDate();
    QVERIFY(got.date() == before || got.date() == after);
    QCOMPARE(got.time(), QTime(0, 0));
}

// Includes a leap day and a date from another century, to test the locale round trip.
void TestDateText::parseDateDefaultFormat_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("2024/05/01") << QDate(2024, 5, 1);
    QTest::newRow("leap day") << QDate(2024, 2, 29);
    QTest::newRow("1999/12/31") << QDate(1999, 12, 31);
}

// The text is built with the system locale's short date format, so the test holds under whatever
// locale it runs. Unparseable text and empty text both give the clock's date.
void TestDateText::parseDateDefaultFormat()
{
    QFETCH(QDate, date);
    const SettableClock clock(QDateTime(QDate(2030, 1, 2), QTime(12, 0)));
    const QString text = QLocale::system().toString(date, QLocale::ShortFormat);
    QCOMPARE(ParseDateDefaultFormat(text, &clock), date);
    QCOMPARE(ParseDateDefaultFormat(u"31/31/31 x"_s, &clock), QDate(2030, 1, 2));
    QCOMPARE(ParseDateDefaultFormat(QString(), &clock), QDate(2030, 1, 2));
}

// Numbering starts at 1 for Sunday and 8 also gives Sunday, while 0 and 9 give empty text.
void TestDateText::weekdayChar_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 Sunday") << 1 << u"日"_s;
    QTest::newRow("2 Monday") << 2 << u"一"_s;
    QTest::newRow("4 Wednesday") << 4 << u"三"_s;
    QTest::newRow("7 Saturday") << 7 << u"六"_s;
    QTest::newRow("8") << 8 << u"日"_s;
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("9") << 9 << QString();
}

void TestDateText::weekdayChar()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(WeekdayChar(n), expected);
}

// The 999 ms row shows that fractions of a second are cut, not rounded: 08:05:03.999 gives 080503.
void TestDateText::timeToText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("hhmm");
    QTest::addColumn<QString>("hhmmss");
    QTest::newRow("midnight") << QTime(0, 0) << u"0000"_s << u"000000"_s;
    QTest::newRow("morning") << QTime(8, 5, 3, 999) << u"0805"_s << u"080503"_s;
    QTest::newRow("last second") << QTime(23, 59, 59) << u"2359"_s << u"235959"_s;
}

void TestDateText::timeToText()
{
    QFETCH(QTime, time);
    QFETCH(QString, hhmm);
    QFETCH(QString, hhmmss);
    QCOMPARE(TimeToHHMM(time), hhmm);
    QCOMPARE(TimeToHHMMSS(time), hhmmss);
}

// Trimmed text of four characters is read as HHMM and of five as HH:MM, giving hours × 60 +
// minutes (09:30 is 9 × 60 + 30 = 570). Other lengths, including empty text, give 0 yet report
// success. Only a four- or five-character text whose hour or minute places are not digits reports
// failure; 9:30 fails because its hours would be "9:".
void TestDateText::timeTextToMinutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("HHMM") << u"0930"_s << 570 << true;
    QTest::newRow("HH:MM") << u"09:30"_s << 570 << true;
    QTest::newRow("trimmed") << u" 09:30 "_s << 570 << true;
    QTest::newRow("last minute") << u"2359"_s << 1439 << true;
    QTest::newRow("two characters") << u"93"_s << 0 << true;
    QTest::newRow("six characters") << u"093000"_s << 0 << true;
    QTest::newRow("empty") << QString() << 0 << true;
    QTest::newRow("9:30 is read as HHMM") << u"9:30"_s << 0 << false;
    QTest::newRow("letters") << u"ab:cd"_s << 0 << false;
    QTest::newRow("inner blank") << u"09 3"_s << 0 << false;
}

void TestDateText::timeTextToMinutes()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(bool, ok);
    // The flag starts as the opposite of the expected value, so the comparison fails unless the
    // call writes it.
    bool gotOk = !ok;
    QCOMPARE(TimeTextToMinutes(text, &gotOk), expected);
    QCOMPARE(gotOk, ok);
    // The call without a flag must return the same number, so bad text still yields 0 there.
    QCOMPARE(TimeTextToMinutes(text), expected);
}

// Minutes split into two-digit hours and minutes (135 is 02 and 15) with the separator between
// them, none when it is empty. Hours are not taken modulo 24, so 1500 gives 25:00.
void TestDateText::minutesToTimeText_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("135 with colon") << 135 << u":"_s << u"02:15"_s;
    QTest::newRow("45 without separator") << 45 << QString() << u"0045"_s;
    QTest::newRow("zero") << 0 << u":"_s << u"00:00"_s;
    QTest::newRow("past midnight, no wrap") << 1500 << u":"_s << u"25:00"_s;
    QTest::newRow("570 round trip") << 570 << QString() << u"0930"_s;
}

void TestDateText::minutesToTimeText()
{
    QFETCH(int, minutes);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(MinutesToTimeText(minutes, separator), expected);
}

// The result is the distance between the two times, so order does not matter. An empty or blank
// side gives 0 with success, while an unreadable side reports failure.
void TestDateText::minutesBetween_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("HHMM forward") << u"0930"_s << u"1015"_s << 45 << true;
    QTest::newRow("HH:MM backward") << u"10:15"_s << u"09:30"_s << 45 << true;
    QTest::newRow("same") << u"0930"_s << u"0930"_s << 0 << true;
    QTest::newRow("whole day") << u"00:00"_s << u"23:59"_s << 1439 << true;
    QTest::newRow("A empty") << QString() << u"0930"_s << 0 << true;
    QTest::newRow("B blank") << u"09:30"_s << u"  "_s << 0 << true;
    QTest::newRow("non-digits") << u"9:30"_s << u"1015"_s << 0 << false;
}

void TestDateText::minutesBetween()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QFETCH(bool, ok);
    bool gotOk = !ok;
    QCOMPARE(MinutesBetween(a, b, &gotOk), expected);
    QCOMPARE(gotOk, ok);
}

// Adding carries 60 or more minutes into the hours (09:30 + 00:45 gives 10:15) and does not wrap
// at 24. Subtracting gives the distance whichever time is later, borrowing an hour when the
// minutes fall short (10:15 − 09:30 gives 00:45). The output uses a colon only when B has one.
// When only B has one, the row fixes that A counts as 09:00, giving 09:45. Any operator other than
// + or - gives empty text.
void TestDateText::timeArithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("+ with carry, colon") << u"09:30"_s << u"+"_s << u"00:45"_s << u"10:15"_s;
    QTest::newRow("+ carry at exactly 60") << u"0930"_s << u"+"_s << u"0030"_s << u"1000"_s;
    QTest::newRow("+ without carry") << u"0810"_s << u"+"_s << u"0120"_s << u"0930"_s;
    QTest::newRow("+ no wrap at 24") << u"23:30"_s << u"+"_s << u"00:45"_s << u"24:15"_s;
    QTest::newRow("- A before B, borrow") << u"0930"_s << u"-"_s << u"1015"_s << u"0045"_s;
    QTest::newRow("- A after B, borrow") << u"1015"_s << u"-"_s << u"0930"_s << u"0045"_s;
    QTest::newRow("- without borrow") << u"12:40"_s << u"-"_s << u"08:10"_s << u"04:30"_s;
    QTest::newRow("- one minute") << u"10:00"_s << u"-"_s << u"09:59"_s << u"00:01"_s;
    QTest::newRow("- equal") << u"0930"_s << u"-"_s << u"0930"_s << u"0000"_s;
    QTest::newRow("colon only in B decides the form") << u"0930"_s << u"+"_s << u"00:45"_s << u"09:45"_s;
    QTest::newRow("other operator") << u"09:30"_s << u"*"_s << u"01:00"_s << QString();
}

void TestDateText::timeArithmetic()
{
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    // Valid digits must be read without any message, so the prompter must stay empty for every
    // row.
    QCOMPARE(TimeArithmetic(a, op, b, &prompter), expected);
    QVERIFY(prompter.shown().isEmpty());
}

void TestDateText::timeArithmeticReportsBadDigits()
{
    ScriptedPrompter prompter;
    // "0x" is no number: it counts as 0 hours and the operator is told.
    QCOMPARE(TimeArithmetic(u"0x30"_s, u"+"_s, u"0100"_s, &prompter), u"0130"_s);
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().contains(u"'0x' is not a valid integer value"_s));
    // Without a prompter the same value comes back, so reporting the bad digits does not change
    // the result.
    QCOMPARE(TimeArithmetic(u"0x30"_s, u"+"_s, u"0100"_s), u"0130"_s);
}

// Text changes only toward the named layout, whose case is ignored. Four digits gain a colon, and
// HH:MM or HHMMSS gain what HH:MM:SS still lacks. Anything else is returned as given, including
// HHMMSS under HH:MM and five characters without a colon.
void TestDateText::normalizeTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HHMM to HH:MM") << u"0930"_s << u"HH:MM"_s << u"09:30"_s;
    QTest::newRow("HHMM to HH:MM:SS") << u"0930"_s << u"hh:mm:ss"_s << u"09:30:00"_s;
    QTest::newRow("HH:MM to HH:MM:SS") << u"09:30"_s << u"HH:MM:SS"_s << u"09:30:00"_s;
    QTest::newRow("HH:MM stays for HH:MM") << u"09:30"_s << u"HH:MM"_s << u"09:30"_s;
    QTest::newRow("HHMMSS to HH:MM:SS") << u"093015"_s << u"HH:MM:SS"_s << u"09:30:15"_s;
    QTest::newRow("HHMMSS stays for HH:MM") << u"093015"_s << u"HH:MM"_s << u"093015"_s;
    QTest::newRow("HHMM stays for another name") << u"0930"_s << u"HHMM"_s << u"0930"_s;
    QTest::newRow("five characters without colon") << u"09.30"_s << u"HH:MM:SS"_s << u"09.30"_s;
    QTest::newRow("already HH:MM:SS") << u"09:30:15"_s << u"HH:MM:SS"_s << u"09:30:15"_s;
    QTest::newRow("empty") << QString() << u"HH:MM:SS"_s << QString();
}

void TestDateText::normalizeTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeTimeText(text, name), expected);
}

// After trimming, HH:MM, HH:MM:SS, HHMM and HHMMSS all come out as HH:MM, and blank text becomes
// empty. Shapes with a one-digit hour, such as 930 or 9:30, pass through unchanged.
void TestDateText::timeTextToHHColonMM_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << u"   "_s << QString();
    QTest::newRow("HH:MM") << u"09:30"_s << u"09:30"_s;
    QTest::newRow("HH:MM:SS") << u"09:30:15"_s << u"09:30"_s;
    QTest::newRow("HHMM") << u"0930"_s << u"09:30"_s;
    QTest::newRow("HHMMSS") << u"093015"_s << u"09:30"_s;
    QTest::newRow("HHMM with blanks") << u" 0930 "_s << u"09:30"_s;
    QTest::newRow("three digits") << u"930"_s << u"930"_s;
    QTest::newRow("H:MM") << u"9:30"_s << u"9:30"_s;
}

void TestDateText::timeTextToHHColonMM()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TimeTextToHHColonMM(text), expected);
}

// Only the five-character HH:MM shape loses its colon. HH:MM:SS and five-character text with
// another separator are left as they are.
void TestDateText::colonTimeToHHMM_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HH:MM") << u"09:30"_s << u"0930"_s;
    QTest::newRow("HHMM") << u"0930"_s << u"0930"_s;
    QTest::newRow("HH:MM:SS") << u"09:30:15"_s << u"09:30:15"_s;
    QTest::newRow("five without colon") << u"09.30"_s << u"09.30"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestDateText::colonTimeToHHMM()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ColonTimeToHHMM(text), expected);
}

// Exactly six digits are read as h × 3600 + m × 60 + s (083015 is 8 × 3600 + 30 × 60 + 15 =
// 30615). Shorter text, letters and colons give 0 and report failure.
void TestDateText::hhmmssToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("morning") << u"083015"_s << 30615 << true;
    QTest::newRow("midnight") << u"000000"_s << 0 << true;
    QTest::newRow("last second") << u"235959"_s << 86399 << true;
    QTest::newRow("too short") << u"0830"_s << 0 << false;
    QTest::newRow("letters") << u"08a015"_s << 0 << false;
    QTest::newRow("colons") << u"08:30:15"_s << 0 << false;
}

void TestDateText::hhmmssToSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(bool, ok);
    bool gotOk = !ok;
    QCOMPARE(HHMMSSToSeconds(text, &gotOk), expected);
    QCOMPARE(gotOk, ok);
}

// The order is the text's own character order, not time order: 930 sorts after 1015 because 9 is
// above 1, and empty text sorts before anything.
void TestDateText::laterAndEarlierText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("earlier");
    QTest::newRow("ascending") << u"0930"_s << u"1015"_s << u"1015"_s << u"0930"_s;
    QTest::newRow("descending") << u"1015"_s << u"0930"_s << u"1015"_s << u"0930"_s;
    QTest::newRow("equal") << u"09:30"_s << u"09:30"_s << u"09:30"_s << u"09:30"_s;
    QTest::newRow("empty sorts first") << QString() << u"0930"_s << u"0930"_s << QString();
    QTest::newRow("ordinal, not numeric") << u"930"_s << u"1015"_s << u"930"_s << u"1015"_s;
}

void TestDateText::laterAndEarlierText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, later);
    QFETCH(QString, earlier);
    QCOMPARE(LaterText(a, b), later);
    QCOMPARE(EarlierText(a, b), earlier);
}

TOLVIN_TEST(TestDateText)
#include "tst_datetext.moc"
