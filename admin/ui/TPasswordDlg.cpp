/*
 * Asks modally for the administration password. ask() clears the edit and sets the result to
 * Cancelled, runs exec(), and returns m_result. OKBtnClick compares the typed text with the
 * password read from ctx.settings through AdminPassword::check. Only an Accepted result ends the
 * dialog with accept(). Any other check result ends it as Rejected, and Cancel or Escape keep the
 * Cancelled result set by reset().
 */
#include "admin/ui/TPasswordDlg.h"

#include "Fun/ui/QtTexts.h"
#include "app/AppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPasswordDlg::TPasswordDlg(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"PasswordDlg"_s);
    setWindowTitle(u"系統管理密碼"_s);

    auto* label = new QLabel(u"請輸入密碼："_s, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"Password"_s);
    m_password->setEchoMode(QLineEdit::Password);
    // Masked with "*" as on the original dialog, whatever the style's own mask character.
    m_password->setStyleSheet(u"lineedit-password-character: 42;"_s);
    label->setBuddy(m_password);

    m_ok = new QPushButton(QtOkText(), this);
    m_ok->setObjectName(u"OKBtn"_s);
    // As the default button, OK is pressed by Enter in the password edit.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QtCancelText(), this);
    m_cancel->setObjectName(u"CancelBtn"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_password);
    layout->addLayout(buttons);
    setFixedSize(300, 130);

    connect(m_ok, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TPasswordDlg::reject);
}

void TPasswordDlg::reset()
{
    m_password->clear();
    // Each new question starts from Cancelled, so closing without pressing OK reports Cancelled
    // even after an earlier refused attempt.
    m_result = AdminPassword::Result::Cancelled;
    m_password->setFocus();
}

AdminPassword::Result TPasswordDlg::ask()
{
    reset();
    exec();
    return m_result;
}

void TPasswordDlg::OKBtnClick()
{
    m_result = AdminPassword::check(m_password->text(), AdminPassword::stored(m_ctx.settings));
    if (m_result == AdminPassword::Result::Accepted)
        accept();
    else
        done(QDialog::Rejected);
}
