#pragma once
// The conversion screen: backs up the working database and, unless "備份不轉換" is ticked,
// rebuilds it on the current template. Created anew each time it is opened.

#include <QDialog>
#include <QElapsedTimer>

struct AppContext;
struct ConversionProgress;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmCopyTable final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCopyTable)
public:
    explicit TfrmCopyTable(AppContext& ctx, QWidget* parent = nullptr);

    // Fills the backup folder and proposes a backup name; run at every activation.
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void StartClick();
    void BackupOnlyClick();
    void showProgress(const ConversionProgress& p);

    AppContext& m_ctx;
    QLineEdit* m_backupPath;
    QLineEdit* m_backupName;
    QCheckBox* m_backupOnly;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QLabel* m_tableLabel;
    QLabel* m_rowLabel;
    QProgressBar* m_bar;
    QElapsedTimer m_sincePaint;
};
