/*
 * Names the three files an update server serves, and builds them. WriteSignedUpdate checks the
 * version and runs the file names through the same Parse and check the program uses. It then zips
 * the list together with the files, signs the zip as written to disk, and writes the signature
 * file and the version file beside it.
 */
#include "admin/UpdatePackage.h"

#include "Fun/Files.h"
#include "admin/UpdateManifest.h"
#include "admin/UpdateSignature.h"
#include "admin/VersionCompare.h"
#include "base/Constants.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

QString UpdatePackageName()
{
    return Tolvin::AppSystemName + u"Update.zip"_s;
}

QString UpdateSignatureName()
{
    return UpdatePackageName() + u".sig"_s;
}

QString UpdateVersionName()
{
    return Tolvin::AppSystemName + u"Ver.txt"_s;
}

bool WriteSignedUpdate(const QString& folder, const QByteArray& privatePem, const QString& version,
                       const QList<QPair<QString, QByteArray>>& files, QString* error)
{
    if (!IsVersionText(version)) {
        if (error)
            *error = u"版本不是版本號碼："_s + version;
        return false;
    }
    UpdateManifest manifest;
    manifest.version = version;
    for (const auto& [name, content] : files)
        manifest.files.append(name);
    // Checked against a made-up program folder: the rule on names does not depend on where the
    // program lives.
    QTemporaryDir someProgram;
    QString why;
    // Going through Parse means duplicate names are refused here as well; check applies the name
    // rules with no data folder.
    if (!UpdateManifest::Parse(manifest.text(), &manifest, &why) || !manifest.check(someProgram.path(), {}, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QList<QPair<QString, QByteArray>> entries = files;
    // The list goes first in the zip, under the file name Read looks for.
    entries.prepend({UpdateManifest::FileName, manifest.text()});
    const QDir out(folder);
    const QString package = out.filePath(UpdatePackageName());
    if (!ForceFolder(folder, error) || !WriteZipFile(package, entries, error))
        return false;
    // The signature is made over the zip's bytes as written to disk, not over the entries held in
    // memory.
    QFile written(package);
    if (!written.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"無法讀取 "_s + package;
        return false;
    }
    QByteArray signature;
    // The version file is written last, only after the package and its signature are in place.
    return UpdateSignature::Sign(privatePem, written.readAll(), &signature, error) &&
           WriteFileAtomically(out.filePath(UpdateSignatureName()), UpdateSignature::SignatureFileText(signature), error) &&
           WriteFileAtomically(out.filePath(UpdateVersionName()), version.toUtf8() + '\n', error);
}
