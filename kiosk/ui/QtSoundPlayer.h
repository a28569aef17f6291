#pragma once
// Plays the kiosk's wave files with QSoundEffect. The three files are loaded when the player is
// made, so a sign's sound starts at once; playing never waits for the sound to finish. A file
// that is missing or a PC without audio output stays silent.

#include "kiosk/SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <memory>

class QSoundEffect;

class QtSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    // `folder`: where the wave files are (the program folder).
    explicit QtSoundPlayer(QString folder, QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void play(const QString& file) override;

    static QStringList KioskSounds();

private:
    QSoundEffect* effect(const QString& file);

    QString m_folder;
    QHash<QString, QSoundEffect*> m_effects;
};
