/*
 * Backs up a network database (PostgreSQL, going by pg_attribute and TranslateToPostgres) and
 * upgrades it to the template. backup copies the template to a ".part" file and empties it. It
 * then fills the file with every server table inside one read snapshot, compares row counts table
 * by table, syncs the file and renames it into place. upgrade opens the template read-only and
 * holds one server transaction with the schema locked. Within it, it refuses a server newer than
 * the template, brings tables, indexes and columns up to the template, merges sys_code and
 * SYS_Help, installs RosterStamp and sets the version. Any failure rolls all of it back. fail
 * records table, row and reason in m_failure and returns false, so steps chain with && and ||.
 */
#include "admin/ServerConversion.h"

#include "Fun/Database.h"
#include "Fun/Files.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "admin/SiteRowsMerge.h"
#include "admin/VersionCompare.h"
#include "base/NetDatabase.h"
#include "base/WorkingDatabase.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Each instance takes the next number, so two conversions in one process open connections under
// different names.
QAtomicInt g_runs; // connection names must be unique

// A table as the server keeps its name, for statements on either engine (SQLite ignores the
// letter case of quoted names as well).
QString quotedName(const QString& table)
{
    // Embedded quotes are doubled: a table named a"b becomes "a""b".
    return u'"' + QString(table).replace(u'"', u"\"\""_s) + u'"';
}

QString unquoted(const QString& name)
{
    // Removes every quote, so a quoted column name can be looked up in a QSqlRecord.
    return QString(name).remove(u'"');
}

// The part file and SQLite's side files, removed together before copying and after a failed
// backup.
const QStringList BackupSuffixes{u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s};

// What a column holds, for a declared SQLite type and a server type alike; a width or a collation
// makes no other kind.
enum class ValueKind { YesNo, Whole, Fraction, Moment, Bytes, Text };

ValueKind valueKindOf(const QString& type)
{
    // Substrings of the lowercased type are tested group by group in this order, and the first
    // group that matches wins. So "boolean" is YesNo, "integer" and "bigint" are Whole,
    // "numeric(10,2)" and "double precision" are Fraction, "timestamp" is Moment, "bytea" is Bytes
    // and "varchar(20)" is Text.
    const QString t = type.toLower();
    const auto any = [&t](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&t](const char* w) { return t.contains(QLatin1StringView(w)); });
    };
    if (any({"bool", "bit", "yesno", "logical"}))
        return ValueKind::YesNo;
    if (any({"int", "serial", "counter"}))
        return ValueKind::Whole;
    if (any({"real", "floa", "doub", "num", "dec", "money"}))
        return ValueKind::Fraction;
    if (any({"date", "time"}))
        return ValueKind::Moment;
    if (any({"blob", "bytea", "binary"}))
        return ValueKind::Bytes;
    return ValueKind::Text;
}

} // namespace

ServerConversion::ServerConversion(QSqlDatabase server, QString templateFile, DatabaseConversion::ProgressFn progress)
    : m_server(std::move(server)), m_templateFile(std::move(templateFile)), m_progress(std::move(progress))
{
    // fetchAndAddRelaxed returns the value before the increment, so the first instance's names end
    // in "#0".
    const QString n = QString::number(g_runs.fetchAndAddRelaxed(1));
    m_fileName = u"ServerBackup#"_s + n;
    m_templateName = u"ServerTemplate#"_s + n;
}

ServerConversion::~ServerConversion()
{
    // Both connections are closed however the run ended.
    CloseConnection(m_fileName);
    CloseConnection(m_templateName);
}

void ServerConversion::report(ConversionProgress::Stage stage, const QString& table, qint64 value, qint64 maximum)
{
    if (m_progress)
        m_progress(ConversionProgress{stage, table, value, maximum});
}

bool ServerConversion::fail(const QString& table, qint64 row, const QString& reason)
{
    // Only the latest failure is kept. The result is always false, so "x || fail(...)" is false
    // whenever x is.
    m_failure = {table, row, reason};
    return false;
}

bool ServerConversion::run(const QString& sql, const QString& table)
{
    QString why;
    return ExecSqlQuiet(sql, m_server, {}, &why) || fail(table, 0, why);
}

bool ServerConversion::backup(const QString& backupFile)
{
    // Cleared, so a reason left by an earlier call does not survive a successful one.
    m_failure = {};
    // A blank backup folder would put the copy wherever the program happens to run.
    if (QFileInfo(backupFile).isRelative())
        return fail({}, 0, u"備份目錄未設定或不是完整路徑"_s);
    if (!QFileInfo(m_templateFile).isFile())
        return fail({}, 0, u"找不到範本資料庫 "_s + m_templateFile);
    QString why;
    if (!ForceFolder(QFileInfo(backupFile).path(), &why))
        return fail({}, 0, why);
    report(ConversionProgress::Stage::Backup, {}, 0, 0);

    // Written beside its place and renamed there only when complete.
    const QString part = backupFile + u".part"_s;
    // Leftovers of an earlier failed backup are removed before the new copy.
    for (const QString& suffix : BackupSuffixes)
        QFile::remove(part + suffix);
    // The template is copied so the backup starts with the template's tables and columns;
    // fillBackup then deletes the template's rows.
    bool ok = QFile::copy(m_templateFile, part)
              || fail({}, 0, u"無法在備份目錄建立備份檔 "_s + part + u"，請確認備份目錄可寫入且磁碟未滿"_s);
    if (ok) {
        // Owner may read and write the copy; group may only read it.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        ok = OpenSqliteConnection(m_fileName, part, &why, true) || fail({}, 0, why);
    }
    if (ok) {
        // Scratch until it is renamed: no journal and no syncing while it fills, one sync at the end.
        const QSqlDatabase file = QSqlDatabase::database(m_fileName, false);
        // A failed backup is thrown away, so no journal is kept while it fills; SyncFileToDisk
        // below makes the one sync.
        ok = (ExecSqlQuiet(u"PRAGMA journal_mode = OFF"_s, file, {}, &why)
              && ExecSqlQuiet(u"PRAGMA synchronous = OFF"_s, file, {}, &why))
             || fail({}, 0, why);
        ok = ok && fillBackup(file);
    }
    // The connection is closed before the file is synced and renamed.
    CloseConnection(m_fileName);
    ok = ok && (SyncFileToDisk(part, &why) || fail({}, 0, why));
    // The previous backup stays in place until the complete part file replaces it.
    ok = ok && (ReplaceFileAtomically(part, backupFile, &why) || fail({}, 0, u"無法寫入備份檔："_s + why));
    if (!ok)
        for (const QString& suffix : BackupSuffixes)
            QFile::remove(part + suffix);
    return ok;
}

bool ServerConversion::fillBackup(const QSqlDatabase& file)
{
    QString why;
    // The counts and the row copies below are all read inside this snapshot; the ROLLBACK at the
    // end closes it.
    if (!BeginSnapshot(m_server, &why))
        return fail({}, 0, u"無法讀取網路資料庫："_s + why);

    bool ok = true;
    QStringList tables = NetDatabaseTables(m_server);
    // The file's own triggers count roster changes in RosterStamp while Booking and PSPN fill:
    // its rows come last, as the server has them.
    std::stable_partition(tables.begin(), tables.end(),
                          [](const QString& t) { return t.compare(u"RosterStamp"_s, Qt::CaseInsensitive) != 0; });
    QHash<QString, qint64> counts;
    qint64 total = 0;
    for (const QString& table : tables) {
        // QueryScalarOn reports failure through why. The first failing count stops the loop, and
        // ok stays false for every later step.
        const qint64 n = QueryScalarOn(u"select count(*) from "_s + quotedName(table), m_server, {}, &why).toLongLong();
        if (!why.isEmpty()) {
            ok = fail(table, 0, why);
            break;
        }
        counts.insert(table, n);
        total += n;
    }

    QSqlQuery tx(file);
    // All deletes and inserts run in one transaction on the file.
    ok = ok && (tx.exec(u"BEGIN"_s) || fail({}, 0, tx.lastError().text()));
    if (ok) {
        // The template's rows go: the file holds the server's rows only.
        const QStringList fileTables = QueryColumnListOn(
            {}, u"select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"_s, file);
        for (const QString& t : fileTables)
            ok = ok && (ExecSqlQuiet(u"delete from "_s + quotedName(t), file, {}, &why) || fail(t, 0, why));
        // Clearing sqlite_sequence keeps the template's AUTOINCREMENT counters out of the backup.
        if (ok && TableExistsIn(u"sqlite_sequence"_s, file))
            ok = ExecSqlQuiet(u"delete from sqlite_sequence"_s, file, {}, &why) || fail({}, 0, why);
    }
    qint64 done = 0;
    // done adds up across tables, so progress covers all rows of the server against total.
    for (const QString& table : tables)
        ok = ok && copyServerTable(file, table, counts.value(table), total, &done);
    ok = ok && (tx.exec(u"COMMIT"_s) || fail({}, 0, tx.lastError().text()));
    if (!ok)
        (void)tx.exec(u"ROLLBACK"_s); // the file is thrown away anyway
    // Nothing was written on the server: the snapshot just ends.
    (void)ExecSqlQuiet(u"ROLLBACK"_s, m_server);
    return ok;
}

bool ServerConversion::copyServerTable(const QSqlDatabase& file, const QString& table, qint64 expected, qint64 total,
                                       qint64* done)
{
    // The server table's columns, as name and SQLite type pairs.
    const QList<QPair<QString, QString>> columns = SqliteColumnsOfServerTable(table, m_server);
    if (columns.isEmpty())
        return fail(table, 0, u"無法讀取網路資料庫的資料表欄位"_s);
    // The template's spelling of the table when it has one.
    QString shown = QueryScalarOn(u"select name from sqlite_master where type = 'table' and lower(name) = lower(?)"_s,
                                  file, {table})
                        .toString();
    QString why;
    if (shown.isEmpty()) {
        // A table the server has beyond the template (a report's work table) comes along too.
        shown = table;
        QStringList defs;
        for (const auto& [name, type] : columns)
            defs.append(name + u' ' + type);
        if (!ExecSqlQuiet(u"create table "_s + quotedName(table) + u" ("_s + defs.join(u", "_s) + u')', file, {}, &why))
            return fail(table, 0, why);
    } else {
        const QSqlRecord have = file.record(shown);
        // Server columns the template's table lacks are added before the insert.
        for (const auto& [name, type] : columns)
            if (have.indexOf(unquoted(name)) < 0)
                for (const QString& s : AddColumnStatements(file, quotedName(shown), name, type))
                    if (!ExecSqlQuiet(s, file, {}, &why))
                        return fail(shown, 0, why);
    }
    QStringList names;
    for (const auto& column : columns)
        names.append(column.first);
    QSqlQuery insert(file);
    // Values are bound by position, so names must follow the order in which "select *" returns the
    // columns.
    if (!insert.prepare(u"insert into "_s + quotedName(shown) + u" ("_s + names.join(u", "_s) + u") values ("_s
                        + QStringList(names.size(), u"?"_s).join(u", "_s) + u')'))
        return fail(shown, 0, insert.lastError().text());

    report(ConversionProgress::Stage::Backup, shown, *done, total);
    qint64 row = 0;
    // Each row's callback returns false after recording its failure, which stops the read.
    const bool read = ForEachNetRow(
        m_server, u"select * from "_s + quotedName(table), 2000,
        [&](const QSqlQuery& q) {
            ++row;
            for (int i = 0; i < names.size(); ++i)
                insert.bindValue(i, q.value(i));
            if (!insert.exec())
                return fail(shown, row, insert.lastError().text());
            // Progress is reported every 2000 rows, counted across all tables.
            if (++*done % 2000 == 0)
                report(ConversionProgress::Stage::Backup, shown, *done, total);
            return true;
        },
        &why);
    if (!read)
        return m_failure.reason.isEmpty() ? fail(shown, row, why) : false;
    const qint64 written = QueryScalarOn(u"select count(*) from "_s + quotedName(shown), file, {}, &why).toLongLong();
    // Every server row must have arrived: a server count of 10 against 9 in the file fails the
    // backup.
    if (written != expected)
        return fail(shown, 0, u"備份筆數 "_s + QString::number(written) + u" 與網路資料庫筆數 "_s
                                  + QString::number(expected) + u" 不符"_s);
    report(ConversionProgress::Stage::Backup, shown, *done, total);
    return true;
}

bool ServerConversion::upgrade()
{
    // Cleared, so a reason left by an earlier call does not survive a successful run.
    m_failure = {};
    if (!QFileInfo(m_templateFile).isFile())
        return fail({}, 0, u"找不到範本資料庫 "_s + m_templateFile);
    bool ok = false;
    {
        // The template is only read: opened as it is, no journal mode changed.
        QSqlDatabase tmpl = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_templateName);
        tmpl.setDatabaseName(m_templateFile);
        // Opened read-only, so the upgrade cannot change the template.
        tmpl.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!tmpl.open())
            return fail({}, 0, u"範本資料庫無法開啟："_s + tmpl.lastError().text());
        if (!m_server.transaction())
            return fail({}, 0, u"無法連線網路資料庫："_s + m_server.lastError().text());
        QString why;
        // Kiosks hold their locks for milliseconds; a wait beyond this is someone else's long work.
        const TransactionLockWait wait(m_server, 30000);
        ok = (wait.begun(&why) && LockNetSchema(m_server, &why)) || fail({}, 0, why);
        // The version check comes before any change. The schema is brought up first so the tables
        // the row merge fills have the template's columns. setVersion comes last, once everything
        // else has succeeded.
        ok = ok && notNewer(tmpl) && upgradeSchema(tmpl) && upgradeRows(tmpl)
             && (InstallRosterStamp(m_server, &why) || fail({}, 0, why)) && setVersion(tmpl);
        if (ok && !m_server.commit())
            ok = fail({}, 0, m_server.lastError().text());
        // PostgreSQL rolls back table changes with the rows, so the schema steps are undone as
        // well.
        if (!ok)
            m_server.rollback();
        tmpl.close();
    }
    // Called after the block, once the tmpl handle no longer exists, so the connection is not in
    // use when it is removed.
    CloseConnection(m_templateName);
    // A lock or busy failure gets a hint to retry ahead of the server's text.
    if (!ok && IsBusyError(m_failure.reason))
        m_failure.reason = u"網路資料庫正由其他程式使用中，請稍後再試。"_s + m_failure.reason;
    return ok;
}

bool ServerConversion::notNewer(const QSqlDatabase& tmpl)
{
    // Every PC converts the one server: a PC whose program is older than the one that converted
    // it last would take the server back to its own version and codes.
    const QString server = QueryScalarOn(DatabaseVersionQuery(), m_server).toString();
    const QString own = QueryScalarOn(DatabaseVersionQuery(), tmpl).toString();
    // Refused only when both are version texts and the server's is higher; equal versions pass,
    // and a missing version on either side is not checked.
    if (IsVersionText(server) && IsVersionText(own) && CompareVersions(server, own) > 0)
        return fail({}, 0, u"網路資料庫的版本 "_s + server + u" 比本程式的 "_s + own
                               + u" 新，請先更新本程式（系統管理 → 版本更新偵測）"_s);
    return true;
}

bool ServerConversion::upgradeSchema(const QSqlDatabase& tmpl)
{
    QSqlQuery schema(tmpl);
    // Each schema row gives a name, whether it is a table or an index, and its SQL.
    if (!schema.exec(SqliteSchemaQuery()))
        return fail({}, 0, schema.lastError().text());
    QString why;
    const QStringList tables = NetDatabaseTables(m_server);
    while (schema.next()) {
        const QString name = schema.value(0).toString();
        const QString sql = schema.value(2).toString();
        if (schema.value(1).toString() == u"index"_s) {
            // Indexes the server already has are left as they are; new ones are translated from
            // the template's SQL.
            if (IndexExistsIn(name, m_server))
                continue;
            // Seconds on a table of millions of signs, with no report in between.
            report(ConversionProgress::Stage::Index, name, 0, 0);
            for (const QString& s : CreateTableStatements(m_server, sql))
                if (!run(s, name))
                    return false;
            continue;
        }
        report(ConversionProgress::Stage::Rows, name, 0, 0);
        // The server's own spelling: "Grouping" was quoted when it was made, and is a keyword.
        QString onServer;
        // If several server tables match apart from letter case, the last match is used.
        for (const QString& t : tables)
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                onServer = quotedName(t);
        if (onServer.isEmpty()) {
            // A table of the new version starts as the template has it.
            const QStringList create = CreateTableStatements(m_server, sql);
            if (create.isEmpty())
                return fail(name, 0, u"無法轉換資料表 "_s + name);
            for (const QString& s : create)
                if (!run(s, name))
                    return false;
            // A new table also receives the template's rows.
            if (!CopyTableToNet(TranslateToPostgres(sql).name, tmpl, m_server, &why))
                return fail(name, 0, why);
        } else {
            const QSqlRecord have = TableColumns(onServer, m_server);
            // Template columns the server has are retyped if needed; missing ones are added.
            // Server columns the template lacks are kept.
            for (const auto& [column, declared] : SqliteColumnDefinitions(sql)) {
                if (have.indexOf(unquoted(column)) >= 0) {
                    if (!retype(onServer, column, declared, name))
                        return false;
                    continue;
                }
                for (const QString& s : AddColumnStatements(m_server, onServer, column, declared))
                    if (!run(s, name))
                        return false;
            }
        }
        report(ConversionProgress::Stage::Finished, name, 0, 0);
    }
    return true;
}

bool ServerConversion::retype(const QString& table, const QString& column, const QString& declared,
                              const QString& shown)
{
    QString why;
    // format_type gives names such as "integer" or "character varying(50)". A table that
    // to_regclass cannot resolve gives no row and an empty type.
    const QString now = QueryScalarOn(u"select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                      "to_regclass(?) and attname = ? and attnum > 0 and not attisdropped"_s,
                                      m_server, {table, ServerIdentifier(column).remove(u'"')}, &why)
                            .toString();
    if (!why.isEmpty())
        return fail(shown, 0, why);
    const ValueKind from = valueKindOf(now);
    const ValueKind to = valueKindOf(declared);
    // An empty type or an unchanged kind leaves the column alone: varchar(20) declared as
    // varchar(50) is Text to Text, so nothing happens.
    if (now.isEmpty() || from == to)
        return true;
    // The new column takes the old one's place; yes/no becomes "Y"/"N" in text, any other change
    // starts at the column's default.
    const QString target = ServerIdentifier(column);
    // The old column is renamed to its name plus "_before_conversion", then dropped once the new
    // column is in place.
    const QString old = ServerIdentifier(u'"' + ServerIdentifier(column).remove(u'"') + u"_before_conversion\""_s);
    if (!run(u"alter table "_s + table + u" rename column "_s + target + u" to "_s + old, shown))
        return false;
    for (const QString& s : AddColumnStatements(m_server, table, column, declared))
        if (!run(s, shown))
            return false;
    // Only yes/no to text keeps its values; any other change of kind loses the old values, and the
    // new column keeps its default.
    if (from == ValueKind::YesNo && to == ValueKind::Text
        && !run(u"update "_s + table + u" set "_s + target + u" = case when "_s + old + u" then 'Y' else 'N' end"_s,
                shown))
        return false;
    return run(u"alter table "_s + table + u" drop column "_s + old, shown);
}

bool ServerConversion::upgradeRows(const QSqlDatabase& tmpl)
{
    // The same merge as the file conversion: the template's rows first, then the site's.
    for (const QString& table : {u"sys_code"_s, u"SYS_Help"_s}) {
        if (!TableExistsIn(table, tmpl))
            continue;
        report(ConversionProgress::Stage::Rows, table, 0, 0);
        QList<QSqlRecord> old;
        QSqlQuery read(m_server);
        // The site's rows are kept in RID order for the merge.
        if (!read.exec(u"select * from "_s + table + u" order by RID"_s))
            return fail(table, 0, read.lastError().text());
        while (read.next())
            old.append(read.record());
        // Ends the read before the table is emptied.
        read.finish();
        QString why;
        // The template's rows replace the server's; the merge then applies the site's old rows
        // over them.
        if (!run(u"delete from "_s + table, table) || !CopyTableToNet(table, tmpl, m_server, &why))
            return m_failure.reason.isEmpty() ? fail(table, 0, why) : false;
        SiteRowsMerge merge(m_server, [&](qint64 row, qint64 total) {
            report(ConversionProgress::Stage::Rows, table, row, total);
        });
        if (!(table == u"sys_code"_s ? merge.codes(old) : merge.help(old)))
            return fail(table, merge.failedRow(), merge.error());
        report(ConversionProgress::Stage::Finished, table, old.size(), old.size());
    }
    return true;
}

bool ServerConversion::setVersion(const QSqlDatabase& tmpl)
{
    const QString version = QueryScalarOn(DatabaseVersionQuery(), tmpl).toString();
    QString why;
    // The template's version goes into the server's DBVersion row.
    if (!ExecSqlQuiet(u"update sys_code set CODE_SEQ = ? where CODE_TYPE = 'DBVersion'"_s, m_server, {version}, &why))
        return fail(u"sys_code"_s, 0, why);
    // Read back. If the server has no DBVersion row, the update changes nothing and this check
    // fails.
    const QString now = QueryScalarOn(DatabaseVersionQuery(), m_server, {}, &why).toString();
    if (now != version)
        return fail(u"sys_code"_s, 0, u"資料庫版本無法更新為 "_s + version + u" "_s + why);
    return true;
}
