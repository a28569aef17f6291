/*
 * Works out where a sign's photo goes and writes it there. The root comes from settings, a
 * sub-folder is chosen by the configured rule, and the file name is built from the sign's fields.
 * The JPEG is encoded into memory first and then handed to an atomic file write.
 */
#include "kiosk/PhotoFiles.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/TextToInt.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace {
// Joins path pieces whatever separators they were written with.
QString joinPath(const QString& a, const QString& b)
{
    // An empty first piece yields only the second, so an empty root or sub-folder adds no leading
    // separator.
    if (a.isEmpty())
        return QDir::toNativeSeparators(b);
    return QDir::toNativeSeparators(QDir::fromNativeSeparators(a) + u'/' + QDir::fromNativeSeparators(b));
}
} // namespace

QString PhotoSubFolder(const QString& rule, const QString& workshopKey, int courseIdLength, const QString& rocDate,
                       const QString& previous)
{
    // By course, the sub-folder is the first courseIdLength characters of the workshop key plus
    // "PIC"; a negative length is clamped to zero.
    if (rule == Keys::PhotoFolderByCourse)
        return QDir::toNativeSeparators(workshopKey.left(qMax(0, courseIdLength)) + u"/PIC"_s);
    // By month, the sub-folder is the first five characters of the date, so "1130305" gives
    // "11303".
    if (rule == Keys::PhotoFolderByMonth)
        return rocDate.left(5);
    // Any other rule keeps the caller's previous sub-folder.
    return previous;
}

QString PhotoFileName(const SignPhotoInfo& s)
{
    // The fields are joined with no separators, and only saveId is trimmed.
    return s.workshopKey + s.saveId.trimmed() + s.ioDate + s.ioTime + s.ioType + s.ioWay + u".jpg"_s;
}

QString PhotoFilePath(const QString& root, const QString& subFolder, const SignPhotoInfo& sign)
{
    return joinPath(joinPath(root, subFolder), PhotoFileName(sign));
}

QString PhotoRoot(const Settings& settings)
{
    const QString root = ResolveDataRootPath(settings.read(Keys::ImageFileLocationPath, QString()));
    // An empty resolved root falls back to the key's resolved default.
    return root.isEmpty() ? ResolvedDefault(Keys::ImageFileLocationPath) : root;
}

QString PhotoFilePath(const Settings& settings, const SignPhotoInfo& sign, const QString& previousSubFolder)
{
    const QString sub = PhotoSubFolder(settings.read(Keys::PhotoFolderRule), sign.workshopKey,
                                       settings.readInt(Keys::CourseIdLength), sign.ioDate, previousSubFolder);
    return PhotoFilePath(PhotoRoot(settings), sub, sign);
}

int PhotoQuality(const Settings& settings)
{
    // The quality is clamped to 0..100, the range QImageWriter takes.
    return qBound(0, settings.readInt(Keys::PhotoQuality), 100);
}

bool SaveJpeg(const QImage& image, const QString& path, int quality, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = u"攝影機沒有畫面"_s;
        return false;
    }
    QByteArray data;
    QBuffer buffer(&data);
    // Encoding into a memory buffer first means a failed encode writes nothing to the path.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return WriteFileAtomically(path, data, error);
}
