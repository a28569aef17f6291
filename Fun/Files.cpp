#include "Fun/Files.h"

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
    while (!QFileInfo(at).exists()) {
        missing.prepend(QFileInfo(at).fileName());
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    if (!QFileInfo(at).isDir()) {
        if (error)
            *error = QDir::toNativeSeparators(at) + u" 不是資料夾，請改用其他位置"_s;
        return false;
    }
    QDir dir(at);
    for (const QString& level : missing) {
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
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        all = f.remove() && all;
    }
    if (recursive) {
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            all = DeleteFolderFiles(sub.absoluteFilePath(), mask, true) && all;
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

// An entry name is safe when it stays below the target folder.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':'))
        return false;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& p : parts)
        if (p == u"..")
            return false;
    return true;
}

} // namespace

bool UnzipToFolder(const QString& folder, const QString& zipName, const QString& subfolder, QString* error,
                   qint64 maxTotalBytes, bool* refused)
{
    if (refused)
        *refused = false;
    const QString zipPath = QDir(QDir::fromNativeSeparators(folder)).filePath(zipName);
    const QString target = subfolder.trimmed().isEmpty() ? zipName.section(u'.', 0, 0) : subfolder.trimmed();
    const QString targetPath = QDir(QDir::fromNativeSeparators(folder)).filePath(target);

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!za)
        return fail(error, u"cannot open "_s + zipPath);
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{za};

    // Check every entry before writing anything.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            return fail(error, u"cannot read "_s + zipPath);
        const QString name = QString::fromUtf8(st.name);
        total += qint64(st.size);
        if (!isSafeEntryName(name) || total > maxTotalBytes) {
            if (refused)
                *refused = true;
            return fail(error, total > maxTotalBytes ? u"archive too large"_s : u"unsafe entry "_s + name);
        }
    }
    if (!ForceFolder(targetPath, error))
        return false;

    QDir out(targetPath);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name).replace(u'\\', u'/');
        const QString dest = out.filePath(name);
        if (name.endsWith(u'/')) {
            if (!ForceFolder(dest, error))
                return false;
            continue;
        }
        if (!ForceFolder(QFileInfo(dest).path(), error))
            return false;
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf)
            return fail(error, u"cannot read "_s + name);
        QSaveFile f(dest);
        bool ok = f.open(QIODevice::WriteOnly);
        char buf[65536];
        qint64 written = 0;
        zip_int64_t n = 0;
        while (ok && (n = zip_fread(zf, buf, sizeof buf)) > 0) {
            written += n;
            // The sizes in the directory can lie; cap what is really written too.
            ok = written <= qint64(st.size) && f.write(buf, n) == n;
        }
        zip_fclose(zf);
        if (!ok || n < 0 || !f.commit())
            return fail(error, u"cannot extract "_s + name);
    }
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
    const QString partial = path + u".part"_s;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return fail(error, u"cannot create "_s + partial);
    for (const auto& [name, data] : entries) {
        // The entries' bytes are read at close; the caller's list keeps them alive until then.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            QFile::remove(partial);
            return fail(error, u"cannot add "_s + name);
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        QFile::remove(partial);
        return fail(error, u"cannot write "_s + partial);
    }
    if (!ReplaceFileAtomically(partial, path, error)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}
