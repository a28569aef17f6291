/*
 * Unpacks an outside zip package in two passes over its directory: the first checks every entry's
 * name, type and declared size against the limits and writes nothing, and the second streams each
 * entry into a staging folder named after the target plus ".part", recounting sizes as bytes
 * arrive. Only when every entry is written does the staging folder become the target, either
 * renamed onto it whole (Replace) or moved into it file by file (Merge). Every early return after
 * the staging folder exists deletes it first through cleanUp. Unsafe content ends in a Refused
 * result, while I/O and archive errors end in a Failed one.
 */
#include "Fun/ZipExtract.h"

#include "Fun/Identifiers.h"
#include "Fun/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ZipCloser {
    // Nothing is ever written to the archive, which is opened read-only, so discarding just closes
    // it and frees libzip's state.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Refused marks content judged unsafe, while failure() below marks a broken archive or a disk
// error, and callers tell the two apart through refused().
ZipExtractResult refuse(const QString& why)
{
    ZipExtractResult r;
    r.outcome = ZipExtractResult::Outcome::Refused;
    r.error = u"壓縮檔內容不安全，已拒絕且未留下任何檔案："_s + why;
    return r;
}

ZipExtractResult failure(const QString& why)
{
    ZipExtractResult r;
    r.outcome = ZipExtractResult::Outcome::Failed;
    r.error = why;
    return r;
}

QString megabytes(qint64 bytes)
{
    // Rounds down to whole mebibytes, so the default per-entry limit of 256 << 20 shows as "256
    // MB" and a 1.5 MiB figure would show as "1 MB".
    return QString::number(bytes >> 20) + u" MB"_s;
}

// "" when every level of the entry name is a safe file name (a trailing "/" marks a folder).
QString entryNameProblem(const QString& name)
{
    // A trailing "/" marks a folder entry and is dropped before the check, so "docs/" is checked
    // as "docs", while "" or "/" alone is refused.
    QString n = name;
    if (n.endsWith(u'/'))
        n.chop(1);
    if (n.isEmpty() || n.contains(u'\\'))
        return u"不安全的檔名 "_s + name;
    for (const QString& level : n.split(u'/')) {
        const QString why = FileNameProblem(level);
        if (!why.isEmpty())
            return u"不安全的檔名 "_s + name;
    }
    return QString();
}

bool isSymlinkEntry(zip_t* za, zip_uint64_t i)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // When the attributes cannot be read the entry is taken as not a link.
    if (zip_file_get_external_attributes(za, i, 0, &system, &attributes) != 0)
        return false;
    // The Unix file type in the upper half of the attributes; 0120000 is a symbolic link.
    constexpr zip_uint32_t TypeMask = 0170000;
    constexpr zip_uint32_t SymbolicLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & TypeMask) == SymbolicLink;
}

} // namespace

ZipExtractResult ExtractZip(const QString& zipPath, const QString& root, const QString& relativeTarget,
                            const ZipLimits& limits, ZipTarget mode)
{
    QString target;
    QString staging;
    QString error;
    // The staging path is checked with PathInside too, since it is deleted and written below and
    // must stay inside root just like the target.
    if (!PathInside(root, relativeTarget, &target, &error) || !PathInside(root, relativeTarget + u".part"_s, &staging, &error))
        return refuse(error);

    // Replaced: the old content goes first, so whatever happens below, nothing of an earlier
    // package is read as if it came with this one.
    if ((mode == ZipTarget::Replace && !DeleteFolderInside(root, target, &error))
        || !DeleteFolderInside(root, staging, &error))
        return failure(error);

    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's directory for consistency while opening, so a
    // damaged directory fails here instead of mid-extraction.
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return failure(u"檔案 "_s + QDir::toNativeSeparators(zipPath) + u" 不是可讀取的壓縮檔（"_s + why + u"）"_s);
    }

    // Every entry is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    // A negative count means libzip could not count the entries and is refused with the same
    // message as too many entries.
    if (count < 0 || count > limits.maxEntries)
        return refuse(u"檔案數超過 "_s + QString::number(limits.maxEntries));
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return failure(u"無法讀取壓縮檔 "_s + QDir::toNativeSeparators(zipPath));
        const QString name = QString::fromUtf8(st.name);
        const QString why = entryNameProblem(name);
        if (!why.isEmpty())
            return refuse(why);
        if (isSymlinkEntry(za.get(), zip_uint64_t(i)))
            return refuse(u"捷徑連結 "_s + name);
        // A size the directory does not give counts as 0 here, so it passes this pass, and the
        // counting while writing below then enforces the limits.
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        if (size > limits.maxEntryBytes)
            return refuse(name + u" 超過單檔上限 "_s + megabytes(limits.maxEntryBytes));
        // With the defaults only entries above 1 MiB are checked: a 10 MiB entry packed into 20
        // KiB expands 512 times, and 10,485,760 exceeds 200 × 20,480 = 4,096,000, so it is
        // refused; qMax keeps a packed size of 0 from making the limit 0.
        if (size > limits.ratioFromBytes && size > limits.maxRatio * qMax<qint64>(1, packed))
            return refuse(name + u" 的壓縮比異常"_s);
        declared += size;
        if (declared > limits.maxTotalBytes)
            return refuse(u"解壓後總大小超過上限 "_s + megabytes(limits.maxTotalBytes));
    }

    ZipExtractResult r;
    const QString stagingRel = relativeTarget + u".part"_s;
    auto cleanUp = [&] { (void)DeleteFolderInside(root, staging); };
    if (!QDir().mkpath(QDir::fromNativeSeparators(staging)))
        return failure(u"無法建立資料夾 "_s + staging + u"，請確認磁碟空間與寫入權限"_s);

    // One 64 KiB buffer is reused for every entry, so memory use does not grow with entry size.
    static constexpr qint64 Piece = 64 * 1024;
    QByteArray buffer(Piece, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za.get(), zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name);
        QString dest;
        // Each name is resolved again under the staging folder, so no entry can land outside root
        // even after the first pass's checks.
        if (!PathInside(root, stagingRel + u'/' + (name.endsWith(u'/') ? name.chopped(1) : name), &dest, &error)) {
            cleanUp();
            return refuse(error);
        }
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(QDir::fromNativeSeparators(dest))) {
                cleanUp();
                return failure(u"無法建立資料夾 "_s + dest);
            }
            continue;
        }
        // File entries may come without an entry for their folder, so the parent folders are made
        // here.
        if (!QDir().mkpath(QFileInfo(QDir::fromNativeSeparators(dest)).path())) {
            cleanUp();
            return failure(u"無法建立資料夾 "_s + QFileInfo(dest).path());
        }
        std::unique_ptr<zip_file_t, EntryCloser> zf(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!zf) {
            cleanUp();
            return failure(u"無法讀取壓縮檔中的 "_s + name + u"（"_s + QString::fromLocal8Bit(zip_strerror(za.get())) + u"）"_s);
        }
        QFile out(QDir::fromNativeSeparators(dest));
        // NewOnly refuses a file that already exists, so an archive that lists the same name twice
        // fails instead of overwriting the first copy.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            cleanUp();
            return failure(u"無法寫入 "_s + dest + u"："_s + out.errorString());
        }
        const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        qint64 written = 0;
        zip_int64_t n = 0;
        // The limits are tested before each piece is written, so the piece that goes over a limit
        // never reaches the disk.
        while ((n = zip_fread(zf.get(), buffer.data(), zip_uint64_t(Piece))) > 0) {
            written += n;
            r.bytes += n;
            QString over;
            if (written > limits.maxEntryBytes)
                over = name + u" 超過單檔上限 "_s + megabytes(limits.maxEntryBytes);
            else if (r.bytes > limits.maxTotalBytes)
                over = u"解壓後總大小超過上限 "_s + megabytes(limits.maxTotalBytes);
            else if (written > limits.ratioFromBytes && written > limits.maxRatio * qMax<qint64>(1, packed))
                over = name + u" 的壓縮比異常"_s;
            if (!over.isEmpty()) {
                out.close();
                cleanUp();
                return refuse(over);
            }
            if (out.write(buffer.constData(), n) != n) {
                const QString why = out.errorString();
                out.close();
                cleanUp();
                return failure(u"無法寫入 "_s + dest + u"："_s + why);
            }
        }
        out.close();
        // A negative read result means the entry's data is damaged; the file is closed first so
        // that cleanUp can delete it.
        if (n < 0) {
            cleanUp();
            return failure(u"壓縮檔中的 "_s + name + u" 已損壞（"_s + QString::fromLocal8Bit(zip_file_strerror(zf.get())) + u"）"_s);
        }
        // Only file entries are listed; folder entries are created but never added to files.
        r.files.append(name);
    }

    if (mode == ZipTarget::Replace) {
        // The target was deleted at the start in Replace mode, so the rename moves the staging
        // folder into a path that does not exist.
        if (!QDir().rename(QDir::fromNativeSeparators(staging), QDir::fromNativeSeparators(target))) {
            cleanUp();
            return failure(u"無法完成解壓縮至 "_s + target + u"，請確認寫入權限"_s);
        }
    } else {
        // Each file is moved on its own, and an existing target file of the same name is removed
        // first because QFile::rename does not overwrite.
        for (const QString& name : std::as_const(r.files)) {
            QString from, to;
            if (!PathInside(root, stagingRel + u'/' + name, &from, &error) || !PathInside(root, relativeTarget + u'/' + name, &to, &error)
                || !QDir().mkpath(QFileInfo(QDir::fromNativeSeparators(to)).path())
                || (QFileInfo::exists(to) && !QFile::remove(to)) || !QFile::rename(from, to)) {
                cleanUp();
                return failure(u"無法完成解壓縮至 "_s + target + u"，請確認寫入權限"_s + (error.isEmpty() ? QString() : u"："_s + error));
            }
        }
        // Only the emptied staging folders remain after the moves, and this removes them.
        cleanUp();
    }
    r.outcome = ZipExtractResult::Outcome::Extracted;
    return r;
}
