/*
 * Adapts the report screen to the AuditReports interface. Each command forwards to the screen and
 * reduces its outcome to success, or, for the roll-call sheet, to the PDF path, which is empty on
 * failure.
 */
#include "app/ui/ReportScreenReports.h"

#include "reports/ui/TFmReport.h"

ReportScreenReports::ReportScreenReports(AppContext& ctx, QWidget* parent, SignSheets::PickCourse pick,
                                         SignSheets::ShowPreview preview)
    : m_screen(std::make_unique<TFmReport>(ctx, parent))
{
    m_screen->pickCourse = std::move(pick);
    // Without a preview, the screen keeps its own showPreview.
    if (preview)
        m_screen->showPreview = std::move(preview);
    m_screen->FormActivate();
}

ReportScreenReports::~ReportScreenReports() = default;

QString ReportScreenReports::RollCallSheet()
{
    const SheetOutcome sheet = m_screen->RollCallSheet();
    return sheet.ok ? sheet.pdfPath : QString();
}

bool ReportScreenReports::SignCsv()
{
    return m_screen->SignCsv().ok;
}

bool ReportScreenReports::CourseCsv()
{
    return m_screen->CourseCsv().ok;
}

bool ReportScreenReports::HoursPerCourse()
{
    return m_screen->HoursPerCourse().ok;
}

bool ReportScreenReports::PermitHours()
{
    return m_screen->PermitHours().ok;
}
