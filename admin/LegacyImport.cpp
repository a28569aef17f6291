/*
 * Imports an old Access SignIO database into the SQLite working database in five steps. It reads
 * the template's tables, columns and help keys, then backs up the current working file, either by
 * copying it or through a DatabaseConversion that stays held. Each Jet table whose name the
 * template knows is staged into a scratch SQLite file with only the template's columns, and
 * DatabaseConversion rebuilds that file onto the template. Per-table counts explain which rows
 * were carried and why the rest were not. Finally the scratch file atomically replaces the working
 * file; any earlier failure removes the scratch files and leaves the working database as it was.
 */
#include "admin/LegacyImport.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "admin/DatabaseConversion.h"
#include "admin/JetReader.h"
#include "base/AppPaths.h"
#include "base/Constants.h"
#include "base/TDM.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Key columns whose blank values the summary counts; kOldKey is also staged even when the template
// lacks it.
const QString kOldKey = u"識別碼"_s;
const QString kRid = u"RID"_s;
// Older names of two tables, which the conversion reads when the current one is empty.
const QHash<QString, QString> kOlderNames{{u"課程基本資料"_s, u"Courses"_s}, {u"報名資料"_s, u"Booking"_s}};

// Doubles embedded double quotes: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

// An engine connection of our own, closed with its scope.
struct Db {
    // When opening fails the handle is closed and nulled, so error() and exec() take their
    // no-database paths.
    sqlite3* db = nullptr;
    Db(const QString& path, bool readOnly)
    {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Db() { sqlite3_close(db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"無法開啟資料庫檔案"_s; }
    bool exec(const QString& sql) const { return db && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
};

struct Stmt {
    sqlite3_stmt* s = nullptr;
    // s stays null when there is no database or preparing fails; every caller checks s before
    // stepping.
    Stmt(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (db)
            sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr);
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

QStringList queryColumn(sqlite3* db, const QString& sql)
{
    QStringList out;
    Stmt q(db, sql);
    // A null statement or an error ends the loop, giving an empty or partial list.
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW)
        out.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0))));
    return out;
}

qint64 countOf(sqlite3* db, const QString& table)
{
    Stmt q(db, u"select count(*) from "_s + quoted(table));
    // A missing table or a failed query counts as 0 rows.
    return q.s && sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : 0;
}

// The Jet type as a declared SQLite type the conversion sorts into the same family.
QString declaredType(int jetType)
{
    switch (jetType) {
    case JetReader::Bool:
        return u"boolean"_s;
    case JetReader::Byte:
    case JetReader::Int:
    case JetReader::Long:
        return u"integer"_s;
    case JetReader::Money:
    case JetReader::Float:
    case JetReader::Double:
        return u"double"_s;
    case JetReader::Numeric:
        return u"decimal"_s;
    case JetReader::DateTime:
        return u"datetime"_s;
    case JetReader::Text:
    case JetReader::RepId:
        return u"varchar"_s;
    case JetReader::Memo:
        return u"text"_s;
    default:
        // Binary, OLE and any unlisted code are declared as blob.
        return u"blob"_s;
    }
}

// The QVariant types JetReader produces are mapped as follows: qint64, double and QByteArray bind
// natively, and everything else, chiefly QString, binds as UTF-8 text. SQLITE_TRANSIENT makes
// SQLite copy the bytes before the temporary array goes away.
void bindValue(sqlite3_stmt* s, int at, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(s, at);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(s, at, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(s, at, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(s, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(s, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// Null, empty or whitespace-only values count as blank.
bool isBlank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// One Jet table taken into the scratch file.
struct Staged {
    QString jetName;
    QString name;   // the template's spelling, or the older name the conversion reads
    QString target; // the template table its rows end in
    QList<int> from; // Jet column of each staged column
    QStringList columns;
    // Includes rows the reader refused; they are added after reading.
    qint64 read = 0;
    // Rows actually written to the scratch table, or counted when the table has no staged columns.
    qint64 staged = 0;
    qint64 blankKey = 0;   // rows the conversion passes over
    qint64 versionRows = 0; // code rows the conversion never carries (RW "0000000")
    qint64 helpMatched = 0; // help rows with a counterpart in the template
    bool helpText2 = false;
    QHash<QString, qint64> unreadable;
};

} // namespace

LegacyImport::LegacyImport(Places places, ProgressFn progress)
    : m_places(std::move(places)), m_progress(std::move(progress))
{
}

LegacyImport::Result LegacyImport::run(TDM& dm)
{
    // The application's connection is closed so the inner run can back up and replace the file.
    // Afterwards it is reopened unless no file is there or the file is an Access file, and a
    // failed reopen turns even a successful import into a failure.
    const QString working = QDir(QDir::fromNativeSeparators(m_places.dataFolder)).filePath(Tolvin::WorkingDbFileName);
    dm.closeWorking();
    Result result = run();
    QString error;
    if (QFileInfo::exists(working) && !JetReader::IsJetFile(working) && !dm.openWorking(working, &error)) {
        result.ok = false;
        result.message += u"\n資料庫無法開啟："_s + error;
    }
    return result;
}

LegacyImport::Result LegacyImport::run()
{
    Result result;
    const QDir folder(QDir::fromNativeSeparators(m_places.dataFolder));
    const QString working = folder.filePath(Tolvin::WorkingDbFileName);
    const QString staging = folder.filePath(u"SignIOImport.tmp"_s);
    // Path the conversion uses while rebuilding; it is removed together with the staging file.
    const QString rebuild = folder.filePath(u"SignIOTemp.mdb"_s);
    // Also removes SQLite's journal, WAL and shared-memory companions of both scratch files.
    auto removeScratch = [&] {
        for (const QString& file : {staging, rebuild})
            for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
                QFile::remove(file + suffix);
    };
    // Returns a copy of result with ok false and the fixed "nothing changed" prefix before the
    // reason.
    auto failed = [&](const QString& why) {
        removeScratch();
        result.ok = false;
        result.message = u"匯入失敗，現有資料庫維持原狀。\n"_s + why;
        return result;
    };
    auto report = [&](ConversionProgress::Stage stage, const QString& table, qint64 value, qint64 maximum) {
        if (m_progress)
            m_progress(ConversionProgress{stage, table, value, maximum});
    };

    JetReader jet;
    if (!jet.open(QDir::fromNativeSeparators(m_places.jetFile)))
        return failed(jet.error());
    const QStringList jetTables = jet.tables();
    // A Jet file without a PSIO table in any letter case is rejected before anything is touched.
    if (!std::any_of(jetTables.cbegin(), jetTables.cend(),
                     [](const QString& t) { return t.compare(u"PSIO"_s, Qt::CaseInsensitive) == 0; }))
        return failed(u"此 Access 資料庫沒有刷卡資料表 PSIO，不是簽到系統的 SignIO.mdb；請選擇舊系統資料夾中的 SignIO.mdb。"_s);

    // The template's tables and columns: the only names that reach a statement.
    QHash<QString, QString> templateTables; // lower-case name → template's spelling
    QHash<QString, QStringList> templateColumns;
    QSet<QString> templateHelp; // "helpID\njobScreen", compared without case as the template does
    {
        Db t(m_places.templateFile, true);
        // Both the connection and the file itself must exist.
        if (!t.db || !QFileInfo(m_places.templateFile).isFile())
            return failed(u"找不到範本資料庫 "_s + m_places.templateFile + u"，請重新安裝程式後再試。"_s);
        for (const QString& name :
             queryColumn(t.db, u"select name from sqlite_master where type = 'table' and name not like 'sqlite%'"_s)) {
            templateTables.insert(name.toLower(), name);
            // The double-quoted name has its quotes turned into single quotes to form a string
            // literal, so escaping carries over: a"b becomes "a""b" and then 'a''b'.
            templateColumns.insert(name, queryColumn(t.db, u"select name from pragma_table_info("_s +
                                                               quoted(name).replace(u'"', u'\'') + u')'));
        }
        // Keys join helpID and JobScreen with a newline and are lower-cased; each staged help row
        // builds the same form for comparison.
        for (const QString& key : queryColumn(t.db, u"select helpID || char(10) || JobScreen from SYS_Help"_s))
            templateHelp.insert(key.toLower());
    }

    // 1. The working database is backed up first; the conversion's backup holds it locked
    // until it is replaced, so kiosks wait instead of signing into a file about to go.
    std::unique_ptr<DatabaseConversion> held;
    // With no working file there is no backup; backupFile stays empty and the final message leaves
    // it out.
    if (QFileInfo::exists(working)) {
        result.backupFile = m_places.backupFile;
        if (JetReader::IsJetFile(working)) {
            // An Access file in the working place is kept as it is.
            QString why;
            // An Access file is copied directly, so it needs an absolute backup path.
            if (QFileInfo(result.backupFile).isRelative())
                return failed(u"備份目錄未設定或不是完整路徑，請在系統設定指定備份目錄後再試。"_s);
            if (!ForceFolder(QFileInfo(result.backupFile).path(), &why))
                return failed(u"資料庫備份失敗："_s + why);
            // QFile::copy does not overwrite, so any earlier file at that path is removed first.
            QFile::remove(result.backupFile);
            if (!QFile::copy(working, result.backupFile))
                return failed(u"資料庫備份失敗，無法複製到 "_s + result.backupFile + u"，請確認備份目錄可寫入且磁碟未滿。"_s);
        } else {
            // held stays alive until step 5 so that its backup keeps the working file locked.
            held = std::make_unique<DatabaseConversion>(DatabaseConversion::FilesFor(m_places.dataFolder, m_places.templateFile),
                                                        m_progress);
            if (held->inUseElsewhere())
                return failed(u"資料庫正由其他程式使用中（例如另一個報到程式），請先關閉該程式再匯入。"_s);
            if (!held->backup(result.backupFile))
                return failed(u"資料庫備份失敗，未進行匯入："_s + held->failure().reason);
        }
    }

    // 2. The known tables into the scratch file, values as stored.
    removeScratch();
    QList<Staged> staged;
    {
        Db s(staging, false);
        // Journaling and syncing are off and all rows go into one transaction; a failure discards
        // the file anyway.
        if (!s.db || !s.exec(u"PRAGMA journal_mode = OFF"_s) || !s.exec(u"PRAGMA synchronous = OFF"_s) ||
            !s.exec(u"BEGIN"_s))
            return failed(u"無法建立暫存檔 "_s + staging + u"："_s + s.error() + u"，請確認資料庫資料夾可寫入且磁碟未滿。"_s);
        QSet<QString> taken;
        for (const QString& jetName : jetTables) {
            Staged st;
            st.jetName = jetName;
            const auto older = kOlderNames.constFind(jetName);
            // A Jet table named as a key of kOlderNames that the template lacks is staged under
            // its own name and aimed at the mapped table.
            if (older != kOlderNames.cend() && !templateTables.contains(jetName.toLower())) {
                st.name = jetName;
                st.target = *older;
            } else if (templateTables.contains(jetName.toLower())) {
                st.name = templateTables.value(jetName.toLower());
                st.target = kOlderNames.value(st.name, st.name);
            } else {
                result.unknownTables.append(jetName);
                continue;
            }
            // Names are compared without case, so a second table differing only in case is listed
            // as unknown.
            if (taken.contains(st.name.toLower())) {
                result.unknownTables.append(jetName); // the same name again in another letter case
                continue;
            }
            taken.insert(st.name.toLower());
            // Columns are accepted by the target table's template columns, even for a table staged
            // under an older name.
            const QStringList known = templateColumns.value(templateTables.value(st.target.toLower()));
            const QList<JetReader::Column> cols = jet.columns(jetName);
            if (!jet.error().isEmpty())
                return failed(jet.error());
            QStringList declared;
            QSet<QString> seen;
            for (int c = 0; c < cols.size(); ++c) {
                const QString& name = cols.at(c).name;
                QString spelled;
                // kOldKey keeps its exact spelling. Other names take the template's spelling when
                // they match without case; a name that is unknown, or that repeats one already
                // seen, goes to unknownColumns.
                if (name == kOldKey)
                    spelled = kOldKey;
                for (const QString& k : known)
                    if (spelled.isEmpty() && k.compare(name, Qt::CaseInsensitive) == 0)
                        spelled = k;
                if (spelled.isEmpty() || seen.contains(spelled.toLower())) {
                    result.unknownColumns.append(jetName + u'.' + name);
                    continue;
                }
                seen.insert(spelled.toLower());
                st.from.append(c);
                st.columns.append(spelled);
                declared.append(quoted(spelled) + u' ' + declaredType(cols.at(c).type));
            }
            // A table with no known columns still gets a placeholder column so that create table
            // succeeds; its insert then fails to prepare, and rows are only counted.
            if (declared.isEmpty())
                declared.append(u"\"(none)\" integer"_s);
            if (!s.exec(u"create table "_s + quoted(st.name) + u" ("_s + declared.join(u", "_s) + u')'))
                return failed(u"無法建立暫存資料表 "_s + st.name + u"："_s + s.error());

            // What the conversion will decide for each row, told per table in the result.
            int key = int(st.columns.indexOf(kOldKey));
            // The key is kOldKey when it is staged; otherwise it is a RID column in any letter
            // case, and it is -1 when neither exists.
            for (int i = 0; key < 0 && i < st.columns.size(); ++i)
                if (st.columns.at(i).compare(kRid, Qt::CaseInsensitive) == 0)
                    key = i;
            const bool codes = st.target.compare(u"sys_code"_s, Qt::CaseInsensitive) == 0;
            const bool help = st.target.compare(u"SYS_Help"_s, Qt::CaseInsensitive) == 0;
            const int rw = int(st.columns.indexOf(u"RW"_s));
            const int helpId = int(st.columns.indexOf(u"helpID"_s));
            const int screen = int(st.columns.indexOf(u"JobScreen"_s));
            st.helpText2 = st.columns.contains(u"HelpText2"_s);

            // One placeholder per staged column, bound in order from st.from.
            QStringList marks(st.columns.size(), u"?"_s);
            QStringList names;
            for (const QString& c : st.columns)
                names.append(quoted(c));
            Stmt insert(s.db, u"insert into "_s + quoted(st.name) + u" ("_s + names.join(u", "_s) + u") values ("_s +
                                  marks.join(u", "_s) + u')');
            if (!insert.s && !st.columns.isEmpty())
                return failed(u"無法寫入暫存資料表 "_s + st.name + u"："_s + s.error());
            QString writeError;
            const bool ok = jet.readRows(
                jetName,
                [&](const QList<QVariant>& values) {
                    ++st.read;
                    // The statement is reset after each step so it can be reused. A failed step
                    // keeps SQLite's message and stops readRows by returning false.
                    if (insert.s) {
                        for (int i = 0; i < st.from.size(); ++i)
                            bindValue(insert.s, i + 1, values.at(st.from.at(i)));
                        const bool written = sqlite3_step(insert.s) == SQLITE_DONE;
                        sqlite3_reset(insert.s);
                        if (!written) {
                            writeError = s.error();
                            return false;
                        }
                    }
                    ++st.staged;
                    // A missing column (index -1) reads as null.
                    auto at = [&](int i) { return i >= 0 ? values.at(st.from.at(i)) : QVariant(); };
                    // Each row falls into at most one bucket: in the code table, version rows;
                    // otherwise a blank key; otherwise a help row matching the template. A help
                    // row with a blank key is therefore never counted as matched.
                    if (codes) {
                        st.versionRows += at(rw).toString().trimmed() == u"0000000"_s ? 1 : 0;
                    } else if (key >= 0 && isBlank(at(key))) {
                        ++st.blankKey;
                    } else if (help && templateHelp.contains((at(helpId).toString() + u'\n' + at(screen).toString()).toLower())) {
                        ++st.helpMatched;
                    }
                    return true;
                },
                [&](qint64 row, qint64 total) {
                    // Progress is reported on the first row, every 500th row and the last.
                    if (row == 1 || row % 500 == 0 || row == total)
                        report(ConversionProgress::Stage::Reading, jetName, row, total);
                });
            if (!ok)
                return failed(writeError.isEmpty() ? jet.error() : u"無法寫入暫存資料表 "_s + st.name + u"："_s + writeError);
            st.unreadable = jet.refused();
            // Refused rows are added to read, so read covers every row the table held.
            for (auto it = st.unreadable.cbegin(); it != st.unreadable.cend(); ++it)
                st.read += it.value();
            report(ConversionProgress::Stage::Finished, jetName, st.read, st.read);
            staged.append(st);
        }
        // The staged rows become durable only here; before this, failed() discards everything.
        if (!s.exec(u"COMMIT"_s))
            return failed(u"無法寫入暫存檔："_s + s.error() + u"，請確認磁碟未滿。"_s);
    }

    // 3. The conversion rebuilds the scratch file on the template and puts the result in its place.
    DatabaseConversion conversion({staging, m_places.templateFile, rebuild}, m_progress);
    if (!conversion.rebuild()) {
        const DatabaseConversion::Failure& f = conversion.failure();
        // The message names the table and, when known, the row number, for example table X row 12,
        // followed by the reason.
        return failed((f.table.isEmpty() ? QString() : u"資料表："_s + f.table +
                                                           (f.row > 0 ? u" 第 "_s + QString::number(f.row) + u" 筆"_s : QString()) +
                                                           u'\n') +
                      f.reason);
    }

    // 4. The result per table: rows the conversion carried, from the rebuilt file.
    {
        Db t(m_places.templateFile, true);
        Db done(staging, true);
        // The table the conversion reads for each target: the current name unless it is empty
        // and the older one has rows.
        QHash<QString, QString> chosen;
        // For each target, the current-name table is chosen unless it staged 0 rows while the
        // older-name table has some. With 0 current rows and 5 older rows, the older one is
        // chosen; if both have rows, or neither does, the current one is. A table alone for its
        // target is always chosen.
        for (const Staged& st : staged) {
            const auto other = std::find_if(staged.cbegin(), staged.cend(),
                                            [&](const Staged& o) { return o.target == st.target && o.name != st.name; });
            const bool older = st.name != st.target;
            if (other == staged.cend() || (older ? other->staged == 0 && st.staged > 0 : !(st.staged == 0 && other->staged > 0)))
                chosen.insert(st.target, st.name);
        }
        for (const Staged& st : staged) {
            TableResult r;
            r.table = st.jetName;
            r.read = st.read;
            QHash<QString, qint64> reasons = st.unreadable;
            const bool codes = st.target.compare(u"sys_code"_s, Qt::CaseInsensitive) == 0;
            const bool help = st.target.compare(u"SYS_Help"_s, Qt::CaseInsensitive) == 0;
            // A table that is not chosen writes nothing, and all its staged rows get this reason.
            if (chosen.value(st.target) != st.name) {
                reasons[u"已有同名的新資料表，依轉換規則不帶入"_s] += st.staged;
            } else if (codes) {
                // Code rows are not counted from the file: every staged row except the version
                // rows is taken as written.
                r.written = st.staged - st.versionRows;
                reasons[u"RW 為 0000000 的版本資料，依轉換規則不帶入"_s] += st.versionRows;
            } else if (help) {
                // Without a HelpText2 column no help row counts as written; otherwise only rows
                // matching a template key do, and the rest of the non-blank rows get the reason
                // that fits.
                r.written = st.helpText2 ? st.helpMatched : 0;
                reasons[u"RID 空白"_s] += st.blankKey;
                reasons[st.helpText2 ? u"範本沒有相同說明代號與畫面的說明"_s : u"沒有 HelpText2 欄位"_s] +=
                    st.staged - st.blankKey - r.written;
            } else {
                // Written rows are the rebuilt rows minus the template's own rows, floored at 0.
                // With 3 template rows and 103 rebuilt, 100 were written; if 120 were staged with
                // 5 blank keys, 15 are out of scope.
                r.written = std::max<qint64>(0, countOf(done.db, st.target) - countOf(t.db, st.target));
                reasons[u"RID 空白"_s] += st.blankKey;
                reasons[u"此資料表不在轉換範圍"_s] += std::max<qint64>(0, st.staged - st.blankKey - r.written);
            }
            // The refused figure includes the rows the reader could not take apart.
            r.refused = r.read - r.written;
            // Only reasons with a nonzero count are listed, sorted for a stable report.
            for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
                if (it.value() > 0)
                    r.reasons.append(it.key() + u'：' + QString::number(it.value()));
            r.reasons.sort();
            result.tables.append(r);
        }
    }

    // 5. The finished file takes the working database's place.
    held.reset();
    // A WAL file means another connection still has the database open, so the import stops before
    // replacing.
    if (QFileInfo::exists(working + u"-wal"_s))
        return failed(u"資料庫正由其他程式使用中，請關閉其他簽到程式後再試。"_s);
    QFile::remove(working + u"-shm"_s);
    QString why;
    // Only after the replacement succeeds are the scratch files removed and the result marked ok.
    if (!ReplaceFileAtomically(staging, working, &why))
        return failed(u"無法以匯入的資料庫取代 "_s + working + u"："_s + why);
    removeScratch();
    result.ok = true;
    result.message = u"舊版資料庫匯入完成。"_s +
                     (result.backupFile.isEmpty() ? QString() : u"\n原資料庫已備份為 "_s + result.backupFile);
    return result;
}

int LegacyImport::CommandLine(const QString& programFolder, const QString& jetFile)
{
    // Reads the data and backup folders from the program's ini file and refuses network databases.
    // The data folder must be absolute and is created if missing; an unset or relative backup
    // folder falls back to Backup inside the data folder.
    const AppPaths paths(programFolder);
    const Settings settings(paths.iniFile());
    auto refuse = [](const QString& why) {
        std::fprintf(stderr, "%s\n", qPrintable(u"匯入失敗，現有資料庫維持原狀。\n"_s + why));
        return 1;
    };
    if (settings.readBool(Keys::UseNetDB))
        return refuse(u"目前設定使用網路資料庫；匯入只寫入本機的 SignIO.mdb，請先在系統設定取消網路資料庫後再匯入。"_s);
    const QString dataFolder = QDir::fromNativeSeparators(settings.read(Keys::DataBaseLocationPath));
    if (dataFolder.isEmpty() || QFileInfo(dataFolder).isRelative())
        return refuse(u"資料庫資料夾未設定或不是完整路徑，請先在系統設定指定資料庫資料夾。"_s);
    QString why;
    if (!ForceFolder(dataFolder, &why))
        return refuse(u"資料庫資料夾無法建立："_s + why);
    QString backupFolder = QDir::fromNativeSeparators(settings.read(Keys::BackupLocationPath));
    if (backupFolder.isEmpty() || QFileInfo(backupFolder).isRelative())
        backupFolder = QDir(dataFolder).filePath(u"Backup"_s);
    QString shown;
    // The backup name is proposed from the current time.
    const QString backupFile =
        DatabaseConversion::BackupFilePath(backupFolder, DatabaseConversion::ProposedBackupName(QDateTime::currentDateTime()));
    // A line is printed when the table and stage text changes, or on each 100,000th row while
    // reading or converting rows.
    LegacyImport importer({jetFile, dataFolder, paths.templateFile(), backupFile}, [&shown](const ConversionProgress& p) {
        // A line per table and stage, and one per hundred thousand rows of a long table.
        const QString line = p.tableText().trimmed();
        if (line != shown || ((p.stage == ConversionProgress::Stage::Rows || p.stage == ConversionProgress::Stage::Reading) &&
                              p.value > 0 && p.value % 100000 == 0)) {
            std::fprintf(stderr, "%s %s\n", qPrintable(line), qPrintable(p.rowText().trimmed()));
            shown = line;
        }
    });
    // No application connection exists here, so the run without TDM is used.
    const Result result = importer.run();
    // Failures print the report to stderr and exit with 1; success prints to stdout and exits with
    // 0.
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(ReportText(result)));
        return 1;
    }
    std::printf("%s\n", qPrintable(ReportText(result)));
    return 0;
}

// Builds the message, a tab-separated header, one line per table with its reasons in parentheses,
// then the unknown tables and columns.
QString LegacyImport::ReportText(const Result& result)
{
    QStringList lines{result.message};
    if (!result.tables.isEmpty())
        lines.append(u"資料表\t讀取\t寫入\t未寫入"_s);
    for (const TableResult& t : result.tables)
        lines.append(t.table + u'\t' + QString::number(t.read) + u'\t' + QString::number(t.written) + u'\t' +
                     QString::number(t.refused) + (t.reasons.isEmpty() ? QString() : u"\t（"_s + t.reasons.join(u"；"_s) + u"）"_s));
    if (!result.unknownTables.isEmpty())
        lines.append(u"未匯入的資料表（範本沒有）："_s + result.unknownTables.join(u"、"_s));
    if (!result.unknownColumns.isEmpty())
        lines.append(u"未匯入的欄位（範本沒有）："_s + result.unknownColumns.join(u"、"_s));
    return lines.join(u'\n');
}
