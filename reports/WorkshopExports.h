#pragma once
// The two plain exports of a workshop period: every sign of the workshop number
// ("<number>.csv") and its courses ("<number>_Course.csv"). Files are written whole or not at
// all, overwriting an earlier export.

#include "reports/ReportInputs.h"
#include "reports/ReportProgress.h"

#include <QString>

class Settings;
class TDM;

struct ExportResult {
    bool ok = false;      // false: `error` says why (database or file)
    bool written = false; // a file was written (the course export writes none without rows)
    QString fileName;
    int rows = 0;
    QString error;
};

class WorkshopExports final
{
public:
    WorkshopExports(const TDM& dm, const Settings& settings);

    // "講習期間所有刷卡記錄": PSIO rows whose INDEX_KEY begins with the workshop number, in
    // recording order, into `folder`/<number>.csv.
    ExportResult SignCsv(const ReportInputs& in, const QString& folder, const ReportProgress& progress = {}) const;
    // "講習期間所有課程記錄": the class periods by date and start, or the workshop row when there
    // are none, into `folder`/<number>_Course.csv.
    ExportResult CourseCsv(const ReportInputs& in, const QString& folder, const ReportProgress& progress = {}) const;

    // Calculated columns of the sign export.
    static QString KindCaption(const QString& kind); // IotypeCal
    static QString WayCaption(const QString& way);   // IOWAYCal
    // The noon and night break columns of a workshop without class periods: "HH:MM" of the
    // slots 5-8, 9-12, 13-16 and 17-20 of the class time setting.
    static QStringList BreakTimesOfClassSlots(const QString& classSlots);

private:
    const TDM& m_dm;
    const Settings& m_settings;
};
