/*
 * Runs the program-update screen. On its first showing it builds a ProgramUpdate for that one
 * call, asks the update server whether a newer version exists, and reveals the download button
 * only then. The download builds a second ProgramUpdate that carries pauseMs, trustedKey and
 * callbacks feeding the message label and the progress bar. When the package is ready, that
 * ProgramUpdate calls back into handOver. Window geometry is restored on activation and saved in
 * done.
 */
#include "admin/ui/TfmUpdate.h"

#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdateSignature.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "webservice/HttpClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Starts the updater detached, so it keeps running after this process quits, and asks the event
// loop to exit only once the start succeeded; on failure it returns false and the program carries
// on.
bool StartUpdaterAndEnd(const QString& updater)
{
    QProcess process;
    process.setProgram(updater);
    process.setWorkingDirectory(QFileInfo(updater).path());
    // The updater starts this very program again, wherever it lives (the demo's binary is not
    // in its program folder).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TOLVIN_PROGRAM"_s, QCoreApplication::applicationFilePath());
    process.setProcessEnvironment(env);
    if (!process.startDetached())
        return false;
    QCoreApplication::exit(0);
    return true;
}

TfmUpdate::TfmUpdate(AppContext& ctx, QWidget* parent)
    : QDialog(parent), trustedKey(UpdateSignature::BuiltInKey()), m_ctx(ctx)
{
    setObjectName(FormGeometry::FmUpdate.form.toString());
    setWindowTitle(u"版本更新作業  "_s);
    m_message = new QLabel(u"訊息"_s, this);
    m_message->setObjectName(u"LabelMessage"_s);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"ProgressBar1"_s);
    m_bar->hide();
    m_download = new QPushButton(u"下載更新"_s, this);
    m_download->setObjectName(u"BtnDownload"_s);
    m_download->setAutoDefault(false);
    m_download->hide();
    m_close = new QPushButton(u"結束"_s, this);
    m_close->setObjectName(u"BtnClose"_s);
    m_close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_download);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(m_bar);
    layout->addWidget(m_message);

    // The default hand-over: a failed start leaves the dialog open and shows the updater's path in
    // an error message.
    handOver = [this](const QString& updater) {
        if (!StartUpdaterAndEnd(updater))
            m_ctx.prompter.message(u"無法啟動更新程式 "_s + updater, Prompter::Kind::Error);
    };
    connect(m_download, &QPushButton::clicked, this, &TfmUpdate::DownloadClick);
    connect(m_close, &QPushButton::clicked, this, &TfmUpdate::reject);
}

void TfmUpdate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A later show event, such as after the dialog is hidden and shown again, does not repeat the
    // version query.
    if (m_activated)
        return;
    m_activated = true;
    // The query runs once the screen is up, so "版本偵測中..." is seen while it waits.
    QTimer::singleShot(0, this, &TfmUpdate::FormActivate);
}

namespace {
// Bundles the program folder, database folder, update URL and running version that both the check
// and the download need.
ProgramUpdate::Places placesOf(const AppContext& ctx)
{
    return {ctx.paths.programFolder(), ctx.settings.read(Keys::DataBaseLocationPath), ctx.settings.read(Keys::UpdateUrl),
            FileVersionText()};
}
} // namespace

void TfmUpdate::FormActivate()
{
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmUpdate);
    m_download->hide();
    setWindowTitle(u" 版本更新作業      使用中版本::"_s + FileVersionText());
    HttpClient http(ProgramUpdate::HttpOptionsFor(m_ctx.settings));
    ProgramUpdate update(http, m_ctx.prompter, placesOf(m_ctx));
    update.onMessage = [this](const QString& text) { m_message->setText(text); };
    // Only a Newer result shows the button; any other outcome leaves it hidden, with the routed
    // messages as the only feedback.
    if (update.checkVersion() == ProgramUpdate::Check::Newer)
        m_download->show();
}

void TfmUpdate::DownloadClick()
{
    // Hiding the button first keeps a second click from starting another download while this one
    // runs.
    m_download->hide();
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->show();
    HttpClient http(ProgramUpdate::HttpOptionsFor(m_ctx.settings));
    ProgramUpdate update(http, m_ctx.prompter, placesOf(m_ctx));
    update.pauseMs = pauseMs;
    update.trustedKey = trustedKey;
    update.onMessage = [this](const QString& text) { m_message->setText(text); };
    update.onPercent = [this](int percent) {
        m_message->setText(QString::number(percent) + u"％"_s);
        m_bar->setValue(percent);
    };
    // handOver is read at call time, so a recorder set by tests after construction is used, and an
    // empty handOver makes the hand-over do nothing.
    update.onHandOver = [this](const QString& updater) {
        if (handOver)
            handOver(updater);
    };
    update.downloadAndInstall();
}

void TfmUpdate::done(int result)
{
    // Accept, reject from 結束 and closing the window all pass through done, so geometry is saved on
    // every close.
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}
