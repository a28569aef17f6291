/*
 * Builds the unpack folder and failure note paths, and writes, clears or consumes the note that
 * carries a failed update's reason to the program's next start.
 */
#include "base/UpdateOutcome.h"

#include "Fun/Files.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

QString UpdateOutcome::UnpackFolderOf(const QString& databaseFolder)
{
    return QDir(QDir::fromNativeSeparators(databaseFolder)).filePath(UnpackFolderName);
}

QString UpdateOutcome::FailureNotePath(const QString& unpackFolder)
{
    return QDir(QDir::fromNativeSeparators(unpackFolder)).filePath(u"runUpdate.failed"_s);
}

void UpdateOutcome::RecordFailure(const QString& unpackFolder, const QString& reason)
{
    // The updater has no one to tell when this fails too: the log keeps the reason.
    (void)(ForceFolder(unpackFolder) && WriteFileAtomically(FailureNotePath(unpackFolder), reason.toUtf8()));
}

void UpdateOutcome::RecordSuccess(const QString& unpackFolder)
{
    QFile::remove(FailureNotePath(unpackFolder));
}

QString UpdateOutcome::TakeFailureNotice(const QString& unpackFolder)
{
    QFile note(FailureNotePath(unpackFolder));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    // At most 4096 bytes are read; the note is then removed even when the reason is empty, so the
    // notice shows once.
    const QString reason = QString::fromUtf8(note.read(4096)).trimmed();
    note.close();
    note.remove();
    return u"上次的版本更新沒有完成，程式仍是原來的版本。\n原因："_s + reason +
           u"\n請再執行「系統管理」→「版本更新偵測」；若仍失敗，請將 "_s +
           QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(unpackFolder)).filePath(u"runUpdate.log"_s)) +
           u" 交給系統管理者。"_s;
}
