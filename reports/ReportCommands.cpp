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

void ReportCommands::Activate(const QString& workshopKey)
{
    m_classSlots = m_settings.read(Keys::KioskClassSlotTimes);
    m_in = ReadReportInputs(m_dm, m_settings, workshopKey, &m_prompter);
    m_folderError.clear();
    // Outputs go below the photo root whatever the photo sub-folder rule.
    m_exportFolder = ReportExportFolder(m_settings, m_in.courseId, &m_folderError);
    m_pdfFolder = m_exportFolder.isEmpty() ? QString() : ReportPdfFolder(m_settings, m_in.courseId, &m_folderError);
    m_activated = true;
}

QString ReportCommands::SubjectLabel() const
{
    return u"科目："_s + m_in.course;
}

QString ReportCommands::DateLabel() const
{
    if (m_in.dateEnd != m_in.dateStart)
        return u"日期："_s + m_in.dateStart + u"～"_s + m_in.dateEnd;
    return u"日期："_s + m_in.dateStart;
}

SheetOutcome ReportCommands::Sheet(SignSheet::Kind kind, const SignSheets::PickCourse& pick,
                                   const SignSheets::ShowPreview& preview, const ReportProgress& progress)
{
    m_pp = SignSheet::modeMarker(kind);
    SignSheets sheets(m_dm, m_settings, m_prompter, m_programFolder);
    return sheets.run(kind, m_in, pick, preview, progress);
}

ApprovedHoursResult ReportCommands::HoursPerCourse(const ReportProgress& progress)
{
    ApprovedHours hours(m_dm, m_settings, m_prompter);
    const ApprovedHoursResult r = hours.HoursPerCourse(m_in, progress);
    report(r.ok, r.error, u"學員各課程核定時數明細"_s);
    return r;
}

ApprovedHoursResult ReportCommands::PermitHours(const ReportProgress& progress)
{
    ApprovedHours hours(m_dm, m_settings, m_prompter);
    const ApprovedHoursResult r = hours.PermitHours(m_in, progress);
    report(r.ok, r.error, u"學員講習核定時數清單"_s);
    return r;
}

ExportResult ReportCommands::SignCsv(const ReportProgress& progress)
{
    if (m_exportFolder.isEmpty()) {
        ExportResult r;
        r.error = m_folderError;
        report(false, r.error, u"講習期間所有刷卡記錄"_s);
        return r;
    }
    const ExportResult r = WorkshopExports(m_dm, m_settings).SignCsv(m_in, m_exportFolder, progress);
    report(r.ok, r.error, u"講習期間所有刷卡記錄"_s);
    return r;
}

ExportResult ReportCommands::CourseCsv(const ReportProgress& progress)
{
    m_classSlots = m_settings.read(Keys::KioskClassSlotTimes);
    if (m_exportFolder.isEmpty()) {
        ExportResult r;
        r.error = m_folderError;
        report(false, r.error, u"講習期間所有課程記錄"_s);
        return r;
    }
    const ExportResult r = WorkshopExports(m_dm, m_settings).CourseCsv(m_in, m_exportFolder, progress);
    report(r.ok, r.error, u"講習期間所有課程記錄"_s);
    return r;
}

void ReportCommands::report(bool ok, const QString& error, const QString& what)
{
    if (!ok && !error.isEmpty())
        m_prompter.message(what + u" 無法完成\n"_s + error, Prompter::Kind::Error);
}
