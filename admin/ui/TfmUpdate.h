#pragma once
// The update screen: shows the running version, asks the update server for the newest one and,
// when it is newer, offers "下載更新", which downloads, unpacks and hands over to the updater.

#include <QByteArray>
#include <QDialog>
#include <functional>

struct AppContext;
class QLabel;
class QProgressBar;
class QPushButton;

class TfmUpdate final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfmUpdate)
public:
    explicit TfmUpdate(AppContext& ctx, QWidget* parent = nullptr);

    // Starts the updater and ends the program. Tests put a recorder here.
    std::function<void(const QString& updater)> handOver;
    // The pauses before copying and before the hand-over (ms).
    int pauseMs = 500;
    // The public key packages must be signed with: the one built in. Tests trust their own.
    QByteArray trustedKey;

    void FormActivate();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void DownloadClick();

    AppContext& m_ctx;
    QLabel* m_message;
    QProgressBar* m_bar;
    QPushButton* m_download;
    QPushButton* m_close;
    bool m_activated = false;
};

// The real hand-over: starts `updater` (which restarts this program when done) and ends the
// program. False, with nothing ended, when the updater could not be started.
bool StartUpdaterAndEnd(const QString& updater);
