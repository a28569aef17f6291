#pragma once
// Backup and conversion of the networked working database (setting "useNetDB").
//
// The backup writes the server's tables into a SQLite file made from the template, the same kind
// of file `Tolvin --copy-to-netdb` carries into an empty server database. It reads in one
// snapshot, so the file is consistent while kiosks keep signing, and is renamed into place only
// when complete. The conversion brings the server to the template's layout, codes, help texts
// and version in place, in one transaction under the schema lock: a failure leaves the server
// exactly as it was.

#include "admin/DatabaseConversion.h"

#include <QSqlDatabase>
#include <QString>

class ServerConversion final
{
    Q_DISABLE_COPY_MOVE(ServerConversion)
public:
    ServerConversion(QSqlDatabase server, QString templateFile, DatabaseConversion::ProgressFn progress = {});
    ~ServerConversion();

    // The server's tables and rows into `backupFile`; nothing is left there on failure.
    bool backup(const QString& backupFile);
    // Adds the template's missing tables, indexes and columns, keeps every row, merges the code
    // and help rows as the file conversion does, keeps the roster's counter and sets the version.
    // A server already converted by a newer program is refused.
    bool upgrade();

    const DatabaseConversion::Failure& failure() const { return m_failure; }

private:
    bool fillBackup(const QSqlDatabase& file);
    bool copyServerTable(const QSqlDatabase& file, const QString& table, qint64 expected, qint64 total, qint64* done);
    bool notNewer(const QSqlDatabase& tmpl);
    bool upgradeSchema(const QSqlDatabase& tmpl);
    // A column whose type the template changed gets it, its values carried as the file
    // conversion carries them.
    bool retype(const QString& table, const QString& column, const QString& declared, const QString& shown);
    bool upgradeRows(const QSqlDatabase& tmpl);
    bool setVersion(const QSqlDatabase& tmpl);
    bool run(const QString& sql, const QString& table);
    void report(ConversionProgress::Stage stage, const QString& table, qint64 value, qint64 maximum);
    bool fail(const QString& table, qint64 row, const QString& reason);

    QSqlDatabase m_server;
    QString m_templateFile;
    DatabaseConversion::ProgressFn m_progress;
    QString m_fileName;     // connection to the backup file being written
    QString m_templateName; // connection to the template during the upgrade
    DatabaseConversion::Failure m_failure;
};
