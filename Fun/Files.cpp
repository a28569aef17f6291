/*
 * Folder, file and zip helpers built on Qt file classes, std::filesystem and libzip. Writes go to
 * a temporary file first (QSaveFile or a ".part" file) and reach the real path only through a
 * rename, so a failed write leaves the old file in place. Failures return false and fill an
 * optional QString pointer. Extraction is handed to ExtractZip in merge mode with the caller's
 * size limit.
 */
#include "Fun/Files.h"

#include "Fun/ZipExtract.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

bool ForceFolder(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean.isEmpty()) {
        if (error)
            *error = u"沒有指定資料夾名稱，請在系統設定中填入資料夾"_s;
        return false;
    }
    if (QFileInfo(clean).isDir())
        return true;
    // Walk up to the deepest existing level, then create downwards one level at a time.
    QStringList missing;
    QString at = clean;
    // Example: for "C:/a/b/c" where only "C:/a" exists, `missing` becomes ["b", "c"] and `at` ends
    // at "C:/a". The parent == at test stops the walk at a root that does not exist itself.
    while (!QFileInfo(at).exists()) {
        missing.prepend(QFileInfo(at).fileName());
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    // Catches both a root that does not exist and a file standing where a folder level should be.
    if (!QFileInfo(at).isDir()) {
        if (error)
            *error = QDir::toNativeSeparators(at) + u" 不是資料夾，請改用其他位置"_s;
        return false;
    }
    QDir dir(at);
    for (const QString& level : missing) {
        // A level that mkdir fails to create but that exists by now is accepted, so the walk goes
        // on.
        if (!dir.mkdir(level) && !dir.exists(level)) {
            if (error)
                *error = u"無法建立資料夾 "_s + QDir::toNativeSeparators(dir.filePath(level))
                         + u"，請確認磁碟存在、未滿，且此帳號可寫入上層資料夾"_s;
            return false;
        }
        dir.cd(level);
    }
    return true;
}

QSet<QString> FileNamesIn(const QString& folder)
{
    QSet<QString> names;
    QDirIterator it(QDir::fromNativeSeparators(folder), QDir::Files | QDir::Hidden);
    while (it.hasNext())
        names.insert(it.nextFileInfo().fileName());
    return names;
}

bool DeleteFolderFiles(const QString& folder, const QString& mask, bool recursive)
{
    QDir dir(QDir::fromNativeSeparators(folder));
    if (!dir.exists())
        return true;
    bool all = true;
    for (const QFileInfo& fi : dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(fi.absoluteFilePath());
        if (f.remove())
            continue;
        // The second attempt, after adding owner and user write permission, is how read-only files
        // get removed; `all` stays true only if every matching file went.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        all = f.remove() && all;
    }
    if (recursive) {
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            all = DeleteFolderFiles(sub.absoluteFilePath(), mask, true) && all;
            // rmdir removes only an empty folder, which is why its result is ignored.
            QDir().rmdir(sub.absoluteFilePath()); // kept when it still holds other files
        }
    }
    return all;
}

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool UnzipToFolder(const QString& folder, const QString& zipName, const QString& subfolder, QString* error,
                   qint64 maxTotalBytes, bool* refused)
{
    const QString zipPath = QDir(QDir::fromNativeSeparators(folder)).filePath(zipName);
    // Example: "pics.v2.zip" with a blank subfolder extracts into "pics", the text before the
    // first dot.
    const QString target = subfolder.trimmed().isEmpty() ? zipName.section(u'.', 0, 0) : subfolder.trimmed();
    ZipLimits limits;
    limits.maxTotalBytes = maxTotalBytes;
    // Keeps the allowance for a single entry from exceeding the allowance for the whole archive.
    limits.maxEntryBytes = qMin(limits.maxEntryBytes, maxTotalBytes);
    const ZipExtractResult r = ExtractZip(zipPath, folder, target, limits, ZipTarget::Merge);
    // Filled whatever the outcome, before the ok test.
    if (refused)
        *refused = r.refused();
    if (!r.ok())
        return fail(error, r.error);
    return true;
}

QString FileVersionText()
{
    return QStringLiteral(TOLVIN_VERSION_TEXT);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    // Unbuffered: a write cut short by a full disk shows in the count written. Through the buffer
    // the short write passed unnoticed, and the cut file replaced the good one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // A count of at least 0 but below data.size() is reported as a full disk. cancelWriting then
    // drops the temporary file, so the target keeps its old content.
    const qint64 written = f.write(data);
    if (written != data.size()) {
        if (error)
            *error = written < 0 ? f.errorString()
                                 : u"no space left on device: %1 of %2 bytes written"_s.arg(written).arg(data.size());
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool ReplaceFileAtomically(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing; paths go through
    // UTF-16 so non-ASCII names are kept.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message());
    return !ec;
}

bool SyncFileToDisk(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = f.errorString();
        return false;
    }
#ifdef Q_OS_WIN
    // _commit on Windows and fsync elsewhere flush the file's native handle; both return 0 on
    // success.
    const bool ok = _commit(f.handle()) == 0;
#else
    const bool ok = ::fsync(f.handle()) == 0;
#endif
    if (!ok && error)
        *error = u"cannot write "_s + path + u" to disk"_s;
    return ok;
}

bool WriteZipFile(const QString& path, const QList<QPair<QString, QByteArray>>& entries, QString* error)
{
    // The archive is built under path + ".part" and renamed over `path` only after zip_close
    // succeeds, so a partial archive never replaces the existing one.
    const QString partial = path + u".part"_s;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return fail(error, u"cannot create "_s + partial);
    for (const auto& [name, data] : entries) {
        // The entries' bytes are read at close; the caller's list keeps them alive until then.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing the
        // add.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            QFile::remove(partial);
            return fail(error, u"cannot add "_s + name);
        }
    }
    // zip_close writes the whole archive; when it fails the handle stays open, so zip_discard
    // releases it before the partial file is deleted.
    if (zip_close(z) != 0) {
        zip_discard(z);
        QFile::remove(partial);
        return fail(error, u"cannot write "_s + partial);
    }
    // A failed rename leaves `path` untouched; only the ".part" file is removed.
    if (!ReplaceFileAtomically(partial, path, error)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}
