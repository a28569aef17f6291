/*
 * Converts dates and times to and from the fixed text layouts the program names by format strings.
 * FormatDateText assembles a layout from pieces zero-padded by PadNumber. ParseDateText and
 * ParseDateTextOrToday cut digits out at fixed 1-based positions and rebuild a QDate, adding 1911
 * to years in the ROC-style layouts. ParseDateText gives an invalid date on bad input, while the
 * OrToday and default-format readers fall back to today from the given Clock, or the system date
 * when it is null. The remaining helpers turn HHMM/HH:MM texts into minutes or seconds, add or
 * subtract them, reshape them, and compare texts as plain strings.
 */
#include "Fun/DateText.h"

#include "Fun/Clock.h"
#include "Fun/TextToInt.h"

#include <QLocale>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Added when reading the ROC-style years and subtracted when writing them: 113 + 1911 = 2024.
constexpr int RocOffset = 1911;

// ASCII digits only: no blanks, no sign, no hex.
bool readDigits(const QString& text, int* value)
{
    // Nine digits at most, so `v` stays below 1,000,000,000 and fits in int.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

QDate makeDate(int year, int month, int day)
{
    // Keeps years to what four digits can write. QDate has no year 0.
    if (year < 1 || year > 9999)
        return {};
    return QDate(year, month, day); // invalid when month or day are out of range
}

// Year, month and day picked out of a text, as they would be joined by "/" and parsed.
// Month and day go through TextToInt first, so "05" and " 5" both read as 5.
QDate dateFromPieces(const QString& year, const QString& month, const QString& day, int yearOffset = 0)
{
    int y = 0;
    if (!readDigits(year.trimmed(), &y))
        return {};
    // The offset is applied to the year only: "113" with RocOffset gives 2024.
    return makeDate(y + yearOffset, TextToInt(month), TextToInt(day));
}

// A plain "Y/M/D" text; a year of one or two digits is taken in the 2000s.
QDate parseYmdText(const QString& text, bool rocShortYears = false)
{
    const QStringList parts = text.trimmed().split(u'/');
    // Exactly two slashes are required; "2024/5" or "2024/5/1/2" read as invalid.
    if (parts.size() != 3)
        return {};
    int y = 0, m = 0, d = 0;
    if (!readDigits(parts[0].trimmed(), &y) || !readDigits(parts[1].trimmed(), &m)
        || !readDigits(parts[2].trimmed(), &d))
        return {};
    // The century is chosen from the written width, not the value. "24/5/1" gives 2024. With
    // rocShortYears, "113/5/1" gives 113 + 1911 = 2024, and "99" gives 2010.
    const int yearDigits = int(parts[0].trimmed().size());
    if (rocShortYears && yearDigits <= 3)
        y += RocOffset;
    else if (yearDigits <= 2)
        y += 2000;
    return makeDate(y, m, d);
}

QDate todayFrom(const Clock* clock)
{
    return clock ? clock->today() : QDate::currentDate();
}

QString rocYear3(const QDate& d)
{
    return PadNumber(d.year() - RocOffset, 3);
}

} // namespace

QString PadNumber(qint64 value, int width)
{
    if (width <= 0)
        return {};
    // Magnitude as unsigned so that even the most negative value has an absolute value.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString sign = value < 0 ? u"-"_s : QString();
    // From 10^19 on every magnitude is below the power, so the rule is plain zero padding;
    // below that the sum fits into 64 unsigned bits.
    if (width > 18)
        return sign + QString::number(magnitude).rightJustified(width, u'0');
    quint64 power = 1;
    for (int i = 0; i < width; ++i)
        power *= 10;
    // Adding 10^width puts a leading 1 in front of the zero-filled digits, which mid(1) then
    // drops: 7 at width 3 gives 1007, then "007". -5 at width 2 gives "-05".
    return sign + QString::number(magnitude + power).mid(1, width);
}

QString FormatDateText(const QString& formatName, const QDateTime& when)
{
    const QDate d = when.date();
    if (!d.isValid())
        return {};
    // A date with an invalid time formats as midnight.
    const QTime t = when.time().isValid() ? when.time() : QTime(0, 0);

    const QString yyyy = PadNumber(d.year(), 4);
    const QString yy = PadNumber(d.year() % 100, 2);
    const QString yyy = rocYear3(d);
    const QString mm = PadNumber(d.month(), 2);
    const QString dd = PadNumber(d.day(), 2);
    const QString hh = PadNumber(t.hour(), 2);
    const QString nn = PadNumber(t.minute(), 2);
    const QString ss = PadNumber(t.second(), 2);
    // Qt numbers Monday 1 … Sunday 7. `% 7 + 1` turns that into Sunday 1, Monday 2 … Saturday 7,
    // the order of WeekdayChar's table.
    const QString w = WeekdayChar(d.dayOfWeek() % 7 + 1);

    // Compared exactly, before the case-insensitive matching below.
    if (formatName == u"2西元年月日"_s)
        return yy + mm + dd;

    const QString name = formatName.toUpper();
    if (name == u"YYYY/MM"_s)
        return yyyy + u'/' + mm;
    if (name == u"YYYYMM"_s)
        return yyyy + mm;
    if (name == u"YYYYMMDD"_s)
        return yyyy + mm + dd;
    if (name == u"YYYY-MM-DD"_s)
        return yyyy + u'-' + mm + u'-' + dd;
    if (name == u"YYYY.MM.DD"_s)
        return yyyy + u'.' + mm + u'.' + dd;
    if (name == u"YYYY"_s)
        return yyyy;
    if (name == u"YYY"_s)
        return yyy;
    if (name == u"YYY/MM"_s)
        return yyy + u'/' + mm;
    if (name == u"YYYMM"_s)
        return yyy + mm;
    if (name == u"YYYMMDD"_s)
        return yyy + mm + dd;
    // Four-digit ROC-style year: 2024 gives "0113".
    if (name == u"4民國年月日"_s)
        return PadNumber(d.year() - RocOffset, 4) + mm + dd;
    if (name == u"民國年月日"_s || name == u"年月日"_s)
        return yyy + u"年"_s + mm + u"月"_s + dd + u"日"_s;
    if (name == u"YYY-MM-DD"_s)
        return yyy + u'-' + mm + u'-' + dd;
    if (name == u"YYY/MM/DD"_s)
        return yyy + u'/' + mm + u'/' + dd;
    if (name == u"MM/DD"_s)
        return mm + u'/' + dd;
    if (name == u"MM/DD()"_s)
        return mm + u'/' + dd + u'(' + w + u')';
    if (name == u"MM/DDP()"_s)
        return mm + u'/' + dd + u'\n' + u'(' + w + u')';
    if (name == u"HH:MM"_s)
        return hh + u':' + nn;
    if (name == u"HHMM"_s)
        return hh + nn;
    if (name == u"HHMMSS"_s)
        return hh + nn + ss;
    if (name == u"HH:MM:SS"_s)
        return hh + u':' + nn + u':' + ss;
    if (name == u"MM/DD HH:MM"_s)
        return mm + u'/' + dd + u' ' + hh + u':' + nn;
    if (name == u"YYYYMMDDHHMMSSMS"_s)
        return yyyy + mm + dd + hh + nn + ss + PadNumber(t.second() * 1000 + t.msec(), 2);
    if (name == u"YYYYMMDDHHMMSS"_s)
        return yyyy + mm + dd + hh + nn + ss;
    if (name == u"YYYYMMDDHHMM"_s)
        return yyyy + mm + dd + hh + nn;
    if (name == u"YYMMDDHHMMSS"_s)
        return yy + mm + dd + hh + nn + ss;
    if (name == u"YYYMMDDHHMMSS"_s)
        return yyy + mm + dd + hh + nn + ss;
    if (name == u"YYYY-MM-DD HH:MM:SS"_s)
        return yyyy + u'-' + mm + u'-' + dd + u' ' + hh + u':' + nn + u':' + ss;
    if (name == u"YYY-MM-DD HH:MM:SS"_s)
        return yyy + u'-' + mm + u'-' + dd + u' ' + hh + u':' + nn + u':' + ss;
    if (name == u"YYY-MM-DD HH:MM"_s)
        return yyy + u'-' + mm + u'-' + dd + u' ' + hh + u':' + nn;
    // Any name not listed, including an empty one, falls back to YYYY/MM/DD.
    return yyyy + u'/' + mm + u'/' + dd;
}

QString FormatDateText(const QString& formatName, const QDate& date)
{
    return FormatDateText(formatName, QDateTime(date, QTime(0, 0)));
}

QDate ParseDateText(const QString& text, const QString& formatName)
{
    const QString name = formatName.toUpper();
    // Positions are 1-based. A text too short gives a short or empty piece, which readDigits
    // rejects, so the date is invalid.
    const auto at = [&text](int position, int length) { return text.mid(position - 1, length); };

    // "1130501" gives 113 + 1911, month 05, day 01: 2024-05-01.
    if (name.isEmpty() || name == u"YYYMMDD"_s)
        return dateFromPieces(at(1, 3), at(4, 2), at(6, 2), RocOffset);
    // The two-digit year also gets 1911 added: "13-05-01" gives 1924-05-01. The separator at
    // positions 3 and 6 is not checked.
    if (name == u"YY-MM-DD"_s || name == u"YY.MM.DD"_s || name == u"YY/MM/DD"_s)
        return dateFromPieces(at(1, 2), at(4, 2), at(7, 2), RocOffset);
    if (name == u"YYY-MM-DD"_s || name == u"YYY.MM.DD"_s || name == u"YYY/MM/DD"_s)
        return dateFromPieces(at(1, 3), at(5, 2), at(8, 2), RocOffset);
    if (name == u"YYYY/MM/DD"_s || name == u"YYYY-MM-DD"_s || name == u"YYYY.MM.DD"_s)
        return dateFromPieces(at(1, 4), at(6, 2), at(9, 2));
    if (name == u"YYYYMMDD"_s)
        return dateFromPieces(at(1, 4), at(5, 2), at(7, 2));
    // "20" is put before the year: "240501" gives 2024-05-01.
    if (name == u"EYYMMDD"_s)
        return dateFromPieces(u"20"_s + at(1, 2), at(3, 2), at(5, 2));
    return {};
}

QDateTime ParseDateTextOrToday(const QString& text, const QString& formatName, const Clock* clock)
{
    const QDateTime today(todayFrom(clock), QTime(0, 0));
    // Blank text means today at midnight, whatever the format.
    if (text.trimmed().isEmpty())
        return today;

    const QString name = formatName.toUpper();
    const auto at = [&text](int position, int length) { return text.mid(position - 1, length); };
    const auto orToday = [&today](const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : today; };

    // Separated by slashes with free widths, so "24/5/1" is read too (2024-05-01).
    if (name.isEmpty() || name == u"YYYY/MM/DD"_s)
        return orToday(parseYmdText(text));
    if (name == u"YY-MM-DD"_s || name == u"YY.MM.DD"_s || name == u"YY/MM/DD"_s
        || name == u"YYY-MM-DD"_s || name == u"YYY.MM.DD"_s || name == u"YYY/MM/DD"_s
        || name == u"YYYMMDD"_s)
        return orToday(ParseDateText(text, name));
    if (name == u"YYYY-MM-DD"_s || name == u"YYYY.MM.DD"_s)
        return orToday(dateFromPieces(at(1, 4), at(6, 2), at(9, 2)));
    // The year is at 7-10 and the month first: "05/01/2024" gives 2024-05-01.
    if (name == u"MM/DD/YYYY"_s || name == u"MM-DD-YYYY"_s || name == u"MM.DD.YYYY"_s)
        return orToday(dateFromPieces(at(7, 4), at(1, 2), at(4, 2)));
    // "130501" gives 13 + 1911 = 1924-05-01.
    if (name == u"YYMMDD"_s)
        return orToday(dateFromPieces(at(1, 2), at(3, 2), at(5, 2), RocOffset));
    if (name == u"YYYYMMDDHHMMSS"_s || name == u"YYYYMMDDHHMM"_s) {
        const QDate d = dateFromPieces(at(1, 4), at(5, 2), at(7, 2));
        int h = 0, n = 0, s = 0;
        if (!d.isValid() || !readDigits(at(9, 2), &h) || !readDigits(at(11, 2), &n))
            return today;
        if (name == u"YYYYMMDDHHMMSS"_s && !readDigits(at(13, 2), &s))
            return today;
        // QTime rejects hour 24 or minute 60, and such a text falls back to today.
        const QTime t(h, n, s);
        return t.isValid() ? QDateTime(d, t) : today;
    }
    if (name == u"年月日"_s) {
        QString ymd = text;
        // "113年5月1日" becomes "113/5/1" and reads as 2024-05-01 through the ROC short-year rule.
        ymd.replace(u'年', u'/').replace(u'月', u'/').remove(u'日');
        ymd.removeIf([](QChar c) { return c.isSpace(); });
        return orToday(parseYmdText(ymd, true));
    }
    if (name == u"YYYYMMDD"_s)
        return orToday(dateFromPieces(at(1, 4), at(5, 2), at(7, 2)));
    return today;
}

QDate ParseDateDefaultFormat(const QString& text, const Clock* clock)
{
    const QDate today = todayFrom(clock);
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate d = locale.toDate(text.trimmed(), format);
    if (!d.isValid())
        return today;
    // The parser puts two-digit years into the 1900s; keep them within fifty years of today.
    if (!format.contains(u"yyyy"_s)) {
        // With today in 2024, a parsed 1930 is below 1974 and becomes 2030.
        while (d.year() < today.year() - 50)
            d = d.addYears(100);
    }
    return d;
}

QString WeekdayChar(int dayOfWeek)
{
    static const QString days = u"日一二三四五六日"_s;
    // The table has eight characters, so 1 to 8 are accepted, and 1 and 8 give the same character.
    if (dayOfWeek < 1 || dayOfWeek > days.size())
        return {};
    return days.mid(dayOfWeek - 1, 1);
}

QString TimeToHHMM(const QTime& time)
{
    return PadNumber(time.hour(), 2) + PadNumber(time.minute(), 2);
}

QString TimeToHHMMSS(const QTime& time)
{
    return PadNumber(time.hour(), 2) + PadNumber(time.minute(), 2) + PadNumber(time.second(), 2);
}

int TimeTextToMinutes(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    const QString t = text.trimmed();
    int minutesAt = 0;
    // Four characters are HHMM and five are HH:MM; the third character of the five is not checked.
    // Any other length gives 0 with *ok still true.
    if (t.size() == 4)
        minutesAt = 2;
    else if (t.size() == 5)
        minutesAt = 3;
    else
        return 0;
    int h = 0, m = 0;
    if (!readDigits(t.left(2), &h) || !readDigits(t.mid(minutesAt, 2), &m)) {
        if (ok)
            *ok = false;
        return 0;
    }
    // "0930" and "09:30" both give 570. Hours above 23 are not rejected.
    return h * 60 + m;
}

QString MinutesToTimeText(int minutes, const QString& separator)
{
    // 570 gives "09" + separator + "30".
    return PadNumber(minutes / 60, 2) + separator + PadNumber(minutes % 60, 2);
}

int MinutesBetween(const QString& timeA, const QString& timeB, bool* ok)
{
    if (ok)
        *ok = true;
    // A blank side gives 0 and still counts as ok.
    if (timeA.trimmed().isEmpty() || timeB.trimmed().isEmpty())
        return 0;
    bool okA = false, okB = false;
    const int a = TimeTextToMinutes(timeA, &okA);
    const int b = TimeTextToMinutes(timeB, &okB);
    if (!okA || !okB) {
        if (ok)
            *ok = false;
        return 0;
    }
    // The order does not matter: "0930" and "0815" give 75.
    return std::abs(a - b);
}

QString TimeArithmetic(const QString& timeA, const QString& op, const QString& timeB, Prompter* prompter)
{
    // One colon anywhere moves both texts' minutes to offset 3.
    const bool colon = timeA.contains(u':') || timeB.contains(u':');
    const int minutesAt = colon ? 3 : 2;
    const auto hoursOf = [prompter](const QString& t) { return TextToInt(t.left(2), prompter); };
    const auto minutesOf = [&](const QString& t) { return TextToInt(t.mid(minutesAt, 2), prompter); };

    int hours = 0;
    int minutes = 0;
    if (op == u"+"_s) {
        hours = hoursOf(timeA) + hoursOf(timeB);
        minutes = minutesOf(timeA) + minutesOf(timeB);
        // Only one hour is carried: "01:45" + "00:30" gives 1 h 75 min, then "02:15".
        if (minutes >= 60) {
            minutes -= 60;
            ++hours;
        }
    } else if (op == u"-"_s) {
        // The later time is found by string comparison, which orders zero-padded times of equal
        // width. "0815" - "0930" and "0930" - "0815" both give "0115".
        const bool aFirst = timeA < timeB;
        const QString& later = aFirst ? timeB : timeA;
        const QString& earlier = aFirst ? timeA : timeB;
        hours = hoursOf(later) - hoursOf(earlier);
        minutes = minutesOf(later) - minutesOf(earlier);
        if (minutes < 0) {
            minutes += 60;
            --hours;
        }
    } else {
        // Any other operator gives an empty text.
        return {};
    }
    return PadNumber(hours, 2) + (colon ? u":"_s : QString()) + PadNumber(minutes, 2);
}

QString NormalizeTimeText(const QString& text, const QString& formatName)
{
    const QString name = formatName.toUpper();
    const bool toHHMM = name == u"HH:MM"_s;
    const bool toHHMMSS = name == u"HH:MM:SS"_s;
    // "0930" becomes "09:30", or "09:30:00" for HH:MM:SS. Other lengths or format names return the
    // text unchanged.
    if (text.size() == 4 && (toHHMM || toHHMMSS))
        return text.left(2) + u':' + text.mid(2, 2) + (toHHMMSS ? u":00"_s : QString());
    if (text.size() == 5 && text.at(2) == u':' && toHHMMSS)
        return text + u":00"_s;
    if (text.size() == 6 && !text.contains(u':') && toHHMMSS)
        return text.left(2) + u':' + text.mid(2, 2) + u':' + text.mid(4, 2);
    return text;
}

QString TimeTextToHHColonMM(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // "09:30:15" gives "09:30", and "0930" gives "09:30". Shorter texts are returned untrimmed.
    if (t.size() > 4 && t.at(2) == u':')
        return t.left(5);
    if (t.size() > 3 && !t.contains(u':'))
        return t.left(2) + u':' + t.mid(2, 2);
    return text;
}

QString ColonTimeToHHMM(const QString& text)
{
    // Only exactly "HH:MM" is changed: "09:30" gives "0930".
    if (text.size() == 5 && text.at(2) == u':')
        return text.left(2) + text.mid(3, 2);
    return text;
}

int HHMMSSToSeconds(const QString& text, bool* ok)
{
    int h = 0, m = 0, s = 0;
    // The first six characters are read as HHMMSS: "093015" gives 34215.
    const bool good = text.size() >= 6 && readDigits(text.left(2), &h) && readDigits(text.mid(2, 2), &m)
                      && readDigits(text.mid(4, 2), &s);
    if (ok)
        *ok = good;
    return good ? h * 3600 + m * 60 + s : 0;
}

QString LaterText(const QString& a, const QString& b)
{
    // A plain string comparison, meaningful for zero-padded texts of equal width. When they are
    // equal, `a` is returned.
    return b > a ? b : a;
}

QString EarlierText(const QString& a, const QString& b)
{
    return b < a ? b : a;
}
