/*
 * Replaces program-folder files with the ones unpacked from an update, after reading and checking
 * the package's list again. install takes the listed files in sorted order. For each one it copies
 * an existing target into the previous folder, then writes the new file beside the target and
 * renames it over the target through placeFile. If any step fails, rollBack undoes the files
 * already done, in reverse order: it restores the kept copies and removes files the update added.
 * On success the installed files and the list are deleted from the unpack folder, and m_installed
 * records the installed files.
 */
#include "admin/UpdateInstaller.h"

#include "Fun/Files.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdateManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kPrevious = u"previous"_s;
const QString kNewSuffix = u".update-new"_s;

// Copies `from` to a temporary file beside `to` with `permissions` and renames it over `to`.
bool placeFile(const QString& from, const QString& to, QFile::Permissions permissions, QString* error)
{
    // The partial name is the target plus ".update-new", so the copy sits in the target's own
    // folder before the rename.
    const QString partial = to + kNewSuffix;
    // A partial file left from an earlier run is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(partial);
    if (!QFile::copy(from, partial)) {
        *error = u"無法寫入 "_s + partial;
        return false;
    }
    QFile::setPermissions(partial, permissions);
    // On failure the partial copy is deleted, and ReplaceFileAtomically's error is prefixed with
    // the target's name.
    if (!ReplaceFileAtomically(partial, to, error)) {
        QFile::remove(partial);
        *error = u"無法取代 "_s + to + u"："_s + *error;
        return false;
    }
    return true;
}
} // namespace

// All three folders are normalised to "/" separators and cleaned paths, so the filePath joins and
// the manifest check all use one form.
UpdateInstaller::UpdateInstaller(QString unpackFolder, QString programFolder, QString dataFolder)
    : m_unpack(QDir::cleanPath(QDir::fromNativeSeparators(unpackFolder))),
      m_program(QDir::cleanPath(QDir::fromNativeSeparators(programFolder))),
      m_data(QDir::cleanPath(QDir::fromNativeSeparators(dataFolder)))
{
}

QString UpdateInstaller::previousFolder() const
{
    return QDir(m_unpack).filePath(kPrevious);
}

bool UpdateInstaller::install(QString* error)
{
    // Cleared first, so a failed run reports nothing installed.
    m_installed.clear();
    const QDir unpack(m_unpack);
    const QDir program(m_program);
    UpdateManifest manifest;
    QString why;
    // The list is read and checked again here, before any file is touched; a failure leaves the
    // program folder as it was.
    if (!UpdateManifest::Read(m_unpack, &manifest, &why) || !manifest.check(m_program, m_data, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QStringList files;
    // A listed file that is missing from the unpack folder stops the install, except the updater
    // itself, which is simply left out of the files to install.
    for (const QString& rel : manifest.files) {
        if (QFileInfo(unpack.filePath(rel)).isFile())
            files.append(rel);
        else if (rel != ProgramUpdate::UpdaterName()) {
            if (error)
                *error = u"更新資料夾 "_s + m_unpack + u" 缺少 "_s + rel;
            return false;
        }
    }
    // Sorting makes the order of installed() and of any rollback independent of the list's order.
    files.sort();

    // The copies of the previous update make room for this one's.
    QDir(previousFolder()).removeRecursively();
    const QDir previous(previousFolder());
    QStringList done;
    QStringList existed;
    for (const QString& rel : files) {
        const QString source = unpack.filePath(rel);
        const QString target = program.filePath(rel);
        const QFileInfo targetInfo(target);
        // had decides two things: whether a copy is kept in previous, and whether rollBack
        // restores the target or deletes it.
        const bool had = targetInfo.isFile();
        // A replaced file keeps its permissions, so an executable stays executable.
        const QFile::Permissions permissions = QFile::permissions(had ? target : source);
        QString why;
        bool ok = true;
        // A folder standing where the file should go fails this file; otherwise the target's
        // parent folders are created as needed.
        if (targetInfo.isDir()) {
            ok = false;
            why = target + u" 是資料夾"_s;
        } else {
            ok = ForceFolder(targetInfo.path(), &why);
        }
        if (ok && had) {
            const QString kept = previous.filePath(rel);
            // The old file is copied into previous under the same relative path before it is
            // replaced, creating subfolders there too.
            ok = ForceFolder(QFileInfo(kept).path(), &why) && QFile::copy(target, kept);
            // ForceFolder fills why when it fails, so an empty why means QFile::copy failed.
            if (!ok && why.isEmpty())
                why = u"無法保留舊檔 "_s + target;
        }
        // Each step runs only while ok holds, so the reason reported is the first failure's.
        ok = ok && placeFile(source, target, permissions, &why);
        if (!ok) {
            // Only files already in done are undone; the failing file was never renamed over its
            // target.
            rollBack(done, existed);
            if (error)
                *error = why;
            return false;
        }
        done.append(rel);
        if (had)
            existed.append(rel);
    }
    // The sources are removed only after every file is in place, so a failed install leaves the
    // unpack folder as it was.
    for (const QString& rel : files)
        QFile::remove(unpack.filePath(rel));
    // With the list gone, Read fails on a later run instead of installing the same files again.
    QFile::remove(unpack.filePath(UpdateManifest::FileName));
    m_installed = files;
    return true;
}

void UpdateInstaller::rollBack(const QStringList& done, const QStringList& existed)
{
    const QDir program(m_program);
    const QDir previous(previousFolder());
    QString ignored;
    // The last replaced file is undone first. A file that existed is put back from previous with
    // the same placeFile step, and one the update added is deleted. Errors are ignored so every
    // remaining file is still tried.
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const QString target = program.filePath(*it);
        if (existed.contains(*it))
            placeFile(previous.filePath(*it), target, QFile::permissions(target), &ignored);
        else
            QFile::remove(target);
    }
}
