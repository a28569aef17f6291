/*
 * Runs the conversion dialog, which either backs up and rebuilds the working database or replaces
 * it with an old Access database. Each showing refreshes the backup folder and proposes a fresh
 * time-stamped backup name. Both actions build the backup file path from the two edits. Each
 * action is bracketed by running(true) and running(false), and reports progress through
 * showProgress, which paints the labels and bar synchronously. A successful run closes the dialog
 * with accept. Failures leave it open. With a Postgres connection the import button is disabled
 * for the dialog's whole life.
 */
#include "admin/ui/TfrmCopyTable.h"

#include "Fun/Clock.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Settings.h"
#include "admin/DatabaseConversion.h"
#include "admin/LegacyImport.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/TDM.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCopyTable::TfrmCopyTable(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"frmCopyTable"_s);
    setWindowTitle(u"資料庫資料表轉換作業"_s);

    auto* heading = new QLabel(u"當資料庫版本不一致時 系統會要求進行資料庫轉換作業"_s, this);
    heading->setObjectName(u"LabelHeading"_s);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    heading->setFont(big);

    m_backupPath = new QLineEdit(this);
    m_backupPath->setObjectName(u"EditBackupPath"_s);
    m_backupName = new QLineEdit(this);
    m_backupName->setObjectName(u"EditBackupName"_s);
    m_backupOnly = new QCheckBox(u"備份不轉換"_s, this);
    m_backupOnly->setObjectName(u"CheckBackupOnly"_s);
    // Ticked before the toggled signal is connected, so BackupOnlyClick does not run here; the
    // start button's text "開始備份" is set directly to match the ticked state.
    m_backupOnly->setChecked(true);
    m_start = new QPushButton(u"開始備份"_s, this);
    m_start->setObjectName(u"BtnStart"_s);
    m_start->setAutoDefault(false);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"BtnCancel"_s);
    m_cancel->setAutoDefault(false);
    m_importLegacy = new QPushButton(u"匯入舊版 Access 資料庫…"_s, this);
    m_importLegacy->setObjectName(u"BtnImportLegacy"_s);
    m_importLegacy->setAutoDefault(false);
    // The default chooser opens a file dialog filtered to *.mdb in the given folder;
    // setFileChooser replaces it, and an empty return means nothing was chosen.
    m_chooseFile = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, u"選擇舊版簽到系統的資料庫"_s, folder, u"Access 資料庫 (*.mdb)"_s);
    };
    m_tableLabel = new QLabel(this);
    m_tableLabel->setObjectName(u"LabelTable"_s);
    m_rowLabel = new QLabel(this);
    m_rowLabel->setObjectName(u"LabelRow"_s);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"ProgressBar1"_s);
    m_tableLabel->hide();
    m_rowLabel->hide();
    m_bar->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"備份目錄："_s, this), 0, 0);
    grid->addWidget(m_backupPath, 0, 1, 1, 2);
    grid->addWidget(new QLabel(u"資料重整時會順便備份 備份檔名如下："_s, this), 1, 1, 1, 2);
    grid->addWidget(new QLabel(u"備份檔名："_s, this), 2, 0);
    grid->addWidget(m_backupName, 2, 1);
    grid->addWidget(new QLabel(u"yyyymmddhhmmss  檔名格式"_s, this), 2, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_backupOnly);
    buttons->addStretch();
    buttons->addWidget(m_importLegacy);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    // The same engine test is repeated in running(), so re-enabling the buttons after a run keeps
    // the import off for Postgres.
    if (EngineOf(m_ctx.dm.Con1()) == SqlEngine::Postgres) {
        // The backup is a file made from the server; the conversion changes the server itself.
        auto* source = new QLabel(u"資料來源：網路資料庫"_s, this);
        source->setObjectName(u"LabelSource"_s);
        layout->addWidget(source);
        // The import fills the working database file; the server is filled from that file.
        m_importLegacy->setEnabled(false);
        m_importLegacy->setToolTip(u"匯入只寫入本機資料庫檔案；請先在本機匯入，再以「複製到網路資料庫」帶到伺服器。"_s);
    }
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_tableLabel);
    layout->addWidget(m_rowLabel);
    layout->addWidget(m_bar);
    layout->addStretch();
    resize(620, 300);

    connect(m_backupOnly, &QCheckBox::toggled, this, &TfrmCopyTable::BackupOnlyClick);
    connect(m_start, &QPushButton::clicked, this, &TfrmCopyTable::StartClick);
    connect(m_importLegacy, &QPushButton::clicked, this, &TfrmCopyTable::ImportLegacyClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmCopyTable::reject);
}

void TfrmCopyTable::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs on every show, not only the first, so each opening reads the backup folder from the
    // settings again and proposes a new name from the clock.
    FormActivate();
}

void TfrmCopyTable::FormActivate()
{
    m_backupPath->setText(m_ctx.settings.read(Keys::BackupLocationPath));
    m_backupName->setText(DatabaseConversion::ProposedBackupName(m_ctx.clock.now()));
}

void TfrmCopyTable::BackupOnlyClick()
{
    m_start->setText(m_backupOnly->isChecked() ? u"開始備份"_s : u"開始備份轉換"_s);
}

void TfrmCopyTable::showProgress(const ConversionProgress& p)
{
    // Every row reports; the screen repaints a few times a second, which keeps it alive without
    // spending the run on painting. Only these widgets are painted: no other event (a timer
    // that reaches for the closed database) runs in the middle of the conversion.
    const bool counting = p.stage == ConversionProgress::Stage::Rows || p.stage == ConversionProgress::Stage::Reading ||
                          p.stage == ConversionProgress::Stage::Backup;
    // Throttle: the counting stages Rows, Reading and Backup paint at most once per 100 ms, while
    // any other stage paints at once. For example, row reports at 0, 40 and 120 ms paint at 0 and
    // 120 only.
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 100 && counting)
        return;
    m_sincePaint.start();
    m_tableLabel->setText(p.tableText());
    m_rowLabel->setText(p.rowText());
    m_bar->setRange(p.barMinimum(), p.barMaximum());
    m_bar->setValue(p.barValue());
    // repaint() draws at once rather than scheduling an update, which would not be drawn until the
    // run returned to the event loop.
    m_tableLabel->repaint();
    m_rowLabel->repaint();
    m_bar->repaint();
}

void TfrmCopyTable::running(bool on)
{
    if (on) {
        m_tableLabel->show();
        m_rowLabel->show();
        m_bar->show();
        // Invalidating the timer makes the first report of each run paint whatever its stage.
        m_sincePaint.invalidate();
    }
    m_start->setEnabled(!on);
    m_cancel->setEnabled(!on);
    // The import button is restored only for engines other than Postgres, keeping the
    // constructor's rule.
    m_importLegacy->setEnabled(!on && EngineOf(m_ctx.dm.Con1()) != SqlEngine::Postgres);
}

void TfrmCopyTable::ImportLegacyClick()
{
    const QString dataFolder = m_ctx.settings.read(Keys::DataBaseLocationPath);
    const QString file = m_chooseFile(this, QDir::fromNativeSeparators(dataFolder));
    // An empty path means the chooser was cancelled; nothing is asked or changed.
    if (file.isEmpty())
        return;
    // ask returns the index of the chosen button, with 1 (取消) as the default; any answer other
    // than 0 (匯入) abandons the import.
    if (m_ctx.prompter.ask(u"匯入會以舊資料庫 "_s + QDir::toNativeSeparators(file) +
                               u" 的內容取代目前的資料庫；目前的資料庫會先備份為 "_s + m_backupName->text() + u"。\n確定要匯入嗎？"_s,
                           Prompter::Kind::Confirmation, {u"匯入"_s, u"取消"_s}, 1) != 0)
        return;
    running(true);
    // The edits are read now, so the user may change the backup folder and name before importing;
    // progress reports go through showProgress.
    LegacyImport importer({file, dataFolder, m_ctx.paths.templateFile(),
                         DatabaseConversion::BackupFilePath(m_backupPath->text(), m_backupName->text())},
                        [this](const ConversionProgress& p) { showProgress(p); });
    const LegacyImport::Result result = importer.run(m_ctx.dm);
    // running(false) comes before the report, so the buttons work again when a failed import
    // leaves the dialog open.
    running(false);
    m_ctx.prompter.message(LegacyImport::ReportText(result), result.ok ? Prompter::Kind::Information : Prompter::Kind::Error);
    if (result.ok)
        accept();
}

void TfrmCopyTable::StartClick()
{
    const QString dataFolder = m_ctx.settings.read(Keys::DataBaseLocationPath);
    running(true);

    // The third run argument stops the work after the backup when "備份不轉換" is ticked; the database
    // files come from FilesFor with the data folder and the template.
    DatabaseConversion conversion(DatabaseConversion::FilesFor(dataFolder, m_ctx.paths.templateFile()),
                                  [this](const ConversionProgress& p) { showProgress(p); });
    const auto result = conversion.run(
        m_ctx.dm, DatabaseConversion::BackupFilePath(m_backupPath->text(), m_backupName->text()),
        m_backupOnly->isChecked());

    running(false);
    // An empty message is not shown at all, yet result.ok still decides whether the dialog closes.
    if (!result.message.isEmpty())
        m_ctx.prompter.message(result.message, result.ok ? Prompter::Kind::Information : Prompter::Kind::Error);
    if (result.ok)
        accept();
}
