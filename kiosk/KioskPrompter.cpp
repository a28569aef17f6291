/*
 * Serves the trainee's path: both message forms pass only the text to the panel callback and drop
 * the title and kind, while questions go unchanged to the operator's prompter.
 */
#include "kiosk/KioskPrompter.h"

KioskPrompter::KioskPrompter(Prompter& operatorPrompter, std::function<void(const QString&)> toPanel)
    : m_operator(operatorPrompter), m_toPanel(std::move(toPanel))
{
}

void KioskPrompter::message(const QString& text, Kind)
{
    m_toPanel(text);
}

void KioskPrompter::titledMessage(const QString&, const QString& text, Kind)
{
    m_toPanel(text);
}

int KioskPrompter::ask(const QString& text, Kind kind, const QStringList& captions, int defaultIndex)
{
    return m_operator.ask(text, kind, captions, defaultIndex);
}
