/*
 * Grabs a widget into a pixmap and, when the shots folder is available, also writes it there as
 * "<name>.png"; the pixmap is returned whether or not it was saved.
 */
#include "tests/support/ui/ScreenShot.h"

#include "tests/support/Shots.h"

#include <QDir>
#include <QWidget>

QPixmap SaveShot(QWidget* w, const QString& name)
{
    const QPixmap picture = w->grab();
    if (const QString folder = ShotsFolder(); !folder.isEmpty())
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return picture;
}
