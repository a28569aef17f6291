/*
 * Shows the Prompter's messages and questions as modal QMessageBox dialogs parented to m_parent,
 * with an icon chosen by iconOf from the message's Kind.
 */
#include "Fun/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
QMessageBox::Icon iconOf(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Warning:
        return QMessageBox::Warning;
    case Prompter::Kind::Error:
        return QMessageBox::Critical;
    case Prompter::Kind::Confirmation:
        return QMessageBox::Question;
    case Prompter::Kind::Information:
        break;
    }
    // Information, and any value outside the enum, falls back to the information icon.
    return QMessageBox::Information;
}
} // namespace

void MessageBoxPrompter::message(const QString& text, Kind kind)
{
    // Untitled messages are captioned with the application's display name.
    QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void MessageBoxPrompter::titledMessage(const QString& title, const QString& text, Kind kind)
{
    QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

int MessageBoxPrompter::ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex)
{
    QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text, QMessageBox::NoButton, m_parent);
    QList<QPushButton*> buttons;
    for (const QString& caption : captions)
        buttons.append(box.addButton(caption, QMessageBox::ActionRole));
    if (defaultIndex >= 0 && defaultIndex < buttons.size()) {
        box.setDefaultButton(buttons.at(defaultIndex));
        // Setting the escape button to the default makes Escape or closing the box answer with the
        // default caption.
        box.setEscapeButton(buttons.at(defaultIndex));
    }
    box.exec();
    // With no valid default index, a box dismissed without a click gives a null button, and
    // indexOf then returns -1.
    return int(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
}
