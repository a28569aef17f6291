/*
 * Saves a sign's frame as a JPEG under the photo root: the sub-folder comes from the folder rule,
 * workshop, course-number length and sign date, the folder is created if needed, and an empty path
 * with lastError reports either failure.
 */
#include "kiosk/JpegPhotoStore.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "kiosk/PhotoFiles.h"

#include <QFileInfo>

JpegPhotoStore::JpegPhotoStore(const Settings& settings) : m_settings(settings), m_quality(PhotoQuality(settings)) {}

QString JpegPhotoStore::savePhoto(const QImage& frame, const SignPhotoInfo& sign)
{
    m_lastError.clear();
    // The previous sub-folder is passed in, so a rule it cannot apply keeps the last one.
    m_subFolder = PhotoSubFolder(m_settings.read(Keys::PhotoFolderRule), sign.workshopKey,
                                 m_settings.readInt(Keys::CourseIdLength), sign.ioDate, m_subFolder);
    const QString path = PhotoFilePath(PhotoRoot(m_settings), m_subFolder, sign);
    if (!ForceFolder(QFileInfo(path).absolutePath(), &m_lastError))
        return {};
    if (!SaveJpeg(frame, path, m_quality, &m_lastError))
        return {};
    return path;
}
