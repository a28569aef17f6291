#include "Fun/Database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The named connection on `driver`; a name used with the other engine before starts over, as the
// driver is fixed per connection.
QSqlDatabase connectionWithDriver(const QString& connectionName, const QString& driver)
{
    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() != driver)
        CloseConnection(connectionName);
    return QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                  : QSqlDatabase::addDatabase(driver, connectionName);
}

} // namespace

bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error, bool selfContained)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = u"找不到資料庫檔案 "_s + path;
        return false;
    }
    QSqlDatabase db = connectionWithDriver(connectionName, u"QSQLITE"_s);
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

QString NetDbConnectOptions(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (t.isEmpty())
        return fail(u"網路資料庫連線字串未設定，請於系統設定輸入（例如 host=伺服器 port=5432 dbname=tolvin user=kiosk）"_s);
    static const QRegularExpression uri(u"^postgres(?:ql)?://"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uriPassword(u"^postgres(?:ql)?://[^/@?]*:[^/@?]*@|[?&]password="_s,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression keyPassword(u"(?:^|\\s)password\\s*="_s, QRegularExpression::CaseInsensitiveOption);
    const bool isUri = uri.match(t).hasMatch();
    if ((isUri && uriPassword.match(t).hasMatch()) || (!isUri && keyPassword.match(t).hasMatch()))
        return fail(u"連線字串不可含密碼：請將密碼放在 .pgpass 檔（或 PGPASSFILE 指定的檔案）"_s);
    if (isUri)
        return t; // libpq reads the address as it is
    // A server that does not answer must not hold the kiosk for libpq's endless default, nor a
    // server whose cable was pulled mid-statement for the system's quarter of an hour of
    // retransmissions: the kiosk then learns within two seconds (libpq's shortest connect wait)
    // that it is offline. On a LAN a server that acknowledges nothing for that long is gone; a
    // busy server still acknowledges at once, its kernel does that.
    static const QList<std::pair<QString, QString>> limits = {{u"connect_timeout"_s, u"2"_s},
                                                              {u"keepalives_idle"_s, u"5"_s},
                                                              {u"keepalives_interval"_s, u"2"_s},
                                                              {u"keepalives_count"_s, u"2"_s},
                                                              {u"tcp_user_timeout"_s, u"2000"_s}};
    QString out = t;
    for (const auto& [key, value] : limits) {
        const QRegularExpression given(u"(?:^|\\s)"_s + key + u"\\s*="_s, QRegularExpression::CaseInsensitiveOption);
        if (!given.match(t).hasMatch())
            out += u' ' + key + u'=' + value;
    }
    return out;
}

bool OpenPostgresConnection(const QString& connectionName, const QString& text, QString* error)
{
    const QString options = NetDbConnectOptions(text, error);
    if (options.isEmpty())
        return false;
    QSqlDatabase db = connectionWithDriver(connectionName, u"QPSQL"_s);
    if (db.isOpen())
        db.close();
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = u"無法連線網路資料庫，請檢查伺服器與連線字串："_s + db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(u"set client_min_messages to warning"_s)) {
        if (error)
            *error = q.lastError().text();
        db.close();
        return false;
    }
    return true;
}
