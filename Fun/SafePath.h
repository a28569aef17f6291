#pragma once
// Paths built from data (workshop numbers, names in packages) stay inside their root. The one
// door for such paths: a relative part with "..", an absolute path, a drive or a symbolic link
// leading out of the root is refused. A folder is deleted only after the same check.

#include <QString>

// root + "/" + relative (either separator), native separators. False with the reason when the
// relative part is empty, absolute, names a drive, holds "." or ".." or an empty level, or when
// an existing level of the result is a symbolic link or resolves outside the root.
bool PathInside(const QString& root, const QString& relative, QString* path, QString* error = nullptr);

// Whether `path` lies strictly below `root` (not the root itself), both resolved through any
// existing symbolic links; false with the reason otherwise.
bool IsInsideRoot(const QString& root, const QString& path, QString* error = nullptr);

// Deletes `folder` with everything in it, only when it lies inside `root`. Symbolic links in it
// are removed, never followed. A missing folder is fine.
bool DeleteFolderInside(const QString& root, const QString& folder, QString* error = nullptr);
