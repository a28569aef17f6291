#pragma once
// What the updater leaves for the program when it could not install an update: a note in the
// unpack folder, which the program shows to the operator at its next start and then removes.
// The updater runs after the program has ended, so this is the only way the operator learns
// that the program is still the old version.

#include <QString>

class UpdateOutcome final
{
public:
    // Where update packages are unpacked for the updater: "UnZip" in the database folder.
    static inline const QString UnpackFolderName = QStringLiteral("UnZip");
    static QString UnpackFolderOf(const QString& databaseFolder);

    // "runUpdate.failed" in the unpack folder.
    static QString FailureNotePath(const QString& unpackFolder);

    // Written by the updater; a success removes an older note.
    static void RecordFailure(const QString& unpackFolder, const QString& reason);
    static void RecordSuccess(const QString& unpackFolder);

    // The text to show when the last update failed (empty when it did not); the note is removed,
    // so it is shown once.
    static QString TakeFailureNotice(const QString& unpackFolder);
};
