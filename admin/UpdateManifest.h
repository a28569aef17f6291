#pragma once
// The list an update package carries of the files it replaces, and the rule for what an update
// may touch: files of the program folder only, never the settings file, the data folder or
// anything outside the program folder. The program checks the list when it unpacks a package,
// the updater again before it replaces anything.
//
// The list is UTF-8 text, one entry a line:
//   version 1.0.0.2
//   file runUpdate
//   file sounds/TolvinOK.wav
// Names are relative to the program folder, with "/" between folders. Blank lines and lines
// starting with "#" are skipped.

#include <QByteArray>
#include <QString>
#include <QStringList>

class UpdateManifest final
{
public:
    // Its name inside the package and in the unpack folder.
    static const QString FileName;

    QString version;
    QStringList files;

    static bool Parse(const QByteArray& text, UpdateManifest* manifest, QString* error);
    // Reads FileName in `folder`.
    static bool Read(const QString& folder, UpdateManifest* manifest, QString* error);
    QByteArray text() const;

    // Whether `name` (relative, as in the list) names a program file an update may replace.
    static bool IsProgramFile(const QString& name, const QString& programFolder, const QString& dataFolder,
                              QString* why);
    // Every listed file checked with IsProgramFile.
    bool check(const QString& programFolder, const QString& dataFolder, QString* error) const;
};
