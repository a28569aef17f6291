#pragma once
// The report screen "送署查核資料" of the current workshop: the three sign-in sheets, the two
// approved-hours files and the sign and course exports. Created for one use and freed after;
// the flows that upload or submit create it without showing it, call FormActivate() and run
// the commands directly.

#include "reports/ReportCommands.h"

#include <QDialog>
#include <functional>

struct AppContext;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TFmReport final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFmReport)
public:
    explicit TFmReport(AppContext& ctx, QWidget* parent = nullptr);
    ~TFmReport() override;

    // The course picker (wired where the screens are built); false when left without a choice.
    SignSheets::PickCourse pickCourse;
    // Shows a prepared sheet; the modal preview unless replaced.
    SignSheets::ShowPreview showPreview;

    // Reads the workshop of the current workshop key and the settings; runs when the screen is
    // shown, and must be called before the commands when it is not.
    void FormActivate();

    // The commands of the buttons.
    SheetOutcome PhotoSheet();
    SheetOutcome SimpleSheet();
    SheetOutcome RollCallSheet();
    ApprovedHoursResult HoursPerCourse();
    ApprovedHoursResult PermitHours();
    ExportResult SignCsv();
    ExportResult CourseCsv();

    ReportCommands& commands() { return m_commands; }
    QFrame* progressPanel() const { return m_panel; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* statusLabel() const { return m_status; }

    // Creates the screen, shows it modally and frees it.
    static void Run(AppContext& ctx, SignSheets::PickCourse pick, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    ReportProgress progress();
    SheetOutcome sheet(SignSheet::Kind kind);
    void showWritten(bool ok, const QString& file);

    AppContext& m_ctx;
    ReportCommands m_commands;
    bool m_geometryRestored = false;
    QLabel* m_subject = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_hoursPerCourse = nullptr;
    QPushButton* m_permitHours = nullptr;
    QFrame* m_panel = nullptr;
    QProgressBar* m_bar = nullptr;
};
