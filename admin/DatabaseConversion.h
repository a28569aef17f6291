#pragma once
// Backup of the working database and its rebuild on the current template.
//
// The rebuild copies the template to "SignIOTemp.mdb" beside the working database, carries the
// old data into it table by table (`TableTrans`), checks the result, and only then renames it
// over the working database. Until that rename the working database is only read, so any error
// leaves it exactly as it was.

#include "admin/ConversionProgress.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlQuery;
class QSqlRecord;
class TDM;
struct sqlite3;

class DatabaseConversion final
{
    Q_DISABLE_COPY_MOVE(DatabaseConversion)
public:
    using ProgressFn = std::function<void(const ConversionProgress&)>;

    struct Files {
        QString working;      // "<database folder>/SignIO.mdb"
        QString templateFile; // "<program folder>/SampleSignIO.mdb"
        QString rebuild;      // "<database folder>/SignIOTemp.mdb"
    };

    // Where and why a run failed; `row` is 0 when the failure is not about one row.
    struct Failure {
        QString table;
        qint64 row = 0;
        QString reason;
    };

    struct Result {
        bool ok = false;
        QString message; // for the operator: "備份完成", or what failed and what was kept
        // The site's own tables (not in the template) carried over as they were.
        QStringList siteTables;
    };

    explicit DatabaseConversion(Files files, ProgressFn progress = {});
    ~DatabaseConversion();

    // The start button: closes the working connection, backs up to `backupFile`, rebuilds
    // unless `backupOnly`, and opens the working connection again whatever happened. A failed
    // backup stops the run before anything is converted. On the networked database (Con1 on
    // the server) ServerConversion backs up and converts the server instead.
    Result run(TDM& dm, const QString& backupFile, bool backupOnly);

    // The steps on their own, on a closed working connection.
    bool backup(const QString& backupFile);
    bool rebuild();

    const Failure& failure() const { return m_failure; }

    // Whether a program other than this one has the working database open (its connections here
    // are closed).
    bool inUseElsewhere();

    // The three files for the database folder (setting "DataBaseLocationPath") and the template.
    static Files FilesFor(const QString& databaseFolder, const QString& templateFile);
    // "<backup folder>/<name>" from the two screen fields.
    static QString BackupFilePath(const QString& folder, const QString& name);
    // "YYYYMMDDhhmmss_SignIoBackup.mdb" for `now`.
    static QString ProposedBackupName(const QDateTime& now);

private:
    Result runOnServer(QSqlDatabase server, const QString& backupFile, bool backupOnly);
    Result outcome(bool backedUp, bool converted, const QString& backupFile, bool backupOnly) const;
    bool openOld();
    void closeOld();
    bool TableTrans();
    bool exporting(const QString& table, const QString& keyField, bool sign = false);
    bool exportSysCode(const QString& table, const QString& keyField);
    bool exportSysHelp(const QString& table, const QString& keyField);
    bool exportingPsio(const QString& table, const QString& keyField);
    bool carrySiteTables();
    bool runChecked(sqlite3* db, const QString& table, const QString& sql, const QString& kind);
    bool checkRebuilt();
    bool putInPlace();

    // Reads every row of `oldTable`, reporting progress under `table`; rows whose `key` is blank
    // are passed over. `each` returns false (after fail()) to stop.
    bool forEachOldRow(const QString& table, const QString& oldTable, const QString& key,
                       const std::function<bool(const QSqlQuery&, qint64 row)>& each);
    // The rows of an old table whose `key` is not blank, read whole (code and help tables are small).
    QList<QSqlRecord> oldRows(const QString& table, const QString& key);
    QString oldTableFor(const QString& table) const;
    QString keyColumnOf(const QString& oldTable, const QString& keyField) const;
    QString courseStart(const QString& key15, const QString& rocDate);
    void report(ConversionProgress::Stage stage, const QString& table, qint64 value, qint64 maximum);
    bool fail(const QString& table, qint64 row, const QString& reason);

    Files m_files;
    ProgressFn m_progress;
    QString m_oldName;
    QString m_newName;
    QSqlDatabase m_old;
    QSqlDatabase m_new;
    Failure m_failure;
    QStringList m_siteTables;
    // Rows every carried table must hold after the rebuild, from the old database's counts.
    QHash<QString, qint64> m_expectedRows;
    QHash<QString, QString> m_courseStarts;
    ConversionProgress m_last; // repeated while a long statement runs
};
