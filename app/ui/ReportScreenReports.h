#pragma once
// The report commands of the upload flows run on the report screen, created for the flow and
// activated without being shown; it is discarded with this object. The shell ties the two
// subsystems together here, so neither includes the other.

#include "reports/SignSheets.h"
#include "webservice/AuditReports.h"

#include <memory>

struct AppContext;
class QWidget;
class TFmReport;

class ReportScreenReports final : public AuditReports
{
public:
    // `pick` chooses the roll-call sheet's class period; `preview` replaces the modal sheet
    // preview when given.
    ReportScreenReports(AppContext& ctx, QWidget* parent, SignSheets::PickCourse pick,
                        SignSheets::ShowPreview preview = {});
    ~ReportScreenReports() override;

    QString RollCallSheet() override;
    bool SignCsv() override;
    bool CourseCsv() override;
    bool HoursPerCourse() override;
    bool PermitHours() override;

private:
    std::unique_ptr<TFmReport> m_screen;
};
