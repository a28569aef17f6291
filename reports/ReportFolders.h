#pragma once
// Where the report outputs go. Whatever the photo sub-folder rule, CSV files land in the photo
// root + "\" + workshop number and sheets in its "PDF" sub-folder (never at a drive's root).
// Photos of signs are found where the kiosk stored them (kiosk/PhotoFiles).

#include <QString>

class Settings;

// photo root + workshop number (native separators); created when missing. Empty with `error`
// filled when it cannot be created.
QString ReportExportFolder(const Settings& settings, const QString& workshopNumber, QString* error = nullptr);
// ReportExportFolder + "PDF", created when missing.
QString ReportPdfFolder(const Settings& settings, const QString& workshopNumber, QString* error = nullptr);
// Full path of a sign photo named `photoName` (as the evaluation stores it) of a sign taken on
// `rocDate` ("YYYMMDD") for `workshopKey`, under the sub-folder rule in force.
QString SignPhotoPath(const Settings& settings, const QString& workshopKey, const QString& rocDate,
                      const QString& photoName);
