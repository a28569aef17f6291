#pragma once
// Text files from Windows programs: valid UTF-8 (with or without byte order mark) is UTF-8;
// anything else was written in the ANSI code page of Traditional Chinese Windows (CP950 / Big5).
// The settings file and the agency's roster document are read this way.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// CP950; the system's code page when Qt has no such codec (on that Windows it is the same).
QStringDecoder LegacyDecoder();
QStringEncoder LegacyEncoder();

// `data` (without a byte order mark) as text; `legacy` tells whether it was read as CP950.
QString DecodeUtf8OrLegacy(const QByteArray& data, bool* legacy = nullptr);
