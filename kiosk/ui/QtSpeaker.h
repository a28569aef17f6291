#pragma once
// Speaks the kiosk's results with Qt TextToSpeech, for trainees who cannot read the screen well.
// Where no speech engine is present (or the module was not built in) it says nothing, without
// an error: the screen and the sounds still tell the result.

#include <QString>

class QTextToSpeech;

class QtSpeaker final
{
public:
    QtSpeaker();
    ~QtSpeaker();
    QtSpeaker(const QtSpeaker&) = delete;
    QtSpeaker& operator=(const QtSpeaker&) = delete;

    void say(const QString& text);
    // An engine was found and has not failed.
    bool available() const;

private:
    void start();

    bool m_started = false;
    QTextToSpeech* m_engine = nullptr; // owned
};
