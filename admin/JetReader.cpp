/*
 * Opens an Access (Jet 3 or Jet 4) file only after checking its size, header magic, version byte
 * and page alignment itself, then lets libmdb read the catalog into the list of user tables.
 * columns and readRows find a table by exact name in that catalog and load its definition through
 * TableDef. readRows locates and cracks each fetched row itself, converts every field by column
 * type into a QVariant and hands the row to a callback. Rows that fail a bounds check are counted
 * per reason in m_refused, and the text of the last failure is kept in m_error. open must succeed
 * before columns or readRows return anything.
 */
#include "admin/JetReader.h"

#include "Fun/Database.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cmath>
#include <cstring>
#include <vector>

// libmdb's header opens extern "C" before it includes glib, which C++ refuses.
#include <glib.h>
#include <mdbtools.h>

using namespace Qt::StringLiterals;

namespace {

// The magic texts are compared together with their terminating NUL, because sizeof counts it: 16
// bytes starting at offset kMagicAt.
constexpr char kJetMagic[] = "Standard Jet DB";
constexpr char kAceMagic[] = "Standard ACE DB";
constexpr int kMagicAt = 4;
// The single version byte sits at this offset in the file header.
constexpr int kVersionAt = 0x14;
// Memo text is converted into a buffer of this size; a longer one is cut, so the row is refused.
constexpr size_t kBindSize = 1 << 20;

// Turns the opaque pointer kept in the header back into libmdb's handle type.
MdbHandle* handle(void* p)
{
    return static_cast<MdbHandle*>(p);
}

// Comes back empty when SQLite holds the file or it cannot be opened, so callers treat both like a
// file too short to check; a shorter file yields fewer bytes.
QByteArray headOf(const QString& path, qint64 bytes)
{
    // A file our SQLite connections hold is no Jet file, and reading it here would drop their locks.
    if (SqliteHasFileOpen(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(bytes);
}

// Assembles the value from the highest byte down. Example: bytes FE FF with width 2 give 0xFFFE;
// bit 15 is set, so the upper bits are filled and the result is -2.
qint64 littleEndian(const void* p, int bytes)
{
    const auto* b = static_cast<const unsigned char*>(p);
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    // Sign-extend the stored width.
    if (bytes < 8 && (v >> (bytes * 8 - 1)) & 1)
        v |= ~quint64(0) << (bytes * 8);
    return qint64(v);
}

double doubleAt(const void* p)
{
    double d = 0;
    std::memcpy(&d, p, sizeof d);
    return d;
}

// Days since 1899-12-30 with the time of day as the fraction; a negative value counts the days
// back and the fraction forward, as Jet does.
QVariant jetDate(double v)
{
    // NaN, infinity and values beyond 3,000,000 days are turned away before any date arithmetic.
    // Example: -1.25 gives day -1 and a fraction of 0.25, that is 21,600,000 ms, so the result is
    // 1899-12-29 06:00:00.
    if (!std::isfinite(v) || std::fabs(v) > 3'000'000)
        return {};
    const double days = std::trunc(v);
    qint64 ms = qint64(std::llround(std::fabs(v - days) * 86'400'000.0));
    qint64 day = qint64(days);
    // Rounding can reach a whole day, for example with a fraction of 0.9999999999; that day is
    // carried away from zero and the time restarts at midnight.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        day += days < 0 ? -1 : 1;
    }
    const QDateTime at(QDate(1899, 12, 30).addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
    // Milliseconds are written only when they are not zero.
    return at.toString(ms % 1000 ? u"yyyy-MM-dd HH:mm:ss.zzz"_s : u"yyyy-MM-dd HH:mm:ss"_s);
}

// Matches the UTF-8 name byte for byte, so letter case matters. The first table entry that matches
// wins, and the result is null when the catalog is missing.
MdbCatalogEntry* entryOf(MdbHandle* mdb, const QString& table)
{
    const QByteArray name = table.toUtf8();
    for (unsigned i = 0; mdb->catalog && i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && name == e->object_name)
            return e;
    }
    return nullptr;
}

// Owns one libmdb table definition and frees it once, since copying is deleted. t is null when
// there is no entry, the table cannot be read, or its columns cannot be read.
struct TableDef {
    MdbTableDef* t = nullptr;
    explicit TableDef(MdbCatalogEntry* e) : t(e ? mdb_read_table(e) : nullptr)
    {
        if (t && !mdb_read_columns(t)) {
            mdb_free_tabledef(t);
            t = nullptr;
        }
    }
    ~TableDef()
    {
        if (t)
            mdb_free_tabledef(t);
    }
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;
    // Callers pass indices below t->num_cols.
    MdbColumn* column(unsigned i) const { return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)); }
};

} // namespace

JetReader::JetReader() = default;

JetReader::~JetReader()
{
    close();
}

void JetReader::close()
{
    if (m_mdb)
        mdb_close(handle(m_mdb));
    // The pointer is cleared, so calling close again, or the destructor after close, does nothing.
    m_mdb = nullptr;
}

// Keeps the message for error() and returns false, so callers can write return fail(...).
bool JetReader::fail(const QString& why)
{
    m_error = why;
    return false;
}

bool JetReader::IsJetFile(const QString& path)
{
    // Reads 4 + 16 bytes and compares the 16 starting at offset 4. The result is false for files
    // held by SQLite, unreadable files and files that are too short.
    return headOf(path, kMagicAt + int(sizeof kJetMagic)).mid(kMagicAt) == QByteArray(kJetMagic, sizeof kJetMagic);
}

bool JetReader::open(const QString& path)
{
    // The previous handle and table list are dropped first, so nothing from an earlier file
    // survives a failed open.
    close();
    m_tables.clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(u"找不到檔案 "_s + path + u"，請確認路徑後再試。"_s);
    const qint64 size = info.size();
    // Files of 2^31 bytes or more are refused.
    if (size >= MaxFileSize)
        return fail(u"檔案大小超過 Access 資料庫的 2 GB 上限，不是有效的 SignIO.mdb，請確認選擇的檔案。"_s);
    // The first 0x80 bytes must reach at least the version byte.
    const QByteArray head = headOf(path, 0x80);
    if (head.size() < kVersionAt + 1)
        return fail(u"檔案太小或已損毀，不是完整的 Access 資料庫，請改用完好的備份檔。"_s);
    const QByteArray magic = head.mid(kMagicAt, sizeof kJetMagic);
    // ACE is checked before Jet so that a newer Access file gets its own message.
    if (magic == QByteArray(kAceMagic, sizeof kAceMagic))
        return fail(u"此檔案是 Access 2007 以後的格式，無法匯入；請以 Access 另存為 2000-2003 格式 (.mdb) 後再試。"_s);
    if (magic != QByteArray(kJetMagic, sizeof kJetMagic))
        return fail(u"此檔案不是 Access (Jet) 資料庫，請選擇舊系統的 SignIO.mdb。"_s);
    // Version 0 means Jet 3 with 2048-byte pages and 1 means Jet 4 with 4096-byte pages; anything
    // higher is refused.
    const int version = static_cast<unsigned char>(head.at(kVersionAt));
    if (version > 1)
        return fail(u"不支援的 Access 資料庫版本（代碼 "_s + QString::number(version) +
                    u"），只能匯入 Access 97 / 2000-2003 格式；請以 Access 另存為 2000-2003 格式後再試。"_s);
    m_version = version == 0 ? 3 : 4;
    const qint64 pageSize = version == 0 ? 2048 : 4096;
    // The size must be whole pages and at least three of them. A Jet 4 file of 12,288 bytes passes
    // as 3 pages; one of 12,000 bytes fails.
    if (size % pageSize != 0 || size < 3 * pageSize)
        return fail(u"檔案不完整（可能在複製時被截斷），無法匯入；請改用完好的備份檔。"_s);
    m_pages = size / pageSize;

    // Old sites kept their Chinese text in code page 950, whatever the header says.
    if (m_version == 3 && qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP950");
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return fail(u"無法開啟 Access 資料庫，檔案可能已損毀；請改用完好的備份檔。"_s);
    m_mdb = mdb;
    // This bind size limits converted memo text; readRows relies on it at the Memo case.
    mdb_set_bind_size(mdb, kBindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return fail(u"無法讀取 Access 資料庫的資料表目錄，檔案可能已損毀；請改用完好的備份檔。"_s);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // System tables and other catalog objects are left out of m_tables.
        if (e->object_type != MDB_TABLE || !mdb_is_user_table(e))
            continue;
        // A user table whose definition page lies before page 3 or past the last page fails the
        // whole open.
        if (e->table_pg < 3 || qint64(e->table_pg) >= m_pages)
            return fail(u"Access 資料庫的資料表 "_s + QString::fromUtf8(e->object_name) +
                        u" 指向檔案以外的位置，檔案已損毀；請改用完好的備份檔。"_s);
        m_tables.append(QString::fromUtf8(e->object_name));
    }
    return true;
}

QList<JetReader::Column> JetReader::columns(const QString& table)
{
    QList<Column> out;
    if (!m_mdb)
        return out;
    // An unopened reader gives an empty list without setting an error; an unreadable definition
    // sets one.
    const TableDef def(entryOf(handle(m_mdb), table));
    if (!def.t) {
        fail(u"無法讀取 Access 資料表 "_s + table + u" 的定義，檔案可能已損毀。"_s);
        return out;
    }
    for (unsigned c = 0; c < def.t->num_cols; ++c) {
        const MdbColumn* col = def.column(c);
        out.append({QString::fromUtf8(col->name), col->col_type, col->col_size});
    }
    return out;
}

bool JetReader::readRows(const QString& table, const RowFn& each, const ProgressFn& progress)
{
    // Cleared first, so refused() describes only this call, even when it fails.
    m_refused.clear();
    if (!m_mdb)
        return fail(u"Access 資料庫未開啟"_s);
    MdbHandle* mdb = handle(m_mdb);
    const TableDef def(entryOf(mdb, table));
    if (!def.t)
        return fail(u"無法讀取 Access 資料表 "_s + table + u" 的定義，檔案可能已損毀。"_s);
    MdbTableDef* t = def.t;
    const unsigned n = t->num_cols;
    std::vector<MdbField> fields(n + 1);
    std::vector<int> types(n);
    for (unsigned c = 0; c < n; ++c)
        types[c] = def.column(c)->col_type;
    QByteArray text;
    QList<QVariant> values(n);
    // The row count in the definition can be lower than the rows actually fetched; progress uses
    // the larger number, so row never exceeds total.
    const qint64 total = t->num_rows;
    qint64 row = 0;
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        ++row;
        if (progress)
            progress(row, std::max(total, row));
        int start = 0;
        size_t len = 0;
        const int pageSize = int(mdb->fmt->pg_size);
        // The row is refused when it has no position, libmdb cannot find it, its start (the low 13
        // bits) plus its length passes the page end, or cracking yields no fields.
        if (t->cur_row < 1 || mdb_find_row(mdb, int(t->cur_row) - 1, &start, &len) != 0 ||
            (start & 0x1FFF) + qint64(len) > pageSize || mdb_crack_row(t, start & 0x1FFF, len, fields.data()) <= 0) {
            ++m_refused[u"資料列無法解讀"_s];
            continue;
        }
        QString refusal;
        // The loop stops at the first refusal, so a row carries one reason.
        for (unsigned c = 0; c < n && refusal.isEmpty(); ++c) {
            const MdbField& f = fields[c];
            QVariant& v = values[c];
            if (types[c] == Bool) {
                v = qint64(f.is_null ? 0 : 1); // the null bit is the value
                continue;
            }
            if (f.is_null) {
                v = QVariant();
                continue;
            }
            const int siz = f.siz;
            // Every field's offset and length are checked against the page size before any bytes
            // are read.
            if (siz < 0 || siz > pageSize || f.start < 0 || f.start + siz > pageSize) {
                refusal = u"欄位長度不合理"_s;
                break;
            }
            const auto* p = static_cast<const unsigned char*>(f.value);
            // Refuses a field shorter than the width its type needs.
            auto needs = [&](int bytes) {
                if (siz >= bytes)
                    return true;
                refusal = u"欄位長度不合理"_s;
                return false;
            };
            switch (types[c]) {
            case Byte:
                if (needs(1))
                    v = qint64(p[0]);
                break;
            case Int:
                if (needs(2))
                    v = littleEndian(p, 2);
                break;
            case Long:
                if (needs(4))
                    v = littleEndian(p, 4);
                break;
            case Money:
                if (needs(8))
                    v = double(littleEndian(p, 8)) / 10000.0;
                break;
            case Float:
                if (needs(4)) {
                    float x = 0;
                    std::memcpy(&x, p, sizeof x);
                    v = double(x);
                }
                break;
            case Double:
                if (needs(8))
                    v = doubleAt(p);
                break;
            case DateTime:
                if (needs(8)) {
                    v = jetDate(doubleAt(p));
                    if (v.isNull())
                        refusal = u"日期時間無效"_s;
                }
                break;
            case Text: {
                // The output buffer holds three bytes per input byte plus 16, and the length
                // libmdb reports is clamped to that buffer.
                text.resize(qsizetype(siz) * 3 + 16);
                const int got = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(p), size_t(siz), text.data(),
                                                  size_t(text.size()));
                v = QString::fromUtf8(text.constData(), std::max(0, std::min(got, int(text.size()))));
                break;
            }
            case Memo: {
                char* s = mdb_col_to_string(mdb, mdb->pg_buf, f.start, MDB_MEMO, siz);
                const size_t got = s ? std::strlen(s) : 0;
                // Text that reaches the bind size may have been cut, so the row is refused even
                // though the value was set.
                if (got + 1 >= kBindSize)
                    refusal = u"備註文字過長"_s;
                v = QString::fromUtf8(s ? s : "", qsizetype(got));
                g_free(s);
                break;
            }
            case Numeric: {
                char* s = mdb_col_to_string(mdb, mdb->pg_buf, f.start, MDB_NUMERIC, siz);
                v = QString::fromUtf8(s ? s : "");
                g_free(s);
                break;
            }
            case RepId: {
                // A field shorter than 16 bytes gives an empty string.
                char* s = siz >= 16 ? mdb_uuid_to_string(mdb->pg_buf, f.start) : nullptr;
                v = QString::fromUtf8(s ? s : "");
                g_free(s);
                break;
            }
            default: // binary and OLE as stored
                v = QByteArray(reinterpret_cast<const char*>(p), siz);
                break;
            }
        }
        // Refused rows are counted and skipped; the callback does not see them.
        if (!refusal.isEmpty()) {
            ++m_refused[refusal];
            continue;
        }
        // A false from the callback stops reading and returns false without setting an error.
        if (!each(values))
            return false;
    }
    return true;
}
