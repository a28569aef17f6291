/*
 * A menu dialog of large buttons for system settings, database backup, copying the local database
 * to the networked one, and update detection. Most buttons open their own modal dialog with the
 * shared AppContext; the copy button runs the copy directly. The dialog's size and place are
 * restored from the settings when it is built and saved when it ends. RunSystemManager asks for
 * the administrator password first when asked to and a password is set, then shows the menu.
 */
#include "admin/ui/TFmSysManager.h"

#include "Fun/Prompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "admin/AdminPassword.h"
#include "admin/ui/TPasswordDlg.h"
#include "admin/ui/TfmDBPath.h"
#include "admin/ui/TfmUpdate.h"
#include "admin/ui/TfrmCopyTable.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/NetDatabase.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFmSysManager::TFmSysManager(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    // Named from the FmSysManager entry, the same entry RestoreFormGeometry is given below.
    setObjectName(FormGeometry::FmSysManager.form.toString());
    setWindowTitle(u"系統管理作業"_s);

    QFont big = font();
    big.setPointSize(16);
    // Every button gets the 16-point font and the minimum size; autoDefault is off so Enter does
    // not press whichever button has focus.
    auto makeButton = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFont(big);
        b->setMinimumSize(260, 64);
        b->setAutoDefault(false);
        return b;
    };
    m_setup = makeButton(u"系統設定"_s, u"SysSetup"_s);
    m_setup->setToolTip(u"權限9才有系統設定權限"_s);
    m_backup = makeButton(u"資料庫備份"_s, u"SysBackup"_s);
    m_copyToNet = makeButton(u"複製到網路資料庫"_s, u"SysCopyToNetDb"_s);
    m_copyToNet->setToolTip(u"將本機資料庫的全部資料複製到系統設定的網路資料庫(須為空的資料庫)"_s);
    m_update = makeButton(u"版本更新偵測"_s, u"SysUpdate"_s);
    m_close = makeButton(u"結束"_s, u"SysClose"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // Stretches above and below keep the column of buttons centred vertically.
    layout->addStretch();
    layout->addWidget(m_setup, 0, Qt::AlignHCenter);
    layout->addWidget(m_backup, 0, Qt::AlignHCenter);
    layout->addWidget(m_copyToNet, 0, Qt::AlignHCenter);
    layout->addWidget(m_update, 0, Qt::AlignHCenter);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Geometry is restored only after the layout is built.
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmSysManager);

    connect(m_setup, &QPushButton::clicked, this, &TFmSysManager::SysSetupClick);
    connect(m_backup, &QPushButton::clicked, this, &TFmSysManager::BackupClick);
    connect(m_copyToNet, &QPushButton::clicked, this, &TFmSysManager::CopyToNetClick);
    connect(m_update, &QPushButton::clicked, this, &TFmSysManager::UpdateClick);
    // For a QDialog, close() ends in done, where the geometry is saved.
    connect(m_close, &QPushButton::clicked, this, &TFmSysManager::close);
}

// Every way the dialog ends goes through done, so the geometry is saved whichever way it closes.
void TFmSysManager::done(int result)
{
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}

void TFmSysManager::SysSetupClick()
{
    TfmDBPath settingsScreen(m_ctx, this);
    settingsScreen.exec();
}

void TFmSysManager::BackupClick()
{
    TfrmCopyTable conversion(m_ctx, this);
    conversion.exec();
}

void TFmSysManager::CopyToNetClick()
{
    // Only the answer with index 0, the Copy button, goes on to the copy.
    if (m_ctx.prompter.ask(u"將本機資料庫複製到網路資料庫？"_s, Prompter::Kind::Confirmation,
                           {u"複製"_s, u"取消"_s}, 1)
        != 0)
        return;
    TableCounts counts;
    QString error;
    // The copy uses the settings and the template file's path. Success shows the copied counts;
    // failure shows the reason, with the note that the networked database is unchanged.
    if (CopyWorkingDatabaseToNet(m_ctx.settings, m_ctx.paths.templateFile(), &counts, &error))
        m_ctx.prompter.message(CopyReportText(counts), Prompter::Kind::Information);
    else
        m_ctx.prompter.message(u"複製到網路資料庫失敗，網路資料庫未變更："_s + error, Prompter::Kind::Error);
}

void TFmSysManager::UpdateClick()
{
    TfmUpdate update(m_ctx, this);
    update.exec();
}

void RunSystemManager(AppContext& ctx, QWidget* parent, bool askPassword)
{
    // The password dialog appears only when the caller asks for it and a password is set; any
    // result other than Accepted returns without showing the menu.
    if (askPassword && AdminPassword::isSet(ctx.settings)) {
        TPasswordDlg dialog(ctx, parent);
        if (dialog.ask() != AdminPassword::Result::Accepted)
            return;
    }
    // The menu runs modally, and the function returns when it closes.
    TFmSysManager menu(ctx, parent);
    menu.exec();
}
