// Zip packages as the sign download and the update extract them, and the names of their entries.
// Input starting with "PK" is a package: whatever it holds, nothing may land outside the target
// folder, no more than the limits may be written, no link may be made, and a refused or broken
// package leaves no target behind. Any other input is a list of entry names, one a line: a name
// whose every level is a safe file name must make a path inside the root.
#include "Fun/Identifiers.h"
#include "Fun/SafePath.h"
#include "Fun/ZipExtract.h"
#include "tests/fuzz/FuzzInput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kLimit = 1 << 20;

qint64 sizeBelow(const QString& folder)
{
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo fi(it.next());
        if (fi.isSymLink())
            Fuzz::broken("a symbolic link was extracted", fi.filePath());
        if (fi.isFile())
            total += fi.size();
    }
    return total;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void package(const QString& root, const uint8_t* data, size_t size)
{
    const QString base = root + u"/case"_s;
    QDir(base).removeRecursively();
    QDir().mkpath(base + u"/in"_s);
    {
        QFile f(base + u"/p.zip"_s);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZipLimits limits;
    limits.maxEntryBytes = kLimit / 2;
    limits.maxTotalBytes = kLimit;
    limits.ratioFromBytes = 64 * 1024;
    limits.maxEntries = 1000;
    const ZipExtractResult r = ExtractZip(base + u"/p.zip"_s, base + u"/in"_s, u"out"_s, limits);
    const QStringList beside = entriesOf(base);
    if (beside != (QStringList{u"in"_s, u"p.zip"_s}))
        Fuzz::broken("something was written beside the root", beside.join(u' '));
    const QStringList inside = entriesOf(base + u"/in"_s);
    if (r.ok()) {
        if (inside != QStringList{u"out"_s})
            Fuzz::broken("something was written beside the target", inside.join(u' '));
        const qint64 written = sizeBelow(base + u"/in/out"_s);
        if (written > kLimit || written != r.bytes)
            Fuzz::broken("the bytes written differ from the count or pass the limit", QString::number(written));
        for (const QString& f : r.files)
            if (!QFileInfo(base + u"/in/out/"_s + f).isFile())
                Fuzz::broken("a file said written is missing", f);
    } else if (!inside.isEmpty()) {
        Fuzz::broken("a refused or broken package left something behind", inside.join(u' '));
    }
}

void names(const QString& root, const QByteArray& input)
{
    for (const QByteArray& line : input.split('\n')) {
        const QString name = QString::fromUtf8(line);
        const QStringList levels = name.split(u'/');
        bool safe = !name.isEmpty();
        for (const QString& level : levels)
            safe = safe && IsSafeFileName(level);
        QString path;
        const bool inside = PathInside(root, name, &path);
        if (safe && !inside)
            Fuzz::broken("a name of safe levels was refused as a path", name);
        if (inside && !QDir::fromNativeSeparators(path).startsWith(QDir::cleanPath(root) + u'/'))
            Fuzz::broken("a path left its root", name + u" -> "_s + path);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    if (size >= 2 && data[0] == 'P' && data[1] == 'K')
        package(root.path(), data, size);
    else
        names(root.path() + u"/names"_s, Fuzz::bytes(data, size));
    return 0;
}
