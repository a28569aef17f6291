/*
 * Keeps paths taken from data inside a root folder. The root and the candidate are both resolved
 * through existing links, with any missing tail appended unchanged, and then compared as a prefix.
 * PathInside rejects unsafe relative parts and links below the root before that comparison, and
 * the deletion runs the same comparison first.
 */
#include "Fun/SafePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Fills the message only when one is asked for and returns false, so a check can end with return
// fail(...).
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString outsideMessage(const QString& what)
{
    return u"路徑 "_s + what + u" 超出資料夾範圍或經由捷徑連結指向他處，已拒絕；請確認資料來源"_s;
}

// The path with every existing level resolved (symbolic links followed); the missing tail is
// appended as it is.
QString resolved(const QString& path)
{
    QString at = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QStringList tail;
    // Climbs to the nearest existing level and collects the missing names; a dangling link also
    // stops the climb, so its name is not appended like an ordinary missing folder.
    while (!QFileInfo::exists(at) && !QFileInfo(at).isSymLink()) {
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        tail.prepend(QFileInfo(at).fileName());
        at = parent;
    }
    QString base = QFileInfo(at).canonicalFilePath();
    // canonicalFilePath is empty when it cannot resolve, as for a dangling link; the absolute path
    // is used then.
    if (base.isEmpty())
        base = QFileInfo(at).absoluteFilePath();
    return QDir::cleanPath(tail.isEmpty() ? base : base + u'/' + tail.join(u'/'));
}

} // namespace

bool IsInsideRoot(const QString& root, const QString& path, QString* error)
{
    if (root.trimmed().isEmpty())
        return fail(error, u"沒有指定資料夾，請在系統設定中填入資料夾"_s);
    const QString r = resolved(root);
    const QString p = resolved(path);
    // The trailing slash keeps a sibling such as /data/rootX from passing as inside /data/root.
    const QString prefix = r.endsWith(u'/') ? r : r + u'/';
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // The length check rejects a path equal to the prefix, as when the root is the filesystem root
    // itself.
    if (!p.startsWith(prefix, cs) || p.size() <= prefix.size())
        return fail(error, outsideMessage(QDir::toNativeSeparators(path)));
    return true;
}

bool PathInside(const QString& root, const QString& relative, QString* path, QString* error)
{
    const QString rel = QString(relative).replace(u'\\', u'/');
    // A colon would name a drive, as in C:x; a leading slash makes the part absolute.
    if (rel.isEmpty() || rel.startsWith(u'/') || rel.contains(u':'))
        return fail(error, outsideMessage(relative));
    for (const QString& level : rel.split(u'/')) {
        bool control = false;
        for (const QChar c : level)
            control = control || c.category() == QChar::Other_Control;
        if (level.isEmpty() || level == u"."_s || level == u".."_s || control)
            return fail(error, outsideMessage(relative));
    }
    const QString joined = QDir::fromNativeSeparators(root) + u'/' + rel;
    // A link below the root is refused even when it points inside: what it points at can change.
    QString at = QDir::cleanPath(QDir::fromNativeSeparators(root));
    for (const QString& level : rel.split(u'/')) {
        at += u'/' + level;
        if (QFileInfo(at).isSymLink())
            return fail(error, outsideMessage(relative));
        // Below the first missing level nothing exists, so no deeper level can be a link.
        if (!QFileInfo::exists(at))
            break;
    }
    // The resolved joined path is compared with the resolved root as the last check.
    if (!IsInsideRoot(root, joined, error))
        return false;
    if (path)
        *path = QDir::toNativeSeparators(QDir::cleanPath(joined));
    return true;
}

bool DeleteFolderInside(const QString& root, const QString& folder, QString* error)
{
    const QString f = QDir::fromNativeSeparators(folder);
    if (!IsInsideRoot(root, f, error))
        return false;
    const QFileInfo info(f);
    if (!info.exists() && !info.isSymLink())
        return true;
    // Only the link itself is removed, so nothing it points at is deleted.
    if (info.isSymLink())
        return QFile::remove(f) || fail(error, u"無法刪除 "_s + QDir::toNativeSeparators(f));
    // QDir::removeRecursively removes links without following them.
    if (!QDir(f).removeRecursively())
        return fail(error, u"無法刪除資料夾 "_s + QDir::toNativeSeparators(f) + u"，請確認檔案未被其他程式開啟"_s);
    return true;
}
