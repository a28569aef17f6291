#include "admin/SqliteBackup.h"

#include "Fun/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

sqlite3* SqliteHandleOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool BackupSqliteDatabase(const QSqlDatabase& source, const QString& target,
                          const std::function<void(qint64 done, qint64 total)>& progress, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    sqlite3* src = SqliteHandleOf(source);
    if (!src)
        return fail(u"來源資料庫未開啟"_s);

    const QString partial = target + u".part"_s;
    QFile::remove(partial);
    // The copy holds what the database holds (national IDs among it): it gets the database's
    // own permissions before the first page is written, never the default of the process.
    const QString sourceFile = source.databaseName();
    if (QFileInfo(sourceFile).isFile()) {
        QFile created(partial);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(created.errorString());
        created.close();
        if (!QFile::setPermissions(partial, QFileInfo(sourceFile).permissions())) {
            QFile::remove(partial);
            return fail(u"無法設定備份檔的權限："_s + partial);
        }
    }
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &dest,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString();
        sqlite3_close(dest);
        QFile::remove(partial);
        return fail(why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", src, "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        QFile::remove(partial);
        return fail(why);
    }
    // About 1 MB per step: small enough to report progress several times a second.
    // A writer elsewhere may hold the source for a while; after about ten seconds the backup
    // gives up rather than wait without end.
    int rc = SQLITE_OK;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(backup, 256);
        if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                     sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 200));
    sqlite3_backup_finish(backup);
    const QString why = QString::fromUtf8(sqlite3_errstr(rc));
    const bool closed = sqlite3_close(dest) == SQLITE_OK;
    if (rc != SQLITE_DONE || !closed) {
        QFile::remove(partial);
        return fail(why);
    }
    QString renameError;
    if (!ReplaceFileAtomically(partial, target, &renameError)) {
        QFile::remove(partial);
        return fail(renameError);
    }
    return true;
}
