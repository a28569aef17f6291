/*
 * Reads, writes and checks the update list. Parse turns the text into a version and a file list,
 * refusing anything else line by line; Read loads the list file from a folder and hands it to
 * Parse, and text writes the same form back. IsProgramFile holds the rule for a single name, and
 * check applies it to every listed file, stopping at the first one refused.
 */
#include "admin/UpdateManifest.h"

#include "Fun/SafePath.h"
#include "admin/VersionCompare.h"
#include "base/Constants.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

const QString UpdateManifest::FileName = Tolvin::AppSystemName + u"Update.lst"_s;

namespace {
// Sets the text only when the caller passed an error pointer, and always gives false so callers
// can return it directly.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Whether `path` is `folder` itself (both clean and absolute).
bool sameFolder(const QString& path, const QString& folder)
{
#ifdef Q_OS_WIN
    // On Windows the comparison ignores case, as paths there do.
    return path.compare(folder, Qt::CaseInsensitive) == 0;
#else
    return path == folder;
#endif
}
} // namespace

bool UpdateManifest::Parse(const QByteArray& text, UpdateManifest* manifest, QString* error)
{
    UpdateManifest m;
    QSet<QString> seen;
    int lineNo = 0;
    // The text is split on '\n' and a trailing '\r' is dropped, so "\r\n" line endings read the
    // same.
    for (QByteArray line : text.split('\n')) {
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        // A line counts as blank when it holds only whitespace; a comment needs "#" in the very
        // first column.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QString l = QString::fromUtf8(line);
        const QString where = u"更新清單第 "_s + QString::number(lineNo) + u" 行"_s;
        if (l.startsWith(u"version "_s)) {
            if (!m.version.isEmpty())
                return fail(error, where + u"：版本重複"_s);
            m.version = l.mid(8).trimmed();
            if (!IsVersionText(m.version))
                return fail(error, where + u"：版本不是版本號碼"_s);
        } else if (l.startsWith(u"file "_s)) {
            // The name is everything after "file ", untrimmed, so any extra spaces become part of
            // it.
            const QString name = l.mid(5);
            // Duplicates are compared without case, so "A.dll" and later "a.dll" are refused
            // together.
            if (seen.contains(name.toLower()))
                return fail(error, where + u"：檔案重複 "_s + name);
            seen.insert(name.toLower());
            m.files.append(name);
        } else {
            return fail(error, where + u"：看不懂的內容"_s);
        }
    }
    // A list needs both a version and at least one file, and the output is written only when the
    // whole text passes.
    if (m.version.isEmpty())
        return fail(error, u"更新清單沒有版本"_s);
    if (m.files.isEmpty())
        return fail(error, u"更新清單沒有檔案"_s);
    *manifest = m;
    return true;
}

bool UpdateManifest::Read(const QString& folder, UpdateManifest* manifest, QString* error)
{
    QFile f(QDir(folder).filePath(FileName));
    // A missing or unreadable list fails with the list's file name in the message.
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, u"更新檔內沒有更新清單 "_s + FileName);
    // A list is a few lines; a huge one is no list.
    if (f.size() > 1024 * 1024)
        return fail(error, u"更新清單過大"_s);
    return Parse(f.readAll(), manifest, error);
}

QByteArray UpdateManifest::text() const
{
    // Writes the same form Parse reads, so passing text() to Parse gives back the same version and
    // files.
    QByteArray out = "version " + version.toUtf8() + '\n';
    for (const QString& f : files)
        out += "file " + f.toUtf8() + '\n';
    return out;
}

bool UpdateManifest::IsProgramFile(const QString& name, const QString& programFolder, const QString& dataFolder,
                                   QString* why)
{
    const QString refused = u"更新檔不可更動 "_s + name + u"："_s;
    if (name.isEmpty())
        return fail(why, u"更新清單有空白的檔名"_s);
    // Control characters and the characters Windows forbids in names are refused, backslash
    // included, which leaves "/" as the only separator.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            return fail(why, refused + u"檔名含有不允許的字元"_s);
    // Each part between the "/" separators is checked on its own for a trailing dot or blank.
    const QStringList parts = name.split(u'/');
    for (const QString& p : parts) {
        // Windows drops trailing dots and blanks: "Tolvin.ini." is the settings file there.
        if (p.endsWith(u'.') || p.endsWith(u' '))
            return fail(why, refused + u"不是程式資料夾內的檔案"_s);
    }
    // Only a settings file directly in the program folder is refused by name, without regard to
    // case; the same name in a subfolder passes this test.
    if (parts.size() == 1 && parts.first().compare(Tolvin::IniFileName, Qt::CaseInsensitive) == 0)
        return fail(why, refused + u"這是本機的設定檔"_s);
    const QString program = QDir::cleanPath(QDir(QDir::fromNativeSeparators(programFolder)).absolutePath());
    QString target;
    // A name PathInside does not accept against the program folder is refused; target receives the
    // resolved path for the data-folder test below.
    if (!PathInside(program, name, &target))
        return fail(why, refused + u"不是程式資料夾內的檔案"_s);
    // With no data folder given, as when a package is built, only the program-folder rules apply.
    if (dataFolder.trimmed().isEmpty())
        return true;
    const QString data = QDir::cleanPath(QDir(QDir::fromNativeSeparators(dataFolder)).absolutePath());
    // A data folder around the program folder would hold every program file; only one inside or
    // beside it is kept apart.
    if (sameFolder(program, data) || IsInsideRoot(data, program))
        return true;
    // For program "C:/Tolvin" and data "C:/Tolvin/Data", the name "Data/x.mdb" resolves inside the
    // data folder and is refused.
    if (IsInsideRoot(data, target))
        return fail(why, refused + u"這是資料夾 "_s + QDir::toNativeSeparators(data) + u" 內的檔案"_s);
    return true;
}

bool UpdateManifest::check(const QString& programFolder, const QString& dataFolder, QString* error) const
{
    // Stops at the first refused name, and that name's reason is left in error.
    for (const QString& f : files)
        if (!IsProgramFile(f, programFolder, dataFolder, error))
            return false;
    return true;
}
