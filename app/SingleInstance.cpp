#include "app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(const QString& name)
{
    // The user's runtime folder when the session has one, else the temporary folder.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    m_path = QDir(folder).filePath(name + u'-' + user + u".lock"_s);
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    return m_lock->tryLock(0);
}
