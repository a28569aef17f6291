#include "app/DemoUpdate.h"

#include "Fun/Files.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdatePackage.h"
#include "base/Constants.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

QString DemoUpdateUrl(const QString& agencyUrl)
{
    QUrl url(agencyUrl);
    url.setPath(u"/daror"_s);
    return url.toString();
}

QString NextVersion(const QString& version)
{
    QStringList parts = version.split(u'.');
    parts.last() = QString::number(parts.last().toLongLong() + 1);
    return parts.join(u'.');
}

QString DemoUpdateKeyPath(const QString& programBinaryFolder)
{
    return QDir(programBinaryFolder).filePath(u"update-key/private.pem"_s);
}

bool WriteDemoUpdate(const QString& agencyFolder, const QString& updaterPath, const QString& signingKeyPath,
                     QString* error)
{
    QFile updater(updaterPath);
    QFile key(signingKeyPath);
    // Either file missing means no update is offered; this is not an error, so the result is true.
    if (!updater.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return true;
    const QString folder = QDir(agencyFolder).filePath(u"files/daror"_s);
    const QString version = NextVersion(FileVersionText());
    const QString note = u"示範更新 "_s + version + u"：由版本更新偵測下載，runUpdate 換上的檔案。\n"_s;
    return WriteSignedUpdate(folder, key.readAll(), version,
                             {{ProgramUpdate::UpdaterName(), updater.readAll()}, {u"更新說明.txt"_s, note.toUtf8()}},
                             error);
}
