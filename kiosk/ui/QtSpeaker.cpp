/*
 * Wraps a QTextToSpeech engine that is created on the first say(); without TOLVIN_HAS_SPEECH the
 * stubs only mark the speaker started and never speak.
 */
#include "kiosk/ui/QtSpeaker.h"

#ifdef TOLVIN_HAS_SPEECH
#include <QLocale>
#include <QTextToSpeech>
#endif

QtSpeaker::QtSpeaker() = default;

#ifdef TOLVIN_HAS_SPEECH

QtSpeaker::~QtSpeaker()
{
    delete m_engine;
}

void QtSpeaker::start()
{
    // The engine is looked for at the first result only: a kiosk with the setting off never
    // touches the speech service.
    m_started = true;
    // With no engine, m_engine stays null: available() is false, say() returns at once, and
    // m_started keeps this lookup from running again.
    if (QTextToSpeech::availableEngines().isEmpty())
        return;
    m_engine = new QTextToSpeech;
    if (m_engine->state() == QTextToSpeech::Error) {
        delete m_engine;
        m_engine = nullptr;
        return;
    }
    // A Taiwan Chinese locale ends the search; any other Chinese locale is used only until a
    // Taiwan one turns up.
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    for (const QLocale& l : m_engine->availableLocales())
        if (l.language() == QLocale::Chinese) {
            m_engine->setLocale(l.territory() == QLocale::Taiwan ? taiwan : l);
            if (l.territory() == QLocale::Taiwan)
                break;
        }
}

bool QtSpeaker::available() const
{
    return m_engine && m_engine->state() != QTextToSpeech::Error;
}

void QtSpeaker::say(const QString& text)
{
    if (!m_started)
        start();
    if (text.isEmpty() || !available())
        return;
    m_engine->say(text);
}

#else

QtSpeaker::~QtSpeaker() = default;

void QtSpeaker::start()
{
    m_started = true;
}

bool QtSpeaker::available() const
{
    return false;
}

void QtSpeaker::say(const QString&)
{
    start();
}

#endif
