#pragma once
// Every text the program shows to the operator goes through a Prompter, so logic never
// opens a message box itself and tests can assert the exact texts and script the answers.

#include <QString>
#include <QStringList>

class Prompter
{
public:
    enum class Kind { Warning, Error, Information, Confirmation };

    virtual ~Prompter() = default;

    // A plain message with an OK button.
    virtual void message(const QString& text, Kind kind = Kind::Information) = 0;

    // A message under a title of its own instead of the program's name.
    virtual void titledMessage(const QString& title, const QString& text, Kind kind)
    {
        Q_UNUSED(title);
        message(text, kind);
    }

    // A question whose buttons carry the given captions. Returns the index of the chosen
    // button, or -1 when the dialog was closed without a choice.
    virtual int ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex) = 0;
};
