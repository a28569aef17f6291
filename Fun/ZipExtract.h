#pragma once
// Extraction of zip packages that come from outside (the agency's sign package, update
// packages). Entries are streamed to disk in small pieces, never held whole in memory, and the
// package is refused when:
//   - an entry name is not a safe relative path (every level a safe file name, see
//     Identifiers.h), or the entry is a symbolic link;
//   - an entry, or all entries together, would exceed the size limits, or an entry expands more
//     than the ratio limit (a "zip bomb"); sizes are counted while writing, not taken from the
//     directory, which can lie;
//   - there are more entries than the limit.
// The package is unpacked into a fresh folder beside the target first; nothing of a refused or
// broken package stays behind. Then either the target is replaced as a whole (it holds exactly
// the package's content, and on any failure it does not exist at all), or the package's files
// are merged into it (files of the same name replaced, others kept; on failure it is untouched).

#include <QString>
#include <QStringList>

struct ZipLimits {
    qint64 maxEntryBytes = qint64(256) << 20; // one entry, extracted
    qint64 maxTotalBytes = qint64(2) << 30;   // every entry together
    qint64 maxRatio = 200;                    // extracted size / compressed size of one entry
    qint64 ratioFromBytes = qint64(1) << 20;  // the ratio is checked for entries above this size
    int maxEntries = 100000;
};

struct ZipExtractResult {
    enum class Outcome { Extracted, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;     // for the operator; empty when extracted
    QStringList files; // relative names ("/"-separated) of the files written
    qint64 bytes = 0;  // extracted bytes

    bool ok() const { return outcome == Outcome::Extracted; }
    bool refused() const { return outcome == Outcome::Refused; }
};

enum class ZipTarget { Replace, Merge };

// Extracts `zipPath` into `root`/`relativeTarget` (built with PathInside). A file that is not a
// zip archive is a failure (Failed), not an empty package.
ZipExtractResult ExtractZip(const QString& zipPath, const QString& root, const QString& relativeTarget,
                            const ZipLimits& limits = {}, ZipTarget mode = ZipTarget::Replace);
