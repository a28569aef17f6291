#pragma once
// Plays the short wave files that confirm or refuse a sign.

#include <QString>

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // `file` is a wave file name in the program folder ("TolvinOK.wav", ...). Never blocks.
    virtual void play(const QString& file) = 0;
};
