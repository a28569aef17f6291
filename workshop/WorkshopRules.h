#pragma once
// Rules of the workshop screen that need neither the database nor a window: the workshop key,
// the period-day string (DateBet), the sign-kind string (SignType), time texts and the date
// conditions of the search.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class WorkshopRules final
{
public:
    // Trimmed CourseId followed by the echelon as a two-digit number ("1" -> "01").
    static QString workshopKey(const QString& courseId, const QString& echelon);
    // The CourseId part of a workshop key: the key without its two echelon digits. (Taking the
    // first "課程編號長度" characters instead would pick up echelon digits for shorter numbers, or
    // after the setting changed, and miss every sign of the workshop.)
    static QString courseIdOfKey(const QString& workshopKey);
    // The echelon read as a number, written with its last two digits zero-padded.
    static QString twoDigitEchelon(const QString& echelon);

    // "YYYY/MM/DD" text as a date (invalid for anything else).
    static QDate parseDate(const QString& text);
    // Days from start to end; nothing when either is not a date.
    static std::optional<qint64> daySpan(const QString& dateStart, const QString& dateEnd);

    // The "期間日期" button is offered for spans of 2 to 251 days.
    static bool periodButtonVisible(const QString& dateStart, const QString& dateEnd);
    // "日期限制250日以內" applies when the end lies more than 250 days after the start.
    static bool exceedsDayLimit(const QString& dateStart, const QString& dateEnd);
    // DateBet is kept only for spans of two days or more.
    static bool keepsDateBet(const QString& dateStart, const QString& dateEnd);

    // 1 = Sunday ... 7 = Saturday (the index into "日一二三四五六" of the day labels).
    static int weekdayNumber(const QDate& date);
    // Every day from start to end inclusive (empty when the dates are not valid or reversed).
    static QList<QDate> periodDays(const QString& dateStart, const QString& dateEnd);
    // "YYYY/MM/DD(W)" for a day of the period editor.
    static QString periodDayLabel(const QDate& date);
    // Tick i when character i of DateBet is "1"; a short string leaves the rest unticked.
    static QList<bool> ticksFromDateBet(const QString& dateBet, int dayCount);
    static QString dateBetFromTicks(const QList<bool>& ticks);
    // Ticks the days whose weekday is among `digits`, counted as the buttons read: 1 = Monday
    // (一) ... 5 = Friday (五), so "12345" are the working days and "135" Monday, Wednesday and
    // Friday. `exclusive` clears the other days, otherwise they stay as they are.
    static QList<bool> tickWeekdays(const QList<QDate>& days, const QList<bool>& ticks, const QString& digits,
                                    bool exclusive);

    // Six check boxes from SignType (missing characters leave a box unticked) and back.
    static QList<bool> signKindChecks(const QString& signType);
    static QString signTypeFromChecks(const QList<bool>& checks);

    // A time edit's text is accepted when empty or when its third character is ":" and its
    // first two are a two-digit number as written ("09:30" yes, "9:30" and "1a:00" no).
    static bool timeTextAccepted(const QString& text);

    // Conditions for the hidden start and end date searches from the single date edit: a date
    // D gives "<=D" / ">=D" (workshops running on D); a four-character year Y gives "<=Y/12/31"
    // and ">=Y/01/01" (workshops touching Y); anything else gives nothing.
    static std::optional<std::pair<QString, QString>> dateSearchConditions(const QString& dateText);

    // The comparison operator a search text begins with ("<>", "<=", ">=", "=", "<", ">"), or "".
    static QString leadingOperator(const QString& text);

    // Whether today may be served by a workshop with these dates and period-day string.
    enum class DayAnswer { Accepted, BetweenNotHeld, OutsidePeriod };
    static DayAnswer todayInPeriod(const QString& today, const QString& dateStart, const QString& dateEnd,
                                   const QString& dateBet);
};
