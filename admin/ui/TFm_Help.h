#pragma once
// The shared help screen: the system text of the calling screen (upper memo, saved into the
// working database and the template) and the site's own text (lower memo, working database).

#include "admin/HelpTexts.h"

#include <QDialog>
#include <functional>

struct AppContext;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFm_Help final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFm_Help)
public:
    explicit TFm_Help(AppContext& ctx, QWidget* parent = nullptr);

    // Sets ctx.state.helpId and ctx.dm.vString, runs the activation steps, shows modally.
    void openFor(const QString& helpId, const QString& screenName);

    // The activation steps for the key, without showing the screen.
    void FormActivate(const QString& helpId, const QString& screenName);

    bool isModified() const { return m_modified; }

    // Asked before a text is saved; true lets it save. Opened from the kiosk, where anyone
    // may read the help, editing it takes the administration password.
    std::function<bool()> onAskPassword;

public slots:
    // Closing asks first when a text was changed and not saved.
    void reject() override;

private:
    void saveSystemClick();
    void saveCustomClick();
    void applyLayout(bool customEmpty);

    AppContext& m_ctx;
    HelpTexts m_texts;
    QLabel* m_systemLabel;
    QLabel* m_customLabel;
    QPlainTextEdit* m_systemMemo;
    QPlainTextEdit* m_customMemo;
    QPushButton* m_saveSystem;
    QPushButton* m_saveCustom;
    QPushButton* m_close;
    bool m_modified = false;
};
