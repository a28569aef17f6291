/*
 * Writes a small Jet 3 or Jet 4 database file for tests, and derives table descriptions from a
 * SQLite schema. Write reserves pages 0 to 3 and gives each table a blank definition page followed
 * by its data pages, filled by PagePacker from the page end down. Catalog rows go on page 3, and
 * usage maps on page 1 plus overflow pages after the data. Table definitions are written last
 * because they need row counts and map pointers that exist only once data and maps are placed; the
 * header goes on page 0 at the very end. TablesLike maps SQLite column types to Jet column types,
 * and Find picks a table by case-insensitive name.
 */
#include "tests/support/JetWriter.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>

#include <QRegularExpression>

#include <cstring>
#include <iconv.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace JetFixture {
namespace {

struct Format {
    bool jet4;
    int pageSize;
    int rowCountAt;     // data page: row count, followed by the row offset table
    int ownerAt;        // data page: TDEF page of the owning table
    int mapBitmapBytes; // bitmap of a small type-0 usage map row
};

Format formatOf(Version v)
{
    // Only Version::Jet4 selects the 4096-byte layout; any other version gets the Jet 3 values.
    return v == Version::Jet4 ? Format{true, 4096, 0x0C, 0x04, 64} : Format{false, 2048, 0x08, 0x04, 128};
}

void put16(QByteArray& b, int at, quint32 v)
{
    // Little-endian; bits above 16 are dropped, and the target must already be large enough.
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, quint32 v)
{
    // Low half first, giving a little-endian 32-bit value.
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void append32(QByteArray& b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

void appendSized(QByteArray& b, quint64 v, int bytes)
{
    // The lowest `bytes` bytes of v, low byte first: 0x0102 with 2 bytes appends 02 01.
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// RC4: a key schedule with the key bytes repeating, then the keystream is XORed over `length`
// bytes from `at`. Applying it twice with the same key restores the data.
void rc4(QByteArray& data, int at, int length, const QByteArray& key)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[at + n] = char(static_cast<unsigned char>(data[at + n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

QByteArray codePageBytes(const QString& text, int codePage)
{
    const QByteArray from = text.toUtf8();
    // E.g. code page 950 asks iconv for "CP950"; a charset iconv cannot open makes the UTF-8 bytes
    // come back unchanged.
    const QByteArray charset = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open(charset.constData(), "UTF-8");
    if (cd == iconv_t(-1))
        return from;
    QByteArray out(from.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(from.constData());
    size_t inLeft = size_t(from.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // The buffer is trimmed to what iconv actually wrote.
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

// Jet 4 text: the compressed form (FF FE, a byte a character) when every character fits a
// non-zero byte and that is shorter, UCS-2LE otherwise.
QByteArray textBytes(const QString& text, const Format& f, int codePage)
{
    // Jet 3 text is stored in the file's code page, never as UCS-2.
    if (!f.jet4)
        return codePageBytes(text, codePage);
    // Texts of two characters or fewer stay UCS-2: two characters take 4 bytes either way with the
    // FF FE prefix. Three take 5 compressed against 6.
    bool compressible = text.size() > 2;
    for (QChar c : text)
        compressible = compressible && c.unicode() > 0 && c.unicode() < 0x100;
    QByteArray out;
    if (compressible) {
        out.append(char(0xFF)).append(char(0xFE));
        for (QChar c : text)
            out.append(char(c.unicode()));
        return out;
    }
    for (QChar c : text)
        append16(out, c.unicode());
    return out;
}

int fixedSize(int type)
{
    switch (type) {
    // Bool takes no fixed bytes: encodeRow stores its value as the column's bit in the null mask.
    case Bool:
        return 0;
    case Byte:
        return 1;
    case Int:
        return 2;
    case Long:
    case Float:
        return 4;
    case Money:
    case Double:
    case DateTime:
        return 8;
    default:
        return -1; // variable
    }
}

double jetDate(const QDateTime& at)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(at.date());
    // Whole days since the fixed epoch plus the elapsed fraction of the day: noon adds 0.5, and
    // earlier dates give negative days.
    return double(days) + at.time().msecsSinceStartOfDay() / 86'400'000.0;
}

struct Layout {
    QList<int> offsetF; // fixed columns' offset in the fixed area, -1 for variable ones
    QList<int> varIndex; // variable columns' index, -1 for fixed ones
    int fixedBytes = 0;
    int varCount = 0;
};

// E.g. columns Long, Text, Int, Memo give offsetF {0,-1,4,-1}, varIndex {-1,0,-1,1}, fixedBytes 6
// and varCount 2. A Bool gets the current offset but adds no bytes.
Layout layoutOf(const QList<Column>& cols)
{
    Layout l;
    for (const Column& c : cols) {
        const int size = fixedSize(c.type);
        l.offsetF.append(size >= 0 ? l.fixedBytes : -1);
        l.varIndex.append(size >= 0 ? -1 : l.varCount++);
        l.fixedBytes += std::max(size, 0);
    }
    return l;
}

// Row order: column count, fixed area, variable data, then (only with variable columns) the end of
// the variable data, their start offsets from last to first, and their count, and finally the null
// mask. Counts and offsets are one byte in Jet 3 and two in Jet 4. Offsets count from the row
// start.
bool encodeRow(const QList<Column>& cols, const Layout& l, const QList<QVariant>& values, const Format& f,
               int codePage, QByteArray& row, QString* error)
{
    const int n = int(cols.size());
    const int w = f.jet4 ? 2 : 1; // width of counts and offsets
    row.clear();
    appendSized(row, quint64(n), w);
    QByteArray fixed(l.fixedBytes, '\0');
    QByteArray mask((n + 7) / 8, '\0');
    QList<int> varStart(l.varCount, 0);
    QByteArray var;
    const int varBase = w + l.fixedBytes;
    for (int c = 0; c < n; ++c) {
        // Values missing at the end of the list are treated as null.
        const QVariant v = c < values.size() ? values.at(c) : QVariant();
        const Column& col = cols.at(c);
        // A Bool's bit is set only when it is true; any other column's bit is set when its value
        // is valid and not null.
        const bool present = col.type == Bool ? (v.isValid() && !v.isNull() && v.toBool()) : !(v.isNull() || !v.isValid());
        if (present)
            mask[c / 8] = char(static_cast<unsigned char>(mask[c / 8]) | (1 << (c % 8)));
        if (l.varIndex.at(c) >= 0) {
            // An absent variable column still gets a start offset, equal to the next one's, so it
            // has zero length.
            varStart[l.varIndex.at(c)] = varBase + int(var.size());
            if (!present)
                continue;
            QByteArray bytes = textBytes(v.toString(), f, codePage);
            if (col.type == Memo) {
                QByteArray header;
                // Memo data is stored inline behind a 12-byte header: its length with the top bit
                // set, then two zero words.
                append32(header, quint32(bytes.size()) | 0x80000000u);
                append32(header, 0);
                append32(header, 0);
                bytes.prepend(header);
            }
            var.append(bytes);
            continue;
        }
        // Absent fixed columns keep their zero bytes.
        if (!present || col.type == Bool)
            continue;
        QByteArray b;
        switch (col.type) {
        case Byte:
        case Int:
        case Long:
            appendSized(b, quint64(v.toLongLong()), fixedSize(col.type));
            break;
        case Money:
            // Money is scaled by 10000 and rounded: 1.23456 becomes 12346.
            appendSized(b, quint64(qint64(std::llround(v.toDouble() * 10000.0))), 8);
            break;
        case Float: {
            const float x = v.toFloat();
            // The float's in-memory bytes are copied as they are, as are the doubles below.
            b.append(reinterpret_cast<const char*>(&x), sizeof x);
            break;
        }
        case Double:
        case DateTime: {
            const double x = col.type == DateTime ? jetDate(v.toDateTime()) : v.toDouble();
            b.append(reinterpret_cast<const char*>(&x), sizeof x);
            break;
        }
        default:
            break;
        }
        // Each fixed value is exactly its column's size, so the fixed area keeps its length.
        fixed.replace(l.offsetF.at(c), b.size(), b);
    }
    row.append(fixed).append(var);
    if (l.varCount > 0) {
        // E.g. Jet 4 with 6 fixed bytes and 10 variable bytes: varBase 8, end 18.
        appendSized(row, quint64(varBase + var.size()), w); // end of the variable data
        for (int k = l.varCount - 1; k >= 0; --k)
            appendSized(row, quint64(varStart.at(k)), w);
        appendSized(row, quint64(l.varCount), w);
    }
    row.append(mask);
    // Jet 3 offsets are single bytes, so they cannot reach 256 or beyond.
    if (!f.jet4 && row.size() >= 256)
        return (error ? *error = u"Jet 3 row of 256 bytes or more"_s : QString()), false;
    // A row must leave at least 32 bytes of the page free.
    if (row.size() > f.pageSize - 32)
        return (error ? *error = u"row larger than a page"_s : QString()), false;
    return true;
}

// Data pages filled from the end downwards; `flush` gets each full page.
class PagePacker
{
public:
    PagePacker(const Format& f, quint32 owner) : m_f(f), m_owner(owner) { reset(); }
    bool fits(const QByteArray& row) const
    {
        // At most 250 rows per page, and the new row must stay above the header and the offset
        // table grown by one entry. In Jet 4 the first row must end above byte 16 (0x0C plus 2
        // plus 2).
        return m_rows < 250 && m_low - row.size() >= m_f.rowCountAt + 2 + 2 * (m_rows + 1);
    }
    int add(const QByteArray& row)
    {
        // Rows are stacked downward from the page end, and entry i of the offset table holds row
        // i's start. The returned row index is what Write turns into map pointers.
        m_low -= int(row.size());
        m_page.replace(m_low, row.size(), row);
        put16(m_page, m_f.rowCountAt + 2 + 2 * m_rows, quint32(m_low));
        return m_rows++;
    }
    bool empty() const { return m_rows == 0; }
    QByteArray take()
    {
        put16(m_page, m_f.rowCountAt, quint32(m_rows));
        // Free space is the gap between the offset table's end and the lowest row. One 100-byte
        // row on a Jet 4 page gives 3996 - 16 = 3980.
        put16(m_page, 2, quint32(m_low - (m_f.rowCountAt + 2 + 2 * m_rows)));
        QByteArray page = m_page;
        reset();
        return page;
    }

private:
    void reset()
    {
        m_page = QByteArray(m_f.pageSize, '\0');
        // Each fresh page gets its first two header bytes and the owner's definition page number.
        m_page[0] = 0x01;
        m_page[1] = 0x01;
        put32(m_page, m_f.ownerAt, m_owner);
        m_low = m_f.pageSize;
        m_rows = 0;
    }
    Format m_f;
    quint32 m_owner;
    QByteArray m_page;
    int m_low = 0;
    int m_rows = 0;
};

struct Placed {
    quint32 tdef = 0;
    quint32 firstData = 0;
    quint32 dataPages = 0;
    qint64 rows = 0;
    quint32 usedMap = 0; // page/row pointers
    quint32 freeMap = 0;
};

QByteArray mapRow(quint32 first, quint32 pages, int minimumBitmap)
{
    QByteArray row;
    row.append(char(0));
    append32(row, first);
    // A zero byte, the first page number, then a bitmap with bit i for page first+i, at least
    // minimumBitmap bytes long. Ten pages set bits 0 to 9 across two bytes of a 64-byte Jet 4
    // bitmap.
    QByteArray bitmap(std::max<int>(minimumBitmap, int((pages + 7) / 8)), '\0');
    for (quint32 i = 0; i < pages; ++i)
        bitmap[i / 8] = char(static_cast<unsigned char>(bitmap[i / 8]) | (1 << (i % 8)));
    return row.append(bitmap);
}

// One descriptor per column, then all names, then the table fields of the page header. Returns an
// empty array when the definition exceeds the page, which Write reports.
QByteArray tdefPage(const Format& f, const QList<Column>& cols, const Placed& p, bool system, int codePage)
{
    const Layout l = layoutOf(cols);
    QByteArray page(f.pageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    const int n = int(cols.size());
    const bool autoNumber = std::any_of(cols.cbegin(), cols.cend(), [](const Column& c) { return c.autoNumber; });
    QByteArray body;
    for (int c = 0; c < n; ++c) {
        const Column& col = cols.at(c);
        const int size = fixedSize(col.type);
        // Text length is in bytes, so Jet 4 doubles the characters for UCS-2; fixed types use
        // their size, and Memo and Bool use 0.
        const int length = col.type == Text ? (f.jet4 ? 2 * col.chars : col.chars) : std::max(size, 0);
        // Bit 0x02 is always set, 0x01 marks a fixed-size type and 0x04 an auto-number column.
        quint8 flags = 0x02;
        if (size >= 0)
            flags |= 0x01;
        if (col.autoNumber)
            flags |= 0x04;
        QByteArray d;
        d.append(char(col.type));
        if (f.jet4)
            append32(d, 0);
        append16(d, quint32(c));
        // The column number is written on both sides of the variable index; fixed columns write
        // variable index 0.
        append16(d, quint32(std::max(l.varIndex.at(c), 0)));
        append16(d, quint32(c));
        append16(d, col.type == Text || col.type == Memo ? 0x0409 : 0);
        // Jet 3 carries the code page in each descriptor; Jet 4 writes zero there.
        append16(d, f.jet4 ? 0 : quint32(codePage));
        if (!f.jet4)
            append16(d, 0);
        d.append(char(flags));
        if (f.jet4) {
            d.append(char(col.type == Text || col.type == Memo ? 1 : 0));
            append32(d, 0);
        }
        append16(d, quint32(std::max(l.offsetF.at(c), 0)));
        append16(d, quint32(length));
        body.append(d);
    }
    // Names follow all descriptors in column order: Jet 4 uses a 16-bit byte length and UCS-2
    // units, Jet 3 a one-byte length and code-page bytes.
    for (const Column& col : cols) {
        if (f.jet4) {
            QByteArray name;
            for (QChar ch : col.name)
                append16(name, ch.unicode());
            append16(body, quint32(name.size()));
            body.append(name);
        } else {
            const QByteArray name = codePageBytes(col.name, codePage);
            body.append(char(name.size())).append(name);
        }
    }
    if (f.jet4)
        append16(body, 0xFFFF);
    const int start = f.jet4 ? 0x3F : 0x2B;
    if (f.jet4) {
        // The stored value is the end of the definition, start plus body.
        put32(page, 0x08, quint32(start + body.size()));
        put32(page, 0x10, quint32(p.rows));
        // Beside the row count the header holds the count plus one, as does the Jet 3 branch.
        put32(page, 0x14, quint32(p.rows + 1));
        page[0x18] = char(autoNumber ? 1 : 0);
        // The catalog's definition is the only one written with the system marker byte.
        page[0x28] = char(system ? 0x53 : 0x4E);
        put16(page, 0x29, quint32(n));
        put16(page, 0x2B, quint32(l.varCount));
        put16(page, 0x2D, quint32(n));
        put32(page, 0x37, p.usedMap);
        put32(page, 0x3B, p.freeMap);
    } else {
        page[2] = 'V';
        page[3] = 'C';
        put32(page, 0x08, quint32(start + body.size()));
        put32(page, 0x0C, quint32(p.rows));
        put32(page, 0x10, quint32(p.rows + 1));
        page[0x14] = char(system ? 0x53 : 0x4E);
        put16(page, 0x15, quint32(n));
        put16(page, 0x17, quint32(l.varCount));
        put16(page, 0x19, quint32(n));
        put32(page, 0x23, p.usedMap);
        put32(page, 0x27, p.freeMap);
    }
    if (start + body.size() > f.pageSize)
        return {};
    page.replace(start, body.size(), body);
    if (f.jet4)
        put16(page, 0x02, quint32(f.pageSize - start - body.size()));
    return page;
}

QByteArray headerPage(const Format& f, const Options& o)
{
    QByteArray page(f.pageSize, '\0');
    page[1] = 0x01;
    // The 16 bytes copy the text together with its terminating null.
    std::memcpy(page.data() + 4, "Standard Jet DB", 16);
    page[0x14] = char(f.jet4 ? 1 : 0);
    const double created = jetDate(QDateTime(QDate(2010, 3, 1), QTime(8, 0)));
    if (f.jet4) {
        put16(page, 0x3C, 1252);
        put16(page, 0x6E, 0x0409);
        std::memcpy(page.data() + 0x72, &created, sizeof created);
        QByteArray pw(40, '\0');
        for (int i = 0; i < std::min<int>(20, int(o.password.size())); ++i)
            put16(pw, 2 * i, o.password.at(i).unicode());
        if (!o.password.isEmpty()) {
            // The mask is the whole-day part of the creation time; byte i is XORed with the mask's
            // byte i mod 4, low byte first.
            const qint32 mask = qint32(created);
            for (int i = 0; i < 40; ++i)
                pw[i] = char(pw[i] ^ char((mask >> (8 * (i % 4))) & 0xFF));
        }
        page.replace(0x42, 40, pw);
    } else {
        put16(page, 0x3A, 0x0409);
        put16(page, 0x3C, quint32(o.codePage));
    }
    // The keystream covers 126 or 128 bytes from 0x18, which holds every field set above except
    // the version byte; the password bytes are thus masked twice.
    rc4(page, 0x18, f.jet4 ? 128 : 126, QByteArray("\xC7\xDA\x39\x6B", 4));
    return page;
}

const QList<Column>& catalogColumns()
{
    // Eight catalog columns; the list is built once on first use and shared by each call.
    static const QList<Column> cols{{u"Id"_s, Long},         {u"ParentId"_s, Long},   {u"Name"_s, Text, 128},
                                    {u"Type"_s, Int},        {u"DateCreate"_s, DateTime}, {u"DateUpdate"_s, DateTime},
                                    {u"Flags"_s, Long},      {u"LvProp"_s, 0x0B}};
    return cols;
}

} // namespace

bool Write(const QString& path, const QList<Table>& tables, const Options& options, QString* error)
{
    // Stores the message when a pointer was given and yields false, so a failure is a single
    // return.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const Format f = formatOf(options.version);
    QFile file(path);
    // Truncate drops anything a longer earlier file left behind.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return fail(file.errorString());
    auto writePage = [&](quint32 n, const QByteArray& page) {
        // Page n lives at n times the page size; seeking past the end lets the write extend the
        // file.
        return file.seek(qint64(n) * f.pageSize) && file.write(page) == page.size();
    };
    const QByteArray blank(f.pageSize, '\0');
    quint32 next = 4; // 0 header, 1 usage maps, 2 catalog definition, 3 catalog rows
    for (quint32 i = 0; i < next; ++i)
        if (!writePage(i, blank))
            return fail(file.errorString());

    QList<Placed> placed;
    QByteArray row;
    for (const Table& t : tables) {
        Placed p;
        p.tdef = next++;
        // The definition page is reserved blank now and written only after the maps exist.
        if (!writePage(p.tdef, blank))
            return fail(file.errorString());
        p.firstData = next;
        const Layout l = layoutOf(t.columns);
        PagePacker packer(f, p.tdef);
        // A row generator takes precedence over the stored rows, with rowCount giving the number
        // of calls.
        const qint64 count = t.row ? t.rowCount : t.rows.size();
        for (qint64 i = 0; i < count; ++i) {
            // encodeRow sets the error text itself, so false is returned directly.
            if (!encodeRow(t.columns, l, t.row ? t.row(i) : t.rows.at(i), f, options.codePage, row, error))
                return false;
            // A full page is flushed before the row goes in. A table with no rows writes no data
            // page and ends with dataPages 0.
            if (!packer.fits(row)) {
                if (!writePage(next++, packer.take()))
                    return fail(file.errorString());
            }
            packer.add(row);
        }
        if (!packer.empty() && !writePage(next++, packer.take()))
            return fail(file.errorString());
        p.dataPages = next - p.firstData;
        p.rows = count;
        placed.append(p);
    }

    // The catalog's own rows.
    Placed catalog{2, 3, 1, 2 + tables.size(), 0, 0};
    const QDateTime stamp(QDate(2010, 3, 1), QTime(8, 0));
    const qint64 containerId = 0x0F000001;
    QList<QList<QVariant>> catalogRows{
        {containerId, 0x0F000000, u"Tables"_s, 3, stamp, stamp, 0, QVariant()},
        {2, containerId, u"MSysObjects"_s, 1, stamp, stamp, qint64(qint32(0x80000000u)), QVariant()}};
    for (int i = 0; i < tables.size(); ++i)
        catalogRows.append({qint64(placed.at(i).tdef), containerId, tables.at(i).name, 1, stamp, stamp, 0, QVariant()});
    {
        PagePacker packer(f, 2);
        const Layout l = layoutOf(catalogColumns());
        for (const QList<QVariant>& r : catalogRows) {
            if (!encodeRow(catalogColumns(), l, r, f, options.codePage, row, error))
                return false;
            // Catalog rows must all fit on page 3, so an overflow fails instead of taking another
            // page.
            if (!packer.fits(row))
                return fail(u"too many tables for one catalog page"_s);
            packer.add(row);
        }
        if (!writePage(3, packer.take()))
            return fail(file.errorString());
    }

    // Usage maps: the whole file first, then a used and a free map per table, on page 1 and on
    // pages after the data when page 1 is full.
    QList<QByteArray> maps{mapRow(0, std::min<quint32>(next, quint32(f.mapBitmapBytes * 8)), f.mapBitmapBytes)};
    QList<Placed*> owners{&catalog};
    for (Placed& p : placed)
        owners.append(&p);
    for (Placed* p : owners) {
        maps.append(mapRow(p->firstData, p->dataPages, f.mapBitmapBytes));
        maps.append(mapRow(p->firstData, 0, f.mapBitmapBytes));
    }
    QList<quint32> pointers;
    PagePacker mapPacker(f, 0);
    quint32 mapPage = 1;
    for (const QByteArray& m : maps) {
        // A full map page is written and the next one is taken after all data pages. A single map
        // row that fits no empty page is an error.
        if (!mapPacker.fits(m)) {
            if (mapPacker.empty())
                return fail(u"usage map larger than a page"_s);
            if (!writePage(mapPage, mapPacker.take()))
                return fail(file.errorString());
            mapPage = next++;
        }
        // The pointer is page*256 plus the row index, so page 1 row 3 gives 259; the 250-row limit
        // keeps the index below 256.
        pointers.append(mapPage * 256 + quint32(mapPacker.add(m)));
    }
    if (!writePage(mapPage, mapPacker.take()))
        return fail(file.errorString());
    // Map 0 is the whole-file map, so owner i's used map sits at 1+2i and its free map at 2+2i.
    for (int i = 0; i < owners.size(); ++i) {
        owners[i]->usedMap = pointers.at(1 + 2 * i);
        owners[i]->freeMap = pointers.at(2 + 2 * i);
    }

    // Definitions can be written now that row counts and map pointers are known.
    const QByteArray catalogDef = tdefPage(f, catalogColumns(), catalog, true, options.codePage);
    if (catalogDef.isEmpty() || !writePage(2, catalogDef))
        return fail(u"catalog definition does not fit"_s);
    for (int i = 0; i < tables.size(); ++i) {
        const QByteArray def = tdefPage(f, tables.at(i).columns, placed.at(i), false, options.codePage);
        if (def.isEmpty())
            return fail(u"table definition of "_s + tables.at(i).name + u" does not fit a page"_s);
        if (!writePage(placed.at(i).tdef, def))
            return fail(file.errorString());
    }
    // The header goes last, overwriting the blank page 0.
    if (!writePage(0, headerPage(f, options)))
        return fail(file.errorString());
    // A successful flush returns true; otherwise the error text is stored.
    return file.flush() || fail(file.errorString());
}

QList<Table> TablesLike(const QString& sqliteFile, const QStringList& smallIntegers)
{
    QList<Table> out;
    sqlite3* db = nullptr;
    // Opened read-only. A failed open still hands out a handle that must be closed, and the result
    // is then an empty list.
    if (sqlite3_open_v2(QFile::encodeName(sqliteFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    auto column = [db](const QString& sql) {
        QList<QStringList> rows;
        sqlite3_stmt* s = nullptr;
        const QByteArray text = sql.toUtf8();
        // A statement that fails to prepare leaves s null, so the query yields no rows.
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
            rows.append(row);
        }
        sqlite3_finalize(s);
        return rows;
    };
    static const QRegularExpression width(u"\\((\\d+)\\)"_s);
    // Tables come in creation order by rowid, leaving out SQLite's own tables.
    for (const QStringList& t : column(u"select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by rowid"_s)) {
        Table table{t.at(0), {}, {}, 0, {}};
        for (const QStringList& c : column(u"select name, type from pragma_table_info('"_s + t.at(0) + u"')"_s)) {
            const QString name = c.at(0);
            const QString type = c.at(1).toLower();
            // Any type not matched below becomes Text of 255 characters, or of its declared width
            // when one is given in parentheses.
            Column col{name, Text, 255, false};
            // The checks run in order on the lowercased type. An integer column named RID in any
            // case becomes an auto-number Long; any other type containing "int" becomes Int or
            // Long. A type of exactly "text" becomes Memo, while "varchar(40)" becomes Text of 40.
            if (name.compare(u"RID"_s, Qt::CaseInsensitive) == 0 && type.contains(u"int"_s))
                col = {name, Long, 0, true};
            else if (type.contains(u"bool"_s))
                col = {name, Bool};
            else if (type.contains(u"int"_s))
                col = {name, smallIntegers.contains(t.at(0) + u'.' + name) ? Int : Long};
            else if (type.contains(u"real"_s) || type.contains(u"doub"_s))
                col = {name, Double};
            else if (type == u"text"_s)
                col = {name, Memo};
            else if (const auto m = width.match(type); m.hasMatch())
                col.chars = m.captured(1).toInt();
            table.columns.append(col);
        }
        out.append(table);
    }
    sqlite3_close(db);
    return out;
}

Table* Find(QList<Table>& tables, const QString& name)
{
    // The first table whose name matches case-insensitively wins; nullptr when none does.
    for (Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace JetFixture
