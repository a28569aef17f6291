#pragma once
// Dates and times are stored and compared as texts: workshop and course dates "YYYY/MM/DD",
// sign dates ROC "YYYMMDD" (year - 1911), times "HHMM", "HH:MM" or "HHMMSS". These free
// functions convert between QDate/QTime/QDateTime and those texts, chosen by a format name.
//
// Format names are compared upper-cased ("yyymmdd" == "YYYMMDD"), except "2西元年月日".
// Nothing here depends on the locale except ParseDateDefaultFormat.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class Clock;
class Prompter;

// Zero-padded decimal text of exactly `width` digits: the `width` characters that follow the
// first character of value + 10^width. So (7, 2) gives "07", (123, 2) "23" and (950, 2) "05".
// A negative value gives "-" followed by the padding of its absolute value; width <= 0 gives "".
QString PadNumber(qint64 value, int width);

// `when` written in the named format; an empty or unknown name gives "YYYY/MM/DD". Among the
// names: "YYYMMDD" (ROC sign dates), "YYYY/MM/DD", "HH:MM", "YYYYMMDDHHMMSS", "YYMMDDHHMMSS",
// "民國年月日" / "年月日" ("113年05月01日"), "MM/DD()" ("05/01(三)"). An invalid date gives "".
QString FormatDateText(const QString& formatName, const QDateTime& when);
// The same for a date at midnight.
QString FormatDateText(const QString& formatName, const QDate& date);

// Picks year, month and day out of `text` by position as the format name says ("" and
// "YYYMMDD": ROC "1130501"; "YY-MM-DD", "YY.MM.DD", "YY/MM/DD" and "YYY-..." forms: ROC years;
// "YYYY/MM/DD", "YYYY-MM-DD", "YYYY.MM.DD", "YYYYMMDD"; "EYYMMDD": "240501" is 2024/05/01).
// Returns an invalid QDate when the text does not make a date in that format or the name is
// unknown; callers test isValid() where the original would have raised a conversion error.
QDate ParseDateText(const QString& text, const QString& formatName);

// Like ParseDateText with more formats ("MM/DD/YYYY", "YYMMDD", "YYYYMMDDHHMMSS",
// "YYYYMMDDHHMM", "年月日", and "" / "YYYY/MM/DD" for a plain "Y/M/D" text), but never fails:
// an empty text, a text that does not fit, or an unknown name gives today at midnight.
// "Today" comes from `clock`, or from the system date when no clock is given.
// In "年月日" texts a year of at most three digits is an ROC year, as FormatDateText writes it.
QDateTime ParseDateTextOrToday(const QString& text, const QString& formatName,
                               const Clock* clock = nullptr);

// Parses `text` in the system's short date format; a text that is not a date gives today
// (from `clock`, or the system date). A two-digit year lands within fifty years of today.
QDate ParseDateDefaultFormat(const QString& text, const Clock* clock = nullptr);

// The n-th character of "日一二三四五六日" for day-of-week n (1 = Sunday ... 7 = Saturday);
// "" outside 1..8. (QDate::dayOfWeek() counts from Monday: use dayOfWeek() % 7 + 1.)
QString WeekdayChar(int dayOfWeek);

// "HHMM" and "HHMMSS" of a time.
QString TimeToHHMM(const QTime& time);
QString TimeToHHMMSS(const QTime& time);

// Minutes since midnight of a trimmed "HHMM" or "HH:MM" text; any other length gives 0.
// Non-digits in the hour or minute give 0 and set *ok to false ("9:30" is read as HHMM and
// fails).
int TimeTextToMinutes(const QString& text, bool* ok = nullptr);

// PadNumber(minutes / 60, 2) + separator + PadNumber(minutes % 60, 2): (135, ":") gives "02:15",
// (45, "") gives "0045".
QString MinutesToTimeText(int minutes, const QString& separator);

// Absolute difference in minutes of two "HHMM" or two "HH:MM" texts; either text blank gives 0.
// Non-digits give 0 and set *ok to false.
int MinutesBetween(const QString& timeA, const QString& timeB, bool* ok = nullptr);

// Hour-and-minute arithmetic on two texts of the same form, "HHMM" or "HH:MM" (the result keeps
// the form). "+" adds with a carry into the hours (no wrap at 24); "-" gives the absolute
// difference, borrowing an hour when the minutes go negative. Digits are read with TextToInt,
// which reports a bad number through `prompter` and counts it as 0. Another operator gives "".
QString TimeArithmetic(const QString& timeA, const QString& op, const QString& timeB,
                       Prompter* prompter = nullptr);

// Widens a time text for the format "HH:MM" or "HH:MM:SS": "0930" -> "09:30" / "09:30:00",
// "09:30" -> "09:30:00" (for "HH:MM:SS"), "093015" -> "09:30:15" (for "HH:MM:SS"). Anything
// else comes back unchanged.
QString NormalizeTimeText(const QString& text, const QString& formatName);

// "HH:MM" out of "HH:MM..." or "HHMM...": a blank text gives "", a longer text with ":" as its
// third character gives its first five characters, a text of four or more characters without
// ":" gives "HH:MM" of its first four; anything else comes back unchanged.
QString TimeTextToHHColonMM(const QString& text);

// "HH:MM" becomes "HHMM"; any other text comes back unchanged.
QString ColonTimeToHHMM(const QString& text);

// HH*3600 + MM*60 + SS of an "HHMMSS" text; a text without six leading digits gives 0 and sets
// *ok to false.
int HHMMSSToSeconds(const QString& text, bool* ok = nullptr);

// The later / earlier of two texts in ordinal order (ties give `a`).
QString LaterText(const QString& a, const QString& b);
QString EarlierText(const QString& a, const QString& b);
