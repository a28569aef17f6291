/*
 * Holds one workshop's report state and runs its commands. activate() fills the inputs, the class
 * time setting and both output folders. Each command then builds a short-lived helper (SignSheets,
 * ApprovedHours or WorkshopExports) over the shared database, settings and prompter, and passes it
 * the stored inputs. The two CSV exports go through exportTo, which needs the export folder and
 * shows any failure to the operator.
 */
#include "reports/ReportCommands.h"

#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "reports/ReportFolders.h"

using namespace Qt::StringLiterals;

ReportCommands::ReportCommands(TDM& dm, Settings& settings, Prompter& prompter, QString programFolder)
    : m_dm(dm), m_settings(settings), m_prompter(prompter), m_programFolder(std::move(programFolder))
{
}

void ReportCommands::activate(const QString& workshopKey)
{
    m_classSlots = m_settings.read(Keys::KioskClassSlotTimes);
    m_in = ReadReportInputs(m_dm, m_settings, workshopKey, &m_prompter);
    m_folderError.clear();
    // Outputs go below the photo root whatever the photo sub-folder rule.
    m_exportFolder = ReportExportFolder(m_settings, m_in.courseId, &m_folderError);
    // The PDF folder is tried only when the export folder exists, so m_folderError keeps the first
    // folder failure.
    m_pdfFolder = m_exportFolder.isEmpty() ? QString() : ReportPdfFolder(m_settings, m_in.courseId, &m_folderError);
    m_activated = true;
}

QString ReportCommands::subjectLabel() const
{
    return u"科目："_s + m_in.course;
}

QString ReportCommands::dateLabel() const
{
    // Start and end differ only for a workshop of several days; a one-day workshop shows its
    // single date.
    if (m_in.dateEnd != m_in.dateStart)
        return u"日期："_s + m_in.dateStart + u"～"_s + m_in.dateEnd;
    return u"日期："_s + m_in.dateStart;
}

SheetOutcome ReportCommands::sheet(SignSheet::Kind kind, const SignSheets::PickCourse& pick,
                                   const SignSheets::ShowPreview& preview, const ReportProgress& progress)
{
    // The marker is stored before the run, so PP() names this command even when the sheet does not
    // complete.
    m_pp = SignSheet::modeMarker(kind);
    SignSheets sheets(m_dm, m_settings, m_prompter, m_programFolder);
    return sheets.run(kind, m_in, pick, preview, progress);
}

ApprovedHoursResult ReportCommands::hoursPerCourse(const ReportProgress& progress)
{
    ApprovedHours hours(m_dm, m_settings, m_prompter);
    // The computation reports its own failures.
    return hours.HoursPerCourse(m_in, progress);
}

ApprovedHoursResult ReportCommands::permitHours(const ReportProgress& progress)
{
    ApprovedHours hours(m_dm, m_settings, m_prompter);
    return hours.PermitHours(m_in, progress);
}

ExportResult ReportCommands::signCsv(const ReportProgress& progress)
{
    return exportTo(u"講習期間所有刷卡記錄"_s, [&](const WorkshopExports& e) {
        return e.SignCsv(m_in, m_exportFolder, progress);
    });
}

ExportResult ReportCommands::courseCsv(const ReportProgress& progress)
{
    // Read again, so classSlots() gives the setting as it stands at this export.
    m_classSlots = m_settings.read(Keys::KioskClassSlotTimes);
    return exportTo(u"講習期間所有課程記錄"_s, [&](const WorkshopExports& e) {
        return e.CourseCsv(m_in, m_exportFolder, progress);
    });
}

ExportResult ReportCommands::exportTo(const QString& what, const std::function<ExportResult(const WorkshopExports&)>& run)
{
    ExportResult r;
    // Without a folder the export does not run, and the error saved by activate() becomes the
    // result's error.
    if (m_exportFolder.isEmpty())
        r.error = m_folderError;
    else
        r = run(WorkshopExports(m_dm, m_settings));
    // The message is the export's name, " 無法完成", a line break and the error text.
    if (!r.ok)
        m_prompter.message(what + u" 無法完成\n"_s + r.error, Prompter::Kind::Error);
    return r;
}
