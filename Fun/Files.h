#pragma once
// Folder, file and zip operations.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// Creates the folder with every missing parent. Stops at the first level that cannot be created,
// leaving the folder missing, and returns false with the reason.
bool ForceFolder(const QString& path, QString* error = nullptr);

// The names of the files directly in `folder` (empty when it is missing): one listing instead of
// asking for each of many files whether it is there.
QSet<QString> FileNamesIn(const QString& folder);

// Deletes every file of `folder` matching `mask` ("*.jpg"); read-only files are made writable and
// deleted. When recursive, subfolders are processed the same way and removed when they end up
// empty (a subfolder still holding non-matching files is kept). Returns false when a file could
// not be deleted.
bool DeleteFolderFiles(const QString& folder, const QString& mask, bool recursive);

// Extracts folder/zipName into folder/target, where target is `subfolder` when not blank, else
// the zip name up to its first ".", replacing files of the same name (ExtractZip, merged, with
// `maxTotalBytes` as the total limit): a refused archive (unsafe names, links, sizes) sets
// `refused` and writes nothing; `refused` stays false for an archive that cannot be read.
bool UnzipToFolder(const QString& folder, const QString& zipName, const QString& subfolder,
                   QString* error = nullptr, qint64 maxTotalBytes = qint64(4) << 30, bool* refused = nullptr);

// The program version "major.minor.release.build", compiled in.
QString FileVersionText();

// Writes `data` to `path` atomically (temporary file + rename).
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Puts `from` in place of `to` in one step (a rename over an existing file), so `to` is always
// either the old or the new file.
bool ReplaceFileAtomically(const QString& from, const QString& to, QString* error = nullptr);

// Forces what was written to `path` onto the disk.
bool SyncFileToDisk(const QString& path, QString* error = nullptr);

// Writes a zip holding the (name, content) entries, replacing `path` only when complete.
bool WriteZipFile(const QString& path, const QList<QPair<QString, QByteArray>>& entries, QString* error = nullptr);
