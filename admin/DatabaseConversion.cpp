#include "admin/DatabaseConversion.h"

#include "Fun/Files.h"
#include "Fun/LikePrefix.h"
#include "Fun/Statements.h"
#include "admin/SqliteBackup.h"
#include "admin/SqliteHeartbeat.h"
#include "admin/ServerConversion.h"
#include "admin/SiteRowsMerge.h"
#include "Fun/SqlDialect.h"
#include "base/Constants.h"
#include "base/TDM.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

QAtomicInt g_runs; // connection names must be unique

const QString kRid = u"RID"_s;
const QString kOldKey = u"識別碼"_s;

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

struct Column {
    QString name;
    QString type;
};

QList<Column> columnsOf(const QSqlDatabase& db, const QString& table)
{
    QList<Column> out;
    QSqlQuery q(db);
    if (q.exec(u"PRAGMA table_info("_s + quoted(table) + u')'))
        while (q.next())
            out.append({q.value(1).toString(), q.value(2).toString()});
    return out;
}

// Jet types as SQLite keeps them declared; widths do not make a different type.
enum class Family { Text, Integer, Real, YesNo, Date, Blob };

Family familyOf(const QString& declared)
{
    const QString t = declared.toLower();
    if (t.contains(u"bool"_s) || t.contains(u"bit"_s) || t.contains(u"yesno"_s) || t.contains(u"logical"_s))
        return Family::YesNo;
    if (t.contains(u"int"_s) || t.contains(u"counter"_s) || t == u"long"_s)
        return Family::Integer;
    if (t.contains(u"real"_s) || t.contains(u"floa"_s) || t.contains(u"doub"_s) || t.contains(u"num"_s) ||
        t.contains(u"dec"_s) || t.contains(u"currency"_s) || t.contains(u"money"_s) || t.contains(u"single"_s))
        return Family::Real;
    if (t.contains(u"date"_s) || t.contains(u"time"_s))
        return Family::Date;
    if (t.contains(u"blob"_s) || t.contains(u"binary"_s) || t.contains(u"image"_s) || t.contains(u"ole"_s))
        return Family::Blob;
    return Family::Text;
}

bool isYes(const QVariant& v)
{
    if (v.isNull())
        return false;
    const QString t = v.toString().trimmed().toLower();
    return !(t.isEmpty() || t == u"0"_s || t == u"false"_s || t == u"no"_s || t == u"n"_s || t == u"f"_s);
}

QString textOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// isYes and isBlankKey for a value as the engine holds it.
bool isYesValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0;
    default:
        return isYes(textOf(v));
    }
}

bool isBlankValue(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || ((type == SQLITE_TEXT || type == SQLITE_BLOB) && textOf(v).trimmed().isEmpty());
}

// A prepared statement of the engine itself, finalized with its scope.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (db)
            sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr);
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return s != nullptr; }
};

// Runs a bound insert and readies it for the next row; false when the row was refused.
bool stepInsert(sqlite3_stmt* write)
{
    const bool written = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    return written;
}

bool isBlankKey(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// SQL meaning of isBlankKey, for counting what a table must carry.
QString keyedCondition(const QString& key)
{
    return quoted(key) + u" IS NOT NULL AND trim(CAST("_s + quoted(key) + u" AS TEXT), ' ' || char(9, 10, 13)) <> ''"_s;
}

// "1130501" (ROC year) as "2024/05/01"; "" when it is not such a date.
QString rocToWestern(const QString& roc)
{
    const QString t = roc.trimmed();
    bool ok = false;
    const int year = t.left(3).toInt(&ok);
    if (t.size() != 7 || !ok)
        return {};
    return QString::number(year + 1911) + u'/' + t.mid(3, 2) + u'/' + t.mid(5, 2);
}

qint64 countRows(const QSqlDatabase& db, const QString& table, const QString& where = {})
{
    QSqlQuery q(db);
    if (!q.exec(u"select count(*) from "_s + quoted(table) + (where.isEmpty() ? QString() : u" where "_s + where)) ||
        !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

DatabaseConversion::DatabaseConversion(Files files, ProgressFn progress)
    : m_files(std::move(files)), m_progress(std::move(progress))
{
    const int n = g_runs.fetchAndAddRelaxed(1);
    m_oldName = u"CopyTableOld#"_s + QString::number(n);
    m_newName = u"CopyTableNew#"_s + QString::number(n);
}

DatabaseConversion::~DatabaseConversion()
{
    closeOld();
    if (QSqlDatabase::contains(m_newName)) {
        m_new.close();
        m_new = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_newName);
    }
}

DatabaseConversion::Files DatabaseConversion::FilesFor(const QString& databaseFolder, const QString& templateFile)
{
    const QDir folder(QDir::fromNativeSeparators(databaseFolder));
    return {folder.filePath(Tolvin::WorkingDbFileName), templateFile, folder.filePath(u"SignIOTemp.mdb"_s)};
}

QString DatabaseConversion::BackupFilePath(const QString& folder, const QString& name)
{
    return QDir(QDir::fromNativeSeparators(folder.trimmed())).filePath(name);
}

QString DatabaseConversion::ProposedBackupName(const QDateTime& now)
{
    return now.toString(u"yyyyMMddHHmmss"_s) + u"_SignIoBackup.mdb"_s;
}

void DatabaseConversion::report(ConversionProgress::Stage stage, const QString& table, qint64 value, qint64 maximum)
{
    m_last = ConversionProgress{stage, table, value, maximum};
    if (m_progress)
        m_progress(m_last);
}

bool DatabaseConversion::fail(const QString& table, qint64 row, const QString& reason)
{
    m_failure = {table, row, reason};
    return false;
}

DatabaseConversion::Result DatabaseConversion::outcome(bool backedUp, bool converted, const QString& backupFile,
                                                       bool backupOnly) const
{
    Result result;
    if (!backedUp) {
        result.message = u"資料庫備份失敗，未進行轉換，資料庫維持原狀。\n"_s + backupFile + u'\n' + m_failure.reason;
    } else if (!converted) {
        QString where;
        if (!m_failure.table.isEmpty())
            where = u"資料表："_s + m_failure.table +
                    (m_failure.row > 0 ? u" 第 "_s + QString::number(m_failure.row) + u" 筆"_s : QString()) + u'\n';
        result.message = u"資料庫轉換失敗，資料庫維持原狀。\n"_s + where + m_failure.reason;
    } else {
        result.ok = true;
        if (backupOnly) {
            result.message = u"備份完成"_s;
        } else if (!m_siteTables.isEmpty()) {
            result.siteTables = m_siteTables;
            result.message = u"資料庫轉換完成。範本中沒有的本站資料表已原樣保留："_s + m_siteTables.join(u"、"_s);
        }
    }
    return result;
}

DatabaseConversion::Result DatabaseConversion::run(TDM& dm, const QString& backupFile, bool backupOnly)
{
    if (EngineOf(dm.Con1()) == SqlEngine::Postgres)
        return runOnServer(dm.Con1(), backupFile, backupOnly);
    dm.closeWorking();
    // Checked before any work: the rebuild holds the database for its whole length, and another
    // program's signs would fail all that time only for the rebuild to be refused at its end.
    if (!backupOnly && inUseElsewhere()) {
        Result result;
        result.message = u"資料庫正由其他程式使用中（例如另一個報到程式），請先關閉該程式再執行轉換。"
                         "未備份也未轉換，資料庫維持原狀。"_s;
        QString error;
        if (!dm.openWorking(m_files.working, &error))
            result.message += u"\n資料庫無法開啟："_s + error;
        return result;
    }
    const bool backedUp = backup(backupFile);
    const bool converted = backedUp && (backupOnly || rebuild());
    Result result = outcome(backedUp, converted, backupFile, backupOnly);
    closeOld();
    QString error;
    if (!dm.openWorking(m_files.working, &error)) {
        result.ok = false;
        result.message += (result.message.isEmpty() ? QString() : u"\n"_s) + u"資料庫無法開啟："_s + error;
    }
    return result;
}

DatabaseConversion::Result DatabaseConversion::runOnServer(QSqlDatabase server, const QString& backupFile,
                                                           bool backupOnly)
{
    // The kiosks keep working on the server meanwhile; its connection stays open.
    if (!server.isOpen() && !server.open()) {
        Result result;
        result.message = u"無法連線網路資料庫，請檢查伺服器與網路後再試："_s + server.lastError().text();
        return result;
    }
    ServerConversion conversion(server, m_files.templateFile, m_progress);
    const bool backedUp = conversion.backup(backupFile);
    const bool converted = backedUp && (backupOnly || conversion.upgrade());
    m_failure = conversion.failure();
    return outcome(backedUp, converted, backupFile, backupOnly);
}

bool DatabaseConversion::inUseElsewhere()
{
    if (m_old.isOpen() || !QFileInfo(m_files.working).isFile())
        return false;
    // The last connection to close folds the WAL file into the database and removes it; when a
    // connection of ours that read the database closes and the WAL file stays, another program
    // has the database open.
    const QString probeName = m_oldName + u"-probe"_s;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(u"QSQLITE"_s, probeName);
        probe.setDatabaseName(m_files.working);
        probe.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (probe.open()) {
            QSqlQuery q(probe);
            q.exec(u"select count(*) from sqlite_master"_s); // opens the WAL file when there is one
            q.finish();
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(probeName);
    return QFileInfo::exists(m_files.working + u"-wal"_s);
}

bool DatabaseConversion::openOld()
{
    if (m_old.isOpen())
        return true;
    // Opened as it is: no journal mode or other setting is changed on the working database.
    if (!QFileInfo(m_files.working).isFile())
        return fail({}, 0, u"找不到資料庫檔案 "_s + m_files.working);
    m_old = QSqlDatabase::contains(m_oldName) ? QSqlDatabase::database(m_oldName, false)
                                              : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_oldName);
    m_old.setDatabaseName(m_files.working);
    m_old.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!m_old.open())
        return fail({}, 0, m_old.lastError().text());
    // Other kiosks on the same file wait (and report) instead of writing signs the rebuild
    // would not carry. Nothing is written under this lock; it is rolled back at the end.
    QSqlQuery q(m_old);
    if (!q.exec(u"BEGIN IMMEDIATE"_s)) {
        const QString why = u"資料庫正由其他程式使用中，請稍後再試。"_s + q.lastError().text();
        q.finish();
        m_old.close();
        return fail({}, 0, why);
    }
    return true;
}

void DatabaseConversion::closeOld()
{
    if (!QSqlDatabase::contains(m_oldName))
        return;
    if (m_old.isOpen()) {
        QSqlQuery q(m_old);
        q.exec(u"ROLLBACK"_s); // only the lock; nothing was written
    }
    m_old.close();
    m_old = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_oldName);
}

bool DatabaseConversion::backup(const QString& backupFile)
{
    m_failure = {};
    // A blank backup folder would put the copy wherever the program happens to run.
    if (QFileInfo(backupFile).isRelative())
        return fail({}, 0, u"備份目錄未設定或不是完整路徑"_s);
    if (!openOld())
        return false;
    QString error;
    if (!ForceFolder(QFileInfo(backupFile).path(), &error))
        return fail({}, 0, error);
    report(ConversionProgress::Stage::Backup, {}, 0, 1);
    // The connection holding the write lock cannot be the backup's source; a second one reads
    // the same data, as nobody else can write meanwhile.
    const QString readerName = m_oldName + u"-backup"_s;
    bool ok = false;
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(u"QSQLITE"_s, readerName);
        reader.setDatabaseName(m_files.working);
        reader.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!reader.open())
            error = reader.lastError().text();
        else
            ok = BackupSqliteDatabase(
                reader, backupFile,
                [this](qint64 done, qint64 total) { report(ConversionProgress::Stage::Backup, {}, done, total); }, &error);
        reader.close();
    }
    QSqlDatabase::removeDatabase(readerName);
    return ok || fail({}, 0, error);
}

bool DatabaseConversion::rebuild()
{
    m_failure = {};
    m_siteTables.clear();
    m_expectedRows.clear();
    m_courseStarts.clear();
    if (!openOld())
        return false;
    if (!QFileInfo(m_files.templateFile).isFile())
        return fail({}, 0, u"找不到範本資料庫 "_s + m_files.templateFile);

    // A fresh copy of the template; leftovers of an earlier run (a journal would be replayed
    // into the copy) go first.
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(m_files.rebuild + suffix);
    if (!QFile::copy(m_files.templateFile, m_files.rebuild))
        return fail({}, 0, u"無法複製範本資料庫到 "_s + m_files.rebuild);
    // The rebuilt file takes the working database's place: it keeps that file's permissions.
    QFile::setPermissions(m_files.rebuild, QFileInfo(m_files.working).permissions());

    m_new = QSqlDatabase::contains(m_newName) ? QSqlDatabase::database(m_newName, false)
                                              : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_newName);
    m_new.setDatabaseName(m_files.rebuild);
    if (!m_new.open())
        return fail({}, 0, m_new.lastError().text());
    // The file is scratch until it is checked and renamed, and is thrown away on any failure:
    // no journal and no syncing while it fills; one sync to disk before it takes the place of
    // the working database.
    QString why;
    bool ok = ExecSqlQuiet(u"PRAGMA journal_mode = OFF"_s, m_new, {}, &why) &&
              ExecSqlQuiet(u"PRAGMA synchronous = OFF"_s, m_new, {}, &why) &&
              ExecSqlQuiet(u"PRAGMA cache_size = -131072"_s, m_new, {}, &why);
    if (!ok)
        return fail({}, 0, why);
    {
        // Long counts, the commit and the check keep the screen alive too.
        SqliteHeartbeat oldBeat(m_old, [this] { report(m_last.stage, m_last.table, m_last.value, m_last.maximum); });
        SqliteHeartbeat newBeat(m_new, [this] { report(m_last.stage, m_last.table, m_last.value, m_last.maximum); });
        ok = m_new.transaction() || fail({}, 0, m_new.lastError().text());
        ok = ok && TableTrans();
        if (ok && !m_new.commit())
            ok = fail({}, 0, m_new.lastError().text());
        if (!ok)
            m_new.rollback();
        ok = ok && checkRebuilt();
    }
    m_new.close();
    ok = ok && (SyncFileToDisk(m_files.rebuild, &why) || fail({}, 0, why));
    ok = ok && putInPlace();
    return ok;
}

bool DatabaseConversion::TableTrans()
{
    for (const QString& table : {u"LOG"_s, u"Courses"_s, u"Course"_s, u"Booking"_s, u"TimeLog"_s})
        if (!exporting(table, kRid))
            return false;
    if (!exportSysCode(u"SYS_CODE"_s, kRid) || !exportSysHelp(u"SYS_Help"_s, kRid) || !exportingPsio(u"PSIO"_s, kRid))
        return false;
    // The site's other tables: the person master, hours, seats, cards, users and the rest would
    // otherwise be left behind in the old file.
    for (const QString& table : {u"PSPN"_s, u"SCORES"_s, u"Seats"_s, u"TempCard"_s, u"Users"_s, u"DBsConStr"_s,
                                 u"SMSLog"_s, u"Grouping"_s})
        if (!exporting(table, kRid))
            return false;
    return carrySiteTables();
}

bool DatabaseConversion::runChecked(sqlite3* db, const QString& table, const QString& sql, const QString& kind)
{
    // The statement comes from the old file's own schema: one CREATE statement of the kind
    // expected, nothing after it.
    const QString text = sql.simplified();
    if (!text.startsWith(kind, Qt::CaseInsensitive))
        return fail(table, 0, u"資料表定義無法辨識："_s + text.left(80));
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, bytes.constData(), int(bytes.size()), &s, &tail) != SQLITE_OK || !s) {
        sqlite3_finalize(s);
        return fail(table, 0, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    const bool single = !tail || QByteArray(tail).trimmed().isEmpty() || QByteArray(tail).trimmed() == ";";
    const bool done = single && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!single)
        return fail(table, 0, u"資料表定義含有多個敘述"_s);
    return done || fail(table, 0, QString::fromUtf8(sqlite3_errmsg(db)));
}

bool DatabaseConversion::carrySiteTables()
{
    // Tables a site added itself (notes, lists of its own) are not in the template; they are
    // carried over as they are, with their indexes, rather than left behind in the backup. The
    // report's scratch tables are made anew by every report and the older names of workshops
    // and roster were carried above.
    QList<std::pair<QString, QString>> tables;
    {
        QSqlQuery q(m_old);
        q.setForwardOnly(true);
        if (!q.exec(u"select name, sql from sqlite_master where type = 'table' and substr(name, 1, 7) <> 'sqlite_' "
                    "order by name"_s))
            return fail({}, 0, q.lastError().text());
        while (q.next())
            tables.append({q.value(0).toString(), q.value(1).toString()});
    }
    sqlite3* from = SqliteHandle(m_old);
    sqlite3* to = SqliteHandle(m_new);
    for (const auto& [table, sql] : tables) {
        const QString upper = table.toUpper();
        if (TableExistsOn(table, m_new) || upper.startsWith(u"IO_RPT"_s) || upper.startsWith(u"IO_SCORE"_s)
            || table == u"課程基本資料"_s || table == u"報名資料"_s)
            continue;
        // A name from the file: printable, of a sane length, and always quoted below.
        const bool sane = !table.trimmed().isEmpty() && table.size() <= 128
                          && std::none_of(table.cbegin(), table.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (!sane)
            return fail(table, 0, u"資料表名稱不合規則，無法轉換"_s);
        report(ConversionProgress::Stage::Rows, table, 0, 0);
        if (!runChecked(to, table, sql, u"CREATE TABLE"_s))
            return false;
        {
            QSqlQuery idx(m_old);
            idx.setForwardOnly(true);
            if (!idx.prepare(u"select sql from sqlite_master where type = 'index' and tbl_name = ? and sql is not null"_s))
                return fail(table, 0, idx.lastError().text());
            idx.addBindValue(table);
            if (!idx.exec())
                return fail(table, 0, idx.lastError().text());
            while (idx.next()) {
                const QString create = idx.value(0).toString();
                const QString kind = create.simplified().startsWith(u"CREATE UNIQUE"_s, Qt::CaseInsensitive)
                                         ? u"CREATE UNIQUE INDEX"_s
                                         : u"CREATE INDEX"_s;
                if (!runChecked(to, table, create, kind))
                    return false;
            }
        }
        QStringList names;
        for (const Column& c : columnsOf(m_old, table))
            names.append(quoted(c.name));
        if (names.isEmpty())
            return fail(table, 0, u"資料表沒有欄位"_s);
        const qint64 total = countRows(m_old, table);
        m_expectedRows.insert(table, total);
        Statement read(from, u"select "_s + names.join(u", "_s) + u" from "_s + quoted(table));
        Statement write(to, u"insert into "_s + quoted(table) + u" ("_s + names.join(u", "_s) + u") values ("_s
                                + QStringList(names.size(), u"?"_s).join(u", "_s) + u')');
        if (!read.ok() || !write.ok())
            return fail(table, 0, QString::fromUtf8(sqlite3_errmsg(read.ok() ? to : from)));
        qint64 row = 0;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
            ++row;
            report(ConversionProgress::Stage::Rows, table, row, total);
            for (int i = 0; i < names.size(); ++i)
                sqlite3_bind_value(write.s, i + 1, sqlite3_column_value(read.s, i));
            if (!stepInsert(write.s))
                return fail(table, row, QString::fromUtf8(sqlite3_errmsg(to)));
        }
        if (rc != SQLITE_DONE)
            return fail(table, row, QString::fromUtf8(sqlite3_errmsg(from)));
        m_siteTables.append(table);
        report(ConversionProgress::Stage::Finished, table, total, total);
    }
    return true;
}

QString DatabaseConversion::oldTableFor(const QString& table) const
{
    // Older versions kept workshops and the roster under Chinese names. A database that has
    // both keeps its rows under the current name (the template carries an empty "報名資料").
    QString older;
    if (table == u"Courses"_s)
        older = u"課程基本資料"_s;
    else if (table == u"Booking"_s)
        older = u"報名資料"_s;
    if (older.isEmpty() || !TableExistsOn(older, m_old))
        return table;
    if (!TableExistsOn(table, m_old))
        return older;
    return countRows(m_old, table) == 0 && countRows(m_old, older) > 0 ? older : table;
}

QString DatabaseConversion::keyColumnOf(const QString& oldTable, const QString& keyField) const
{
    const QList<Column> cols = columnsOf(m_old, oldTable);
    for (const Column& c : cols)
        if (c.name == kOldKey)
            return kOldKey;
    for (const Column& c : cols)
        if (c.name.compare(keyField, Qt::CaseInsensitive) == 0)
            return c.name;
    return {}; // no key column: every row counts as keyed
}

bool DatabaseConversion::exporting(const QString& table, const QString& keyField, bool sign)
{
    report(ConversionProgress::Stage::Rows, table, 0, 0);
    const QString oldTable = sign ? table : oldTableFor(table);
    if (!TableExistsOn(oldTable, m_old) || !TableExistsOn(table, m_new))
        return true;
    const QString key = keyColumnOf(oldTable, keyField);

    // The plan, decided once per table: which old column goes where, copied or as "Y"/"N".
    const QList<Column> oldCols = columnsOf(m_old, oldTable);
    const QList<Column> newCols = columnsOf(m_new, table);
    struct Carry {
        QString oldName;
        bool yesNo;
    };
    QList<Carry> plan;
    QStringList names;
    for (const Column& oc : oldCols) {
        if (oc.name == key || oc.name.compare(kRid, Qt::CaseInsensitive) == 0 || oc.name == kOldKey)
            continue;
        for (const Column& nc : newCols) {
            if (nc.name != oc.name)
                continue;
            const Family from = familyOf(oc.type);
            const Family to = familyOf(nc.type);
            if (from == to)
                plan.append({oc.name, false});
            else if (from == Family::YesNo)
                plan.append({oc.name, true});
            if (from == to || from == Family::YesNo)
                names.append(quoted(nc.name));
            break;
        }
    }
    int keyAt = -1; // where INDEX_KEY of a sign is bound
    for (int i = 0; sign && i < plan.size(); ++i)
        if (plan.at(i).oldName == u"INDEX_KEY"_s && !plan.at(i).yesNo)
            keyAt = i;

    const qint64 before = countRows(m_new, table);
    const qint64 keyed = key.isEmpty() ? countRows(m_old, oldTable) : countRows(m_old, oldTable, keyedCondition(key));
    m_expectedRows.insert(table, before + keyed);

    // The rows go straight from engine to engine: a value is bound as it is stored, with no
    // conversion on the way, which a million signs notice. The statements carry only names
    // from the two schemas; every value is bound.
    const bool carriesDate = keyAt >= 0 && std::any_of(oldCols.cbegin(), oldCols.cend(), [](const Column& c) {
        return c.name.compare(u"IODATE"_s, Qt::CaseInsensitive) == 0;
    });
    QStringList selected;
    for (const Carry& c : plan)
        selected.append(quoted(c.oldName));
    const int keyIndex = key.isEmpty() ? -1 : int(selected.size());
    if (!key.isEmpty())
        selected.append(quoted(key));
    const int dateIndex = carriesDate ? int(selected.size()) : -1;
    if (carriesDate)
        selected.append(u"IODATE"_s);
    if (selected.isEmpty())
        selected.append(u"1"_s);
    const QString insert = names.isEmpty() ? QString(u"insert into "_s + quoted(table) + u" default values"_s)
                                           : QString(u"insert into "_s + quoted(table) + u" ("_s + names.join(u", "_s) +
                                                     u") values ("_s + QStringList(names.size(), u"?"_s).join(u", "_s) + u')');
    sqlite3* from = SqliteHandle(m_old);
    sqlite3* to = SqliteHandle(m_new);
    Statement read(from, u"select "_s + selected.join(u", "_s) + u" from "_s + quoted(oldTable));
    Statement write(to, insert);
    if (!read.ok() || !write.ok())
        return fail(table, 0, QString::fromUtf8(sqlite3_errmsg(read.ok() ? to : from)));

    // Indexes are kept up to date row by row: building them afterwards would be quicker but
    // sorts for seconds without a chance to report progress.
    const qint64 total = countRows(m_old, oldTable);
    qint64 row = 0;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
        ++row;
        report(ConversionProgress::Stage::Rows, table, row, total);
        if (keyIndex >= 0 && isBlankValue(sqlite3_column_value(read.s, keyIndex)))
            continue;
        for (int i = 0; i < plan.size(); ++i) {
            sqlite3_value* v = sqlite3_column_value(read.s, i);
            if (plan.at(i).yesNo) {
                sqlite3_bind_text(write.s, i + 1, isYesValue(v) ? "Y" : "N", 1, SQLITE_STATIC);
                continue;
            }
            // A sign stored under the course number and subject only gets its course's start.
            const int bytes = sqlite3_value_type(v) == SQLITE_TEXT ? sqlite3_value_bytes(v) : 0;
            if (i == keyAt && bytes >= 15 && bytes <= 60) {
                const QString k = textOf(v);
                if (k.size() == 15) {
                    const QString date = dateIndex >= 0 ? textOf(sqlite3_column_value(read.s, dateIndex)) : QString();
                    const QByteArray full = QString(k + courseStart(k, date)).toUtf8();
                    sqlite3_bind_text(write.s, i + 1, full.constData(), int(full.size()), SQLITE_TRANSIENT);
                    continue;
                }
            }
            sqlite3_bind_value(write.s, i + 1, v);
        }
        if (!stepInsert(write.s))
            return fail(table, row, QString::fromUtf8(sqlite3_errmsg(to)));
    }
    if (rc != SQLITE_DONE)
        return fail(table, row, QString::fromUtf8(sqlite3_errmsg(from)));
    report(ConversionProgress::Stage::Finished, table, total, total);
    return true;
}

bool DatabaseConversion::forEachOldRow(const QString& table, const QString& oldTable, const QString& key,
                                       const std::function<bool(const QSqlQuery&, qint64)>& each)
{
    const qint64 total = countRows(m_old, oldTable);
    QSqlQuery read(m_old);
    read.setForwardOnly(true);
    if (!read.exec(u"select * from "_s + quoted(oldTable)))
        return fail(table, 0, read.lastError().text());
    const int keyIndex = key.isEmpty() ? -1 : read.record().indexOf(key);
    qint64 row = 0;
    while (read.next()) {
        ++row;
        report(ConversionProgress::Stage::Rows, table, row, total);
        if (keyIndex >= 0 && isBlankKey(read.value(keyIndex)))
            continue;
        if (!each(read, row))
            return false;
    }
    if (read.lastError().isValid())
        return fail(table, row, read.lastError().text());
    report(ConversionProgress::Stage::Finished, table, total, total);
    return true;
}

QString DatabaseConversion::courseStart(const QString& key15, const QString& rocDate)
{
    const QString cacheKey = key15 + u'|' + rocDate;
    const auto hit = m_courseStarts.constFind(cacheKey);
    if (hit != m_courseStarts.cend())
        return *hit;
    const QString date = rocToWestern(rocDate);
    const QString start =
        date.isEmpty()
            ? QString()
            : QueryScalarOn(u" select TimeStart from Course where INDEX_KEY like ? escape '\\' and CNo4 = ? and DateStart = ? "_s,
                            m_old, {LikePrefix(key15.left(11)), key15.mid(11, 4), date})
                  .toString();
    m_courseStarts.insert(cacheKey, start);
    return start;
}

bool DatabaseConversion::exportingPsio(const QString& table, const QString& keyField)
{
    return exporting(table, keyField, true);
}

QList<QSqlRecord> DatabaseConversion::oldRows(const QString& table, const QString& key)
{
    QList<QSqlRecord> rows;
    QSqlQuery read(m_old);
    read.setForwardOnly(true);
    if (!read.exec(u"select * from "_s + quoted(table))) {
        fail(table, 0, read.lastError().text());
        return rows;
    }
    const int keyIndex = key.isEmpty() ? -1 : read.record().indexOf(key);
    while (read.next())
        if (keyIndex < 0 || !isBlankKey(read.value(keyIndex)))
            rows.append(read.record());
    if (read.lastError().isValid())
        fail(table, 0, read.lastError().text());
    return rows;
}

bool DatabaseConversion::exportSysCode(const QString& table, const QString& keyField)
{
    Q_UNUSED(keyField); // every code row counts, keyed or not
    report(ConversionProgress::Stage::Rows, table, 0, 0);
    if (!TableExistsOn(table, m_old) || !TableExistsOn(table, m_new))
        return true;
    const qint64 before = countRows(m_new, table);
    m_failure = {};
    const QList<QSqlRecord> rows = oldRows(table, {});
    if (!m_failure.reason.isEmpty())
        return false;
    SiteRowsMerge merge(m_new, [&](qint64 row, qint64 total) { report(ConversionProgress::Stage::Rows, table, row, total); });
    if (!merge.codes(rows))
        return fail(table, merge.failedRow(), merge.error());
    m_expectedRows.insert(table, before + merge.added());
    report(ConversionProgress::Stage::Finished, table, rows.size(), rows.size());
    return true;
}

bool DatabaseConversion::exportSysHelp(const QString& table, const QString& keyField)
{
    report(ConversionProgress::Stage::Rows, table, 0, 0);
    if (!TableExistsOn(table, m_old) || !TableExistsOn(table, m_new))
        return true;
    m_expectedRows.insert(table, countRows(m_new, table)); // old rows only fill in the site's texts
    if (!FieldExistsOn(u":HelpText2!"_s, table, m_old))
        return true;
    m_failure = {};
    const QList<QSqlRecord> rows = oldRows(table, keyColumnOf(table, keyField));
    if (!m_failure.reason.isEmpty())
        return false;
    SiteRowsMerge merge(m_new, [&](qint64 row, qint64 total) { report(ConversionProgress::Stage::Rows, table, row, total); });
    if (!merge.help(rows))
        return fail(table, merge.failedRow(), merge.error());
    report(ConversionProgress::Stage::Finished, table, rows.size(), rows.size());
    return true;
}

bool DatabaseConversion::checkRebuilt()
{
    report(ConversionProgress::Stage::Checking, {}, 0, 0);
    for (auto it = m_expectedRows.cbegin(); it != m_expectedRows.cend(); ++it) {
        const qint64 n = countRows(m_new, it.key());
        if (n != it.value())
            return fail(it.key(), 0,
                        u"轉換後筆數 "_s + QString::number(n) + u" 與原資料庫應有筆數 "_s + QString::number(it.value()) +
                            u" 不符"_s);
    }
    QSqlQuery q(m_new);
    if (!q.exec(u"PRAGMA integrity_check"_s) || !q.next())
        return fail({}, 0, q.lastError().text());
    const QString verdict = q.value(0).toString();
    if (verdict != u"ok"_s)
        return fail({}, 0, u"資料庫檢查失敗："_s + verdict);
    return true;
}

bool DatabaseConversion::putInPlace()
{
    closeOld();
    // Closing the last connection folds the WAL file into the database and removes it; a WAL
    // file still there belongs to another program that has the database open.
    if (QFileInfo::exists(m_files.working + u"-wal"_s))
        return fail({}, 0, u"資料庫正由其他程式使用中，請關閉後再試。"_s);
    QFile::remove(m_files.working + u"-shm"_s);
    QString error;
    if (!ReplaceFileAtomically(m_files.rebuild, m_files.working, &error))
        return fail({}, 0, u"無法以新資料庫取代 "_s + m_files.working + u"："_s + error);
    return true;
}
