/*
 * Joins the program's file version with the program file's modification time, formatted by the
 * fixed date settings.
 */
#include "base/VersionCaption.h"

#include "Fun/Files.h"
#include "base/Constants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString VersionCaption()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return u" 版本序號："_s + FileVersionText() + u" 更新時間:"_s +
           program.lastModified().toString(Tolvin::FixedDateSettings.dateTimeFormat());
}
