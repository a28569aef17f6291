#pragma once
// What the date and course pickers compute, kept apart from their windows.

#include <QDate>
#include <QString>
#include <QStringList>

class Clock;
class TDM;

// The day the date picker opens on for `text` read in `formatName` (empty: "YYYY/MM/DD"): today
// for a trimmed text shorter than seven characters or a text that is no date.
QDate PickerStartDate(const QString& text, const QString& formatName, const Clock& clock);

// Course picker entries of a workshop, in date and start order:
// "<CNo4>:<DateStart>(<TimeStart>-<TimeEnd>):<Subject>".
QStringList CourseEntries(const TDM& dm, const QString& workshopKey);

struct CourseEntryChoice {
    QString code;     // CNo4 + TimeStart "HH:MM": the class-period key
    QString signKey;  // workshop number + code: the INDEX_KEY of the course's signs
    QString dateText; // "yyymmdd(W)"
};

// The choice an entry stands for. The start time is read right after "(" that follows the date,
// so codes of any length work.
CourseEntryChoice ParseCourseEntry(const QString& entry, const QString& workshopKey, const Clock& clock);
