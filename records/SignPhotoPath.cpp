/*
 * Builds a sign photo's sub-folder and full file path from the sign's fields.
 */
#include "records/SignPhotoPath.h"

#include "Fun/SettingKeys.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString SignPhotoPath::subFolder(const QString& rule, const QString& courseId, const QString& rocDate,
                                 const QString& previous)
{
    if (rule == Keys::PhotoFolderByCourse)
        return courseId.trimmed() + u"/PIC"_s;
    // The first five characters of the ROC date: "1130315" gives "11303".
    if (rule == Keys::PhotoFolderByMonth)
        return rocDate.trimmed().left(5);
    return previous;
}

QString SignPhotoPath::file(const QString& root, const QString& subFolder, const QString& workshopKey,
                            const QString& idno, const QString& rocDate, const QString& time, const QString& kind,
                            const QString& way)
{
    // The workshop key goes in untrimmed; the other parts are trimmed and joined without
    // separators.
    const QString name = workshopKey + idno.trimmed() + rocDate.trimmed() + time.trimmed() + kind.trimmed()
                         + way.trimmed() + u".jpg"_s;
    const QString folder = QDir::fromNativeSeparators(root) + u'/' + QDir::fromNativeSeparators(subFolder);
    return QDir::toNativeSeparators(QDir::cleanPath(folder + u'/' + name));
}
