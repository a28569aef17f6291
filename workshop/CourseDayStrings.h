#pragma once
// The course day of one workshop on one date: its time slots (start, break pairs, end as
// "HHMM"), the sign kinds it offers and its roll-call slots. The kiosk merges these into its
// day; the reports derive their evaluation windows from them.

#include <QString>

class QSqlDatabase;

struct CourseDayStrings {
    // Six four-character slots, then zeros: start, noon break start/end, evening break
    // start/end, end; missing breaks are left out so later slots move forward.
    QString timeSlots = QStringLiteral("000000000000000000000000");
    // "1"/"0" per sign kind "0".."5" (readers use the first six characters).
    QString kindSlots = QStringLiteral("000000");
    // Always empty: course days have no roll-call slots.
    QString rollCallSlots;
};

// Reads the courses of `workshopKey` held on `date` ("YYYY/MM/DD"); with a (trimmed) non-empty
// `courseCode` (CNo4 followed by TimeStart "HH:MM") only that course. With several courses the
// time slots are those of the latest; the kind slots begin with the first course's part. A day
// without courses gives all zeros, never the strings of an earlier call.
CourseDayStrings get_IOtypeTimeString_new(const QSqlDatabase& db, const QString& workshopKey, const QString& date,
                                          const QString& courseCode);
