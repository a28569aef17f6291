// A zip package extracted as the download and the update do: whatever it holds, nothing may land
// outside the target folder and no more than the limit may be written.
#include "Fun/Files.h"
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString base = root.filePath(u"case"_s);
    QDir(base).removeRecursively();
    QDir().mkpath(base + u"/in"_s);
    {
        QFile f(base + u"/in/p.zip"_s);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    bool refused = false;
    const bool ok = UnzipToFolder(base + u"/in"_s, u"p.zip"_s, u"out"_s, &error, kLimit, &refused);
    const QStringList left = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (left != QStringList{u"in"_s})
        Fuzz::broken("something was written beside the package's folder", left.join(u' '));
    const QStringList inside = QDir(base + u"/in"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : inside)
        if (name != u"p.zip"_s && name != u"out"_s)
            Fuzz::broken("something was written beside the target folder", name);
    const qint64 written = sizeBelow(base + u"/in/out"_s);
    if (written > kLimit)
        Fuzz::broken("more than the limit was written", QString::number(written));
    if (ok && refused)
        Fuzz::broken("a refused package was reported extracted");
    return 0;
}
