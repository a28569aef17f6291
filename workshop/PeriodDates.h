#pragma once
// The day list of the period picker and the texts it hands to the reports.
//
// An entry reads "yyymmdd(W)": the ROC date followed by the weekday character in parentheses,
// e.g. "1130501(三)". Entries sort as texts in date order.

#include <QDate>
#include <QString>
#include <QStringList>

// "1130501(三)" for 2024/05/01.
QString PeriodEntryText(const QDate& day);

// One entry per workshop day from `from` to `to`. When the workshop has more than two days, only
// days marked "1" in the period-day string are listed (a missing character counts as "0").
QStringList PeriodEntries(const QDate& from, const QDate& to, const QString& periodDays);

struct PeriodChoice {
    QString dateList;  // "::" + ROC date per chosen day
    QString dayHeader; // six blanks, then five blanks + "DD(W)" per chosen day
};

// The days of `entries` that sort neither before `chosenFrom` nor after `chosenTo`, in list order.
PeriodChoice BuildPeriodChoice(const QStringList& entries, const QString& chosenFrom,
                               const QString& chosenTo);
