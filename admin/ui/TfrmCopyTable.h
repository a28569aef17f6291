#pragma once
// The conversion screen: backs up the working database and, unless "備份不轉換" is ticked,
// rebuilds it on the current template. It also imports the old program's Access database in
// place of the working database. Created anew each time it is opened.

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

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
    // Chooses the Access file to import; an empty result means none was chosen.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    explicit TfrmCopyTable(AppContext& ctx, QWidget* parent = nullptr);

    // Replaces the file dialog (tests).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Fills the backup folder and proposes a backup name; run at every activation.
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void StartClick();
    void ImportLegacyClick();
    void running(bool on);
    void BackupOnlyClick();
    void showProgress(const ConversionProgress& p);

    AppContext& m_ctx;
    QLineEdit* m_backupPath;
    QLineEdit* m_backupName;
    QCheckBox* m_backupOnly;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QPushButton* m_importLegacy;
    FileChooser m_chooseFile;
    QLabel* m_tableLabel;
    QLabel* m_rowLabel;
    QProgressBar* m_bar;
    QElapsedTimer m_sincePaint;
};
