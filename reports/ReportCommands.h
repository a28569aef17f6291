#pragma once
// The commands of the report screen for one workshop, without a window: activation reads the
// workshop and the settings once, then each command produces its sheet or file. The report
// screen runs them from its buttons; the upload and submission flows run them directly.

#include "reports/ApprovedHours.h"
#include "reports/ReportInputs.h"
#include "reports/ReportProgress.h"
#include "reports/SignSheets.h"
#include "reports/WorkshopExports.h"

#include <QString>
#include <functional>

class Prompter;
class Settings;
class TDM;

class ReportCommands final
{
public:
    ReportCommands(TDM& dm, Settings& settings, Prompter& prompter, QString programFolder);

    // Reads the workshop row and the settings for `workshopKey` and makes its output folders.
    // Must run before any command.
    void activate(const QString& workshopKey);
    bool activated() const { return m_activated; }

    const ReportInputs& inputs() const { return m_in; }
    // "科目：" + name; "日期：" + first day (+ "～" + last day for several days).
    QString subjectLabel() const;
    QString dateLabel() const;
    // The class time setting ("Baae"), read at activation and again by the course export.
    QString classSlots() const { return m_classSlots; }
    // Folder of the CSV files and of the PDF sheets (empty when it could not be made).
    QString exportFolder() const { return m_exportFolder; }
    QString pdfFolder() const { return m_pdfFolder; }
    // Report-mode marker of the last sheet command ("點名" for the roll-call sheet).
    QString PP() const { return m_pp; }

    SheetOutcome sheet(SignSheet::Kind kind, const SignSheets::PickCourse& pick,
                       const SignSheets::ShowPreview& preview, const ReportProgress& progress = {});
    ApprovedHoursResult hoursPerCourse(const ReportProgress& progress = {});
    ApprovedHoursResult permitHours(const ReportProgress& progress = {});
    ExportResult signCsv(const ReportProgress& progress = {});
    ExportResult courseCsv(const ReportProgress& progress = {});

private:
    // Runs an export into the export folder; a failure is reported to the operator.
    ExportResult exportTo(const QString& what, const std::function<ExportResult(const WorkshopExports&)>& run);

    TDM& m_dm;
    Settings& m_settings;
    Prompter& m_prompter;
    QString m_programFolder;
    bool m_activated = false;
    ReportInputs m_in;
    QString m_classSlots;
    QString m_exportFolder;
    QString m_pdfFolder;
    QString m_folderError;
    QString m_pp;
};
