/*
 * Checks for, downloads and installs a program update. checkVersion fetches the version file from
 * the update address, compares it with the running version and keeps the newest in m_newest.
 * download writes the package and its signature into the database folder. install then reads both
 * back: it verifies the signature, unpacks into the unpack folder, checks what was unpacked
 * against the package's manifest, copies the updater into the program folder and calls onHandOver.
 * So download must run before install. Every failure goes to the prompter and returns false or
 * Check::Failed, and refuse also empties the unpack folder.
 */
#include "admin/ProgramUpdate.h"

#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/ZipExtract.h"
#include "admin/UpdateManifest.h"
#include "admin/UpdatePackage.h"
#include "admin/UpdateSignature.h"
#include "admin/VersionCompare.h"
#include "base/Constants.h"
#include "base/UpdateOutcome.h"
#include "webservice/AgencyClient.h"
#include "webservice/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
// clearUnpackFolder skips this entry, so clearing the unpack folder never removes the copies the
// updater keeps of the files it replaced.
const QString kKept = u"previous"_s; // the updater's copies of the files it replaced

// The address with one "/" after it, however the setting ends.
QString updateRoot(const QString& address)
{
    // Trailing slashes are chopped before exactly one is added: " host/upd// " becomes
    // "host/upd/", and "host/upd" becomes "host/upd/" too.
    QString root = address.trimmed();
    while (root.endsWith(u'/'))
        root.chop(1);
    return root + u'/';
}

// The update server must hand out the current files, never a cached copy.
HttpHeaders noStore()
{
    // Each request to the update server (version, package, signature) carries this header.
    return {{"Cache-Control", "no-store"}};
}
} // namespace

// trustedKey starts as the built-in key; it is a public field, so it can be replaced after
// construction and before install.
ProgramUpdate::ProgramUpdate(HttpClient& http, Prompter& prompter, Places places)
    : trustedKey(UpdateSignature::BuiltInKey()), m_http(http), m_prompter(prompter), m_places(std::move(places))
{
}

QString ProgramUpdate::UpdaterName()
{
#ifdef Q_OS_WIN
    return u"runUpdate.EXE"_s;
#else
    return u"runUpdate"_s;
#endif
}

HttpOptions ProgramUpdate::HttpOptionsFor(const Settings& settings)
{
    HttpOptions o = HttpOptionsFromSettings(settings);
    // These two headers replace whatever headers the settings gave o.
    o.headers = {{"Accept", AgencyClient::AcceptHeader}, {"User-Agent", AgencyClient::UserAgentHeader}};
    return o;
}

QString ProgramUpdate::versionUrl() const
{
    return updateRoot(m_places.updateAddress) + UpdateVersionName();
}

QString ProgramUpdate::packageUrl() const
{
    return updateRoot(m_places.updateAddress) + UpdatePackageName();
}

QString ProgramUpdate::signatureUrl() const
{
    return updateRoot(m_places.updateAddress) + UpdateSignatureName();
}

QString ProgramUpdate::packagePath() const
{
    // fromNativeSeparators lets a setting written with backslashes still join cleanly with the
    // file name.
    return QDir(QDir::fromNativeSeparators(m_places.databaseFolder)).filePath(UpdatePackageName());
}

QString ProgramUpdate::signaturePath() const
{
    return QDir(QDir::fromNativeSeparators(m_places.databaseFolder)).filePath(UpdateSignatureName());
}

QString ProgramUpdate::UnpackFolderOf(const QString& databaseFolder)
{
    return UpdateOutcome::UnpackFolderOf(databaseFolder);
}

QString ProgramUpdate::unpackFolder() const
{
    return UnpackFolderOf(m_places.databaseFolder);
}

void ProgramUpdate::show(const QString& text)
{
    if (onMessage)
        onMessage(text);
}

void ProgramUpdate::pause() const
{
    // A pauseMs of zero or less skips the wait.
    if (pauseMs > 0)
        QThread::msleep(ulong(pauseMs));
}

ProgramUpdate::Check ProgramUpdate::checkVersion()
{
    // Cleared first, so after a failed check newestVersion() is empty.
    m_newest.clear();
    show(u"版本偵測中..."_s);
    const HttpReply reply = m_http.get(QUrl(versionUrl()), noStore());
    // An error status gets three messages (the status number, the error text and the body); every
    // other failure gets reply.message() alone.
    if (reply.failure == HttpReply::Failure::Status) {
        m_prompter.message(QString::number(reply.status), Prompter::Kind::Error);
        m_prompter.message(reply.errorText, Prompter::Kind::Error);
        m_prompter.message(reply.text(), Prompter::Kind::Error);
        show(u"網路連結失敗"_s);
        return Check::Failed;
    }
    if (!reply.ok()) {
        m_prompter.message(reply.message(), Prompter::Kind::Error);
        show(u"網路連結失敗"_s);
        return Check::Failed;
    }
    const QString answer = reply.text().trimmed();
    // A page that is not a version (a proxy's notice, an empty file) offers no update.
    if (!IsVersionText(answer)) {
        // Only the first 200 characters of the bad answer are shown.
        m_prompter.message(u"版本檔內容不是版本號碼，無法比較：\n"_s + answer.left(200), Prompter::Kind::Error);
        show(u"網路連結失敗"_s);
        return Check::Failed;
    }
    m_newest = answer;
    if (CompareVersions(m_places.runningVersion, answer) >= 0) {
        show(u"已經是最新版本"_s);
        return Check::UpToDate;
    }
    show(u"最新版本:"_s + answer);
    return Check::Newer;
}

bool ProgramUpdate::downloadAndInstall()
{
    return download() && install();
}

bool ProgramUpdate::download()
{
    // The package and signature are written into the database folder, so it must exist first.
    ForceFolder(m_places.databaseFolder);
    // Only a known length gives a percentage; otherwise line and bar stay as they are, also
    // when the transfer's end reports the size it turned out to have.
    bool lengthUnknown = false;
    const HttpReply reply =
        m_http.download(QUrl(packageUrl()), packagePath(), noStore(), [this, &lengthUnknown](qint64 done, qint64 total) {
            // Once any callback reports a total of zero or less, lengthUnknown stays true for the
            // rest of the transfer. With a known length, done 512 of total 2048 reports 25.
            lengthUnknown = lengthUnknown || total <= 0;
            if (!lengthUnknown && onPercent)
                onPercent(int(100 * done / total));
        });
    if (!reply.ok()) {
        m_prompter.message(u"更新檔下載失敗，未進行更新。\n"_s + reply.message(), Prompter::Kind::Error);
        return false;
    }
    // The signature is a line of text; anything longer is no signature.
    const HttpReply signature = m_http.get(QUrl(signatureUrl()), noStore());
    // A signature over 1024 bytes is refused, and install reads no more than that. On failure the
    // package is deleted, so install cannot later run on a package without its signature.
    if (!signature.ok() || signature.body.size() > 1024 ||
        !WriteFileAtomically(signaturePath(), signature.body)) {
        QFile::remove(packagePath());
        m_prompter.message(u"更新檔的簽章 "_s + UpdateSignatureName() +
                               u" 下載失敗，未進行更新。請確認更新網站上有這個檔案。\n"_s + signature.message(),
                           Prompter::Kind::Error);
        return false;
    }
    return true;
}

void ProgramUpdate::clearUnpackFolder() const
{
    // Files left by an earlier package must not be installed with this one.
    const QDir unpack(unpackFolder());
    // Hidden entries are removed as well, and subfolders are removed recursively.
    for (const QFileInfo& fi : unpack.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.fileName() == kKept)
            continue;
        if (fi.isDir())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

// Returns false so callers can end with "return refuse(...)".
bool ProgramUpdate::refuse(const QString& text)
{
    clearUnpackFolder();
    m_prompter.message(text, Prompter::Kind::Error);
    return false;
}

// What was unpacked (`unpacked`) is exactly what the package lists, each a program file the
// update may replace, for a version newer than the running one.
bool ProgramUpdate::checkUnpacked(const QStringList& unpacked, QString* error) const
{
    // UpdateManifest enforces its own rules about which folders the listed files may go to.
    UpdateManifest manifest;
    if (!UpdateManifest::Read(unpackFolder(), &manifest, error) ||
        !manifest.check(m_places.programFolder, m_places.databaseFolder, error))
        return false;
    // The package must be strictly newer; a package of the running version is refused.
    if (CompareVersions(manifest.version, m_places.runningVersion) <= 0) {
        *error = u"更新檔的版本 "_s + manifest.version + u" 不比使用中的版本 "_s + m_places.runningVersion + u" 新"_s;
        return false;
    }
    for (const QString& name : unpacked) {
        // The manifest file itself may be among the unpacked files without being listed.
        if (name != UpdateManifest::FileName && !manifest.files.contains(name)) {
            *error = u"更新檔內的 "_s + name + u" 不在更新清單上"_s;
            return false;
        }
    }
    for (const QString& name : manifest.files) {
        if (!unpacked.contains(name)) {
            *error = u"更新清單上的 "_s + name + u" 不在更新檔內"_s;
            return false;
        }
    }
    // install copies this file out of the unpack folder, so it must be listed.
    if (!manifest.files.contains(UpdaterName())) {
        *error = u"更新檔內沒有 "_s + UpdaterName();
        return false;
    }
    return true;
}

bool ProgramUpdate::install()
{
    show(u"資料解壓作業"_s);
    QString error;
    // Nothing of a package is opened before its signature has been checked.
    QFile signatureFile(signaturePath());
    // At most 1024 bytes are read. A file that cannot be opened gives an empty signature for
    // VerifyFile to judge. The signature file is removed before the check, whatever its outcome.
    const QByteArray signature =
        signatureFile.open(QIODevice::ReadOnly) ? UpdateSignature::SignatureFromFileText(signatureFile.read(1024)) : QByteArray();
    signatureFile.close();
    QFile::remove(signaturePath());
    if (!UpdateSignature::VerifyFile(trustedKey, packagePath(), signature, &error)) {
        QFile::remove(packagePath());
        return refuse(u"更新檔的簽章不符，未進行更新：可能遭到竄改，或不是本程式發行者簽署的更新。請向系統管理者確認更新網址。\n"_s +
                      error);
    }
    // The folder is created if needed and then emptied, so only this package's files stand beside
    // the kept copies.
    ForceFolder(unpackFolder());
    clearUnpackFolder();
    // Streamed with the extractor's limits; merged, so the updater's rollback copies stay.
    const ZipExtractResult unpacked =
        ExtractZip(packagePath(), m_places.databaseFolder, UpdateOutcome::UnpackFolderName, ZipLimits{}, ZipTarget::Merge);
    // The package is deleted whether or not extraction succeeded.
    QFile::remove(packagePath());
    if (!unpacked.ok())
        return refuse(u"更新檔解壓失敗，未進行更新。\n"_s + unpacked.error);
    if (!checkUnpacked(unpacked.files, &error))
        return refuse(u"更新檔內容不符規定，未進行更新。請向系統管理者確認更新檔。\n"_s + error);
    const QString unpackedUpdater = QDir(unpackFolder()).filePath(UpdaterName());

    show(u"系統程式複製作業"_s);
    pause();
    const QString updater = QDir(m_places.programFolder).filePath(UpdaterName());
    // QFile::copy does not overwrite an existing file, so the old updater is removed first.
    QFile::remove(updater);
    if (!QFile::copy(unpackedUpdater, updater)) {
        m_prompter.message(u"無法複製 "_s + UpdaterName() + u" 到程式資料夾，未進行更新。\n"_s + updater,
                           Prompter::Kind::Error);
        return false;
    }
    // Adds execute permission, so the copied updater can be started where file modes apply.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ExeUser | QFile::ReadOwner);
    // The copy in the program folder is the one that gets started.
    QFile::remove(unpackedUpdater);

    pause();
    // With no onHandOver set, install still returns true without starting anything.
    if (onHandOver)
        onHandOver(updater);
    return true;
}
