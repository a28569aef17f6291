#include "Fun/Database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error, bool selfContained)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = u"找不到資料庫檔案 "_s + path;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    if (db.isOpen())
        db.close();
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const bool ok = q.exec(selfContained ? u"PRAGMA journal_mode=DELETE"_s : u"PRAGMA journal_mode=WAL"_s) && q.exec(u"PRAGMA synchronous=FULL"_s)
                    && q.exec(u"PRAGMA foreign_keys=OFF"_s);
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    }
    return true;
}

void CloseConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}
