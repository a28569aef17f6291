#pragma once
// Which workshop the kiosk serves today and which of its courses is current: the automatic
// choice of today's workshop, the lines of the today's-course box and the course preselected at
// start by the switch limit.

#include "kiosk/WorkshopRow.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

class WorkshopChoice final
{
public:
    // Workshops whose period includes `today`, in table order.
    static QList<WorkshopRow> rowsOn(const QSqlDatabase& db, const QDate& today);
    // The workshop of a workshop key.
    static std::optional<WorkshopRow> rowByKey(const QSqlDatabase& db, const QString& key);

    // Whether the workshop is held on `today`: its first or last day, or a "1" at the day's
    // place in its period-day string.
    static bool heldOn(const WorkshopRow& row, const QDate& today);

    // The automatic choice: one workshop held today is taken when the time is inside its window
    // (its times widened by the margins), when `before` is "00:00" or when auto-sync is off;
    // of several, the first held today whose window holds the time, or the first held today when
    // `before` is "00:00". `before` / `after` are "HH:MM", `now` "HH:MM".
    static std::optional<WorkshopRow> CheckVDefaultChoice(const QSqlDatabase& db, const QDate& today,
                                                          const QString& now, const QString& before,
                                                          const QString& after, bool autoSync);

    // Lines "code:subject(HH:MM)" of the workshop's courses on `today`.
    static QStringList courseLines(const QSqlDatabase& db, const QString& workshopKey, const QDate& today);
    // The course held `limit` ("HH:MM") after or before `now` ("HH:MM"), one running or about to
    // start before one that has ended; empty when none.
    static QString preselectCourse(const QSqlDatabase& db, const QString& workshopKey, const QDate& today,
                                   const QString& now, const QString& limit);
};
