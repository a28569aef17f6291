#pragma once
// Test prompter: records every text shown and answers questions from a script.

#include "Fun/Prompter.h"

#include <QList>

class ScriptedPrompter final : public Prompter
{
public:
    struct Shown {
        QString text;
        Kind kind;
        QStringList captions; // empty for a plain message
        QString title;        // empty for the program's own title
    };

    void message(const QString& text, Kind kind) override { m_shown.append({text, kind, {}, {}}); }
    void titledMessage(const QString& title, const QString& text, Kind kind) override
    {
        m_shown.append({text, kind, {}, title});
    }

    int ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex) override
    {
        m_shown.append({text, kind, captions, {}});
        if (m_answers.isEmpty())
            return defaultIndex;
        return m_answers.takeFirst();
    }

    // Queue the index of the button the next question answers with.
    void setNextAnswer(int index) { m_answers.append(index); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : m_shown)
            out.append(s.text);
        return out;
    }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QList<int> m_answers;
};
