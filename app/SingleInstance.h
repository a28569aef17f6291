#pragma once
// One running program per user: a lock file named after "Tolvin" in the user's runtime folder.
// The lock is released by the operating system when the process dies, so a crash never blocks
// the next start.

#include <QLockFile>
#include <QString>
#include <memory>

class SingleInstance
{
public:
    // `name` is "Tolvin"; tests pass a name of their own.
    explicit SingleInstance(const QString& name);
    // True when no other instance holds the lock (and this one now does).
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
