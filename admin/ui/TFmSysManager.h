#pragma once
// The administration menu: the door to the PC-level screens. Created when opened and freed when
// closed; the settings screen is created anew for every use.

#include <QDialog>

struct AppContext;
class QPushButton;

class TFmSysManager final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFmSysManager)
public:
    explicit TFmSysManager(AppContext& ctx, QWidget* parent = nullptr);

    void done(int result) override;

private:
    void SysSetupClick();
    void BackupClick();
    void CopyToNetClick();
    void UpdateClick();

    AppContext& m_ctx;
    QPushButton* m_setup;
    QPushButton* m_backup;
    QPushButton* m_copyToNet;
    QPushButton* m_update;
    QPushButton* m_close;
};

// The kiosk's "系統管理": with `askPassword` and a stored password, only an accepted password
// opens the menu; a refused one or "Cancel" returns without a message. Without a stored
// password (or from the workshop screen) the menu opens at once.
void RunSystemManager(AppContext& ctx, QWidget* parent, bool askPassword);
