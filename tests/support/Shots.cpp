/*
 * Finds the shots folder named by TOLVIN_SHOTS and copies test-made files into it; with the
 * variable unset, or the folder impossible to make, nothing is written.
 */
#include "tests/support/Shots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ShotsFolder()
{
    const QString folder = qEnvironmentVariable("TOLVIN_SHOTS");
    // mkpath runs only when the variable is set, and a folder that cannot be made gives the same
    // empty result as no variable.
    return !folder.isEmpty() && QDir().mkpath(folder) ? folder : QString();
}

void KeepShotFile(const QString& file, const QString& name)
{
    const QString folder = ShotsFolder();
    if (folder.isEmpty())
        return;
    const QString target = QDir(folder).filePath(name.isEmpty() ? QFileInfo(file).fileName() : name);
    // QFile::copy refuses to overwrite an existing file, so an older copy is removed first.
    QFile::remove(target);
    QFile::copy(file, target);
}
