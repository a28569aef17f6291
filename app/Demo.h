#pragma once
// A demonstration program folder for a first look at the kiosk (`./tolvin.sh run --demo`): its
// own "Tolvin.ini" whose data folders lie below it, a fresh working database with a workshop
// held today, two class periods around the current time (the current one takes sign-ins at
// once) and a roster of 30 made-up trainees, photos on. Never the real program folder: a folder
// that has content but no demo marker is refused, and a demo folder is rebuilt from scratch.

#include <QDateTime>
#include <QString>

// The demo's workshop number and echelon; the workshop key is their concatenation.
QString DemoCourseId(const QDate& today);
inline constexpr char DemoEchelon[] = "01";

// Name of the marker file of a demo folder and of the roster list written for the visitor.
QString DemoMarkerFileName();
QString DemoRosterFileName();

// Start and end ("HH:MM") of the two periods for `now`: one holds `now`, the other follows it
// (or precedes it late in the evening); both within the day.
struct DemoPeriod {
    QString start;
    QString end;
};
std::pair<DemoPeriod, DemoPeriod> DemoPeriods(const QTime& now);

// Builds the demo in `folder` from the template at `templatePath`. The wave files and the
// no-photo picture beside the template are copied along (the demo folder is its program folder).
bool MakeDemo(const QString& folder, const QString& templatePath, const QDateTime& now, QString* error);
