#pragma once
// The report commands the upload flows run, for the current workshop key: the report screen
// created for the flow and activated without being shown. Each command shows its own errors;
// false (or a sheet not written) ends the flow.

#include <QString>

class AuditReports
{
public:
    virtual ~AuditReports() = default;
    // "講習課程簽到單(點名)", shown, then written as PDF: the PDF's path, empty when none was written.
    virtual QString RollCallSheet() = 0;
    virtual bool SignCsv() = 0;               // "講習期間所有刷卡記錄"
    virtual bool CourseCsv() = 0;             // "講習期間所有課程記錄"
    virtual bool HoursPerCourse() = 0;        // "學員各課程核定時數明細"
    virtual bool PermitHours() = 0;           // "學員講習核定時數清單"
};
