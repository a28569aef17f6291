/*
 * Builds the report output folders under the photo root, creating them through ForceFolder, and
 * finds sign photos through the kiosk's sub-folder rule. Paths are joined with forward slashes and
 * turned into native separators at the end.
 */
#include "reports/ReportFolders.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "kiosk/PhotoFiles.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
// Gives the folder back when it exists or could be created, and an empty string otherwise.
QString forced(const QString& folder, QString* error)
{
    return ForceFolder(folder, error) ? folder : QString();
}
} // namespace

QString ReportExportFolder(const Settings& settings, const QString& workshopNumber, QString* error)
{
    const QString root = QDir::fromNativeSeparators(PhotoRoot(settings));
    // The workshop number is trimmed, so " A12 " under the root D:\Photos gives D:\Photos\A12.
    return forced(QDir::toNativeSeparators(root + u'/' + workshopNumber.trimmed()), error);
}

QString ReportPdfFolder(const Settings& settings, const QString& workshopNumber, QString* error)
{
    const QString root = QDir::fromNativeSeparators(PhotoRoot(settings));
    return forced(QDir::toNativeSeparators(root + u'/' + workshopNumber.trimmed() + u"/PDF"_s), error);
}

QString SignPhotoPath(const Settings& settings, const QString& workshopKey, const QString& rocDate,
                      const QString& photoName)
{
    const QString sub = PhotoSubFolder(settings.read(Keys::PhotoFolderRule), workshopKey,
                                       settings.readInt(Keys::CourseIdLength), rocDate);
    const QString folder = QDir::fromNativeSeparators(PhotoRoot(settings)) + u'/' + QDir::fromNativeSeparators(sub);
    // cleanPath removes the doubled separators and "." parts that an empty or slash-ended
    // sub-folder would leave.
    return QDir::toNativeSeparators(QDir::cleanPath(folder + u'/' + photoName.trimmed()));
}
