#pragma once
// Asks for the administrator password and compares it with "system pass". Neither a refused
// password nor "Cancel" shows a message.

#include "admin/AdminPassword.h"

#include <QDialog>

struct AppContext;
class QLineEdit;
class QPushButton;

class TPasswordDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPasswordDlg)
public:
    explicit TPasswordDlg(AppContext& ctx, QWidget* parent = nullptr);

    // Clears the edit, shows the dialog modally and returns how it ended.
    AdminPassword::Result ask();

    // Prepares a new question without showing the dialog (ask() does this itself).
    void reset();

    AdminPassword::Result result() const { return m_result; }
    QLineEdit* Password() const { return m_password; }

private:
    void OKBtnClick();

    AppContext& m_ctx;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    AdminPassword::Result m_result = AdminPassword::Result::Cancelled;
};
