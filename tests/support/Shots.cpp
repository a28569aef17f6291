#include "tests/support/Shots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

QPixmap SaveShot(QWidget* w, const QString& name)
{
    const QPixmap picture = w->grab();
    const QString folder = qEnvironmentVariable("TOLVIN_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return picture;
}

void KeepShotFile(const QString& file, const QString& name)
{
    const QString folder = qEnvironmentVariable("TOLVIN_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString target = QDir(folder).filePath(name.isEmpty() ? QFileInfo(file).fileName() : name);
    QFile::remove(target);
    QFile::copy(file, target);
}
