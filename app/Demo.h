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

// A national ID with a valid check digit: letter, gender digit (1 or 2), seven digits, check digit.
QString DemoNationalId(QChar letter, int gender, int serial);

// The agency stand-in the demo talks to (tolvin.sh starts it): its address ("連線網址") and the
// certificate to trust. Without an address the demo keeps the default one.
struct DemoAgency {
    QString url;
    QString caFile;
};

// Builds the demo in `folder` from the template at `templatePath`. The wave files and the
// no-photo picture beside the template are copied along (the demo folder is its program folder).
// The stand-in's fixture goes to the sub-folder DemoAgencyFolderName().
bool MakeDemo(const QString& folder, const QString& templatePath, const QDateTime& now, QString* error,
              const DemoAgency& agency = {});

// "agency": the fixture folder of the agency stand-in inside a demo folder.
QString DemoAgencyFolderName();
// The workshop number the stand-in offers for import in the demo, and its fixture: a workshop
// held today and tomorrow with courses and lecturers and a roster of ten trainees, plus one that
// ended long ago.
QString DemoAgencyCourseId(const QDate& today);
bool WriteDemoAgencyFixture(const QString& folder, const QDateTime& now, QString* error);
