#pragma once
// The settings screen: every PC setting of "Tolvin.ini" on page "一般設定", written back by
// "儲存設定". While help editing is on, a second page runs statements on the template.

#include "admin/SystemSettings.h"

#include <QDialog>
#include <functional>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TfmDBPath final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfmDBPath)
public:
    // Chooses a folder starting at `current`; an empty result means none was chosen.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;

    explicit TfmDBPath(AppContext& ctx, QWidget* parent = nullptr);

    // The activation steps; run each time the screen is shown.
    void FormActivate();

    // Replaces the folder dialog (tests).
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildStatementPage();
    void fill(const SystemSettings::Values& v);
    SystemSettings::Values collect() const;

    void SaveClick();
    void HelpClick();
    void CreateFoldersClick();
    void DriveChange(const QString& drive);
    void chooseFolderInto(QLineEdit* field);
    void RunStatementsClick();
    void showStatementPage();

    AppContext& m_ctx;
    SystemSettings m_logic;
    SystemSettings::Values m_loaded;
    FolderChooser m_chooseFolder;

    QTabWidget* m_pages = nullptr;
    QWidget* m_generalPage = nullptr;
    QWidget* m_statementPage = nullptr;

    // Unit.
    QLineEdit* m_companyName = nullptr;
    QLineEdit* m_commissionNo = nullptr;
    QLineEdit* m_computerNo = nullptr;
    QLineEdit* m_password = nullptr;

    // Folders.
    QComboBox* m_drive = nullptr;
    QLineEdit* m_dbPath = nullptr;
    QLineEdit* m_backupPath = nullptr;
    QLineEdit* m_lifelongPath = nullptr;
    QLineEdit* m_imagePath = nullptr;
    QRadioButton* m_byCourse = nullptr;
    QPushButton* m_createFolders = nullptr;

    // Time rules.
    QLineEdit* m_signInLead = nullptr;
    QLineEdit* m_signOutGrace = nullptr;
    QLineEdit* m_breakLimit = nullptr;
    QLineEdit* m_autoSwitch = nullptr;
    QLineEdit* m_lateEarly = nullptr;
    QLineEdit* m_minutesPerHour = nullptr;
    QLineEdit* m_rollCall = nullptr;
    QList<QLineEdit*> m_slots;

    // Camera and misc.
    QLineEdit* m_cameraIndex = nullptr;
    QLineEdit* m_photoQuality = nullptr;
    QLineEdit* m_courseIdLength = nullptr;
    QComboBox* m_operatingSystem = nullptr;

    // Sign method.
    QCheckBox* m_ioKeyboard = nullptr;
    QCheckBox* m_ioScreen = nullptr;
    QComboBox* m_inputKind = nullptr;
    QComboBox* m_displayKind = nullptr;
    QCheckBox* m_successSound = nullptr;
    // The kiosk at the door.
    QLineEdit* m_ntpServer = nullptr;
    QCheckBox* m_fullScreen = nullptr;
    QCheckBox* m_spoken = nullptr;
    QLineEdit* m_resultSeconds = nullptr;

    // Addresses.
    QCheckBox* m_useNetDb = nullptr;
    QLineEdit* m_netDb = nullptr;
    QPushButton* m_testNetDb = nullptr;
    QLineEdit* m_serviceUrl = nullptr;
    QLineEdit* m_updateUrl = nullptr;

    // Card reader (hidden).
    QCheckBox* m_rs232 = nullptr;
    QLineEdit* m_comPort = nullptr;
    QLineEdit* m_baudRate = nullptr;
    QLineEdit* m_cardLength = nullptr;
    QLineEdit* m_deviceName = nullptr;
    QComboBox* m_cardContent = nullptr;

    // Buttons and statement page.
    QPushButton* m_save = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_leave = nullptr;
    QPlainTextEdit* m_statements = nullptr;
    QPushButton* m_runStatements = nullptr;
};
