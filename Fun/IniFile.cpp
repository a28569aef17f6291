#include "Fun/IniFile.h"

#include "Fun/ErrorText.h"
#include "Fun/Files.h"
#include "Fun/LegacyText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

// The file split into lines, with what it takes to write it back byte for byte.
struct Document {
    bool bom = false;
    bool legacy = false; // the ANSI code page of Traditional Chinese Windows (CP950 / Big5)
    QString eol;
    bool finalBreak = true;
    QStringList lines;
};

QString platformEol()
{
#ifdef Q_OS_WIN
    return u"\r\n"_s;
#else
    return u"\n"_s;
#endif
}

// Profile files ignore blanks and tabs around names and values, nothing else: a trailing
// ideographic space in a Chinese value is part of the value.
QStringView trimBlanks(QStringView s)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!s.isEmpty() && blank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && blank(s.back()))
        s.chop(1);
    return s;
}

bool sameName(QStringView a, QStringView b)
{
    return trimBlanks(a).compare(trimBlanks(b), Qt::CaseInsensitive) == 0;
}

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QStringView name;
    QStringView value;
};

Line classify(const QString& text)
{
    Line line;
    const QStringView t = trimBlanks(text);
    if (t.isEmpty() || t.front() == u';' || t.front() == u'#')
        return line;
    if (t.front() == u'[') {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return line;
        line.kind = Line::Section;
        line.name = trimBlanks(t.sliced(1, close - 1));
        return line;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    line.name = trimBlanks(t.first(eq));
    if (line.name.isEmpty())
        return line;
    line.kind = Line::Key;
    line.value = trimBlanks(t.sliced(eq + 1));
    return line;
}

// Where a key is, or where it would go. Only the first section of a name counts, for reading
// and writing alike, so a written value is always the one read back.
struct Location {
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype insertAfter = -1;
};

Location locate(const QStringList& lines, QStringView section, QStringView key)
{
    Location loc;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = classify(lines.at(i));
        if (line.kind == Line::Section) {
            if (loc.section >= 0)
                break;
            if (sameName(line.name, section))
                loc.section = loc.insertAfter = i;
        } else if (line.kind == Line::Key && loc.section >= 0) {
            if (sameName(line.name, key)) {
                loc.key = i;
                break;
            }
            loc.insertAfter = i;
        }
    }
    return loc;
}

// The file's bytes; a missing file reads as none.
bool readBytes(const QString& path, QByteArray& data, QString* error)
{
    data.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = ErrorText(u"設定檔無法讀取 "_s + QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    data = file.readAll();
    return true;
}

void parse(QByteArray data, Document& doc)
{
    doc = Document{};
    doc.eol = platformEol();
    if (data.startsWith(Bom)) {
        doc.bom = true;
        data.remove(0, Bom.size());
    }
    if (data.isEmpty())
        return;
    QString text = DecodeUtf8OrLegacy(data, &doc.legacy);
    if (text.contains(u"\r\n"_s))
        doc.eol = u"\r\n"_s;
    else if (text.contains(u'\n'))
        doc.eol = u"\n"_s;
    doc.lines = text.split(u'\n');
    doc.finalBreak = doc.lines.last().isEmpty();
    if (doc.finalBreak)
        doc.lines.removeLast();
    for (QString& line : doc.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

bool save(const QString& path, const Document& doc, QByteArray& data, QString* error)
{
    // A file nobody may write is read-only for root as well: the rename would replace it anyway.
    const QFileInfo info(path);
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite))) {
        if (error)
            *error = QDir::toNativeSeparators(path) + u"：設定檔為唯讀，請取消唯讀屬性或確認此帳號有寫入權限"_s;
        return false;
    }
    data.clear();
    if (doc.bom)
        data += Bom;
    QString text = doc.lines.join(doc.eol);
    if (doc.finalBreak && !doc.lines.isEmpty())
        text += doc.eol;
    if (doc.legacy) {
        // Written back as it was read, so the older tools that share the file can still read it.
        // The codec may substitute what it cannot hold instead of failing: a round trip tells.
        QStringEncoder legacy = LegacyEncoder();
        const QByteArray encoded = legacy.encode(text);
        QStringDecoder back = LegacyDecoder();
        if (legacy.hasError() || QString(back.decode(encoded)) != text) {
            if (error)
                *error = QDir::toNativeSeparators(path) + u"：設定值含有 Big5 (CP950) 無法表示的字元，未寫入"_s;
            return false;
        }
        data += encoded;
    } else {
        data += text.toUtf8();
    }

    QString why;
    if (!WriteFileAtomically(path, data, &why)) {
        if (error)
            *error = ErrorText(u"設定檔無法寫入 "_s + QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

// What tells whether the file changed on disk: its identity, size and change times.
struct Stamp {
    bool exists = false;
    qint64 device = 0, inode = 0, size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    Stamp st;
#ifdef Q_OS_UNIX
    struct stat buf {};
    if (::stat(QFile::encodeName(path).constData(), &buf) != 0)
        return st;
    st.exists = true;
    st.device = qint64(buf.st_dev);
    st.inode = qint64(buf.st_ino);
    st.size = qint64(buf.st_size);
    st.modifiedNs = qint64(buf.st_mtim.tv_sec) * 1000000000 + buf.st_mtim.tv_nsec;
    st.changedNs = qint64(buf.st_ctim.tv_sec) * 1000000000 + buf.st_ctim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return st;
    st.exists = true;
    st.size = info.size();
    st.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    st.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return st;
}

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

// A file's times have the disk clock's grain: a change this soon after the last one may carry
// the same times, so such a file is not trusted to be unchanged.
constexpr qint64 SettleNs = 2'000'000'000;

QString lookupKey(QStringView section, QStringView key)
{
    return trimBlanks(section).toString().toCaseFolded() + QChar(0x1f) + trimBlanks(key).toString().toCaseFolded();
}

} // namespace

struct IniFile::Kept {
    QMutex mutex;
    bool valid = false;
    Stamp stamp;
    bool trusted = false; // the stamp tells a later change apart
    Document doc;
    QByteArray raw; // the bytes `doc` was read from or written as
    // The value of each key of the first section of its name, first key of its name.
    QHash<QString, QString> values;

    void settle(const Stamp& s)
    {
        stamp = s;
        const qint64 now = nowNs();
        trusted = s.modifiedNs + SettleNs < now && s.changedNs + SettleNs < now;
    }

    void take(const Document& d, const Stamp& s, const QByteArray& bytes)
    {
        doc = d;
        raw = bytes;
        settle(s);
        valid = true;
        values.clear();
        QStringList seen;
        bool counting = false;
        QString section;
        for (const QString& text : std::as_const(doc.lines)) {
            const Line line = classify(text);
            if (line.kind == Line::Section) {
                const QString name = trimBlanks(line.name).toString().toCaseFolded();
                counting = !seen.contains(name);
                if (counting)
                    seen.append(name);
                section = line.name.toString();
            } else if (line.kind == Line::Key && counting) {
                const QString k = lookupKey(section, line.name);
                if (!values.contains(k))
                    values.insert(k, line.value.toString());
            }
        }
    }

    // The file as it is now, read again only when it changed; false when it cannot be read.
    bool current(const QString& path, QString* error)
    {
        const Stamp now = stampOf(path);
        if (valid && trusted && now == stamp)
            return true;
        QByteArray data;
        if (!readBytes(path, data, error)) {
            valid = false;
            return false;
        }
        // A file written moments ago is read again at every use: the same bytes need no parse.
        if (valid && now.exists == stamp.exists && data == raw) {
            settle(now);
            return true;
        }
        Document d;
        parse(data, d);
        take(d, now, data);
        return true;
    }
};

IniFile::IniFile(QString path) : m_path(std::move(path)), m_kept(std::make_shared<Kept>()) {}

QString IniFile::singleLine(const QString& value)
{
    QString out = value;
    out.replace(u"\r\n"_s, u" "_s);
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

QString IniFile::value(const QString& section, const QString& key, bool* found) const
{
    const QMutexLocker lock(&m_kept->mutex);
    if (!m_kept->current(m_path, nullptr)) {
        if (found)
            *found = false;
        return {};
    }
    const auto it = m_kept->values.constFind(lookupKey(section, key));
    if (found)
        *found = it != m_kept->values.constEnd();
    return it != m_kept->values.constEnd() ? *it : QString();
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    bool found = false;
    value(section, key, &found);
    return found;
}

QStringList IniFile::sections() const
{
    const QMutexLocker lock(&m_kept->mutex);
    QStringList out;
    if (!m_kept->current(m_path, nullptr))
        return out;
    for (const QString& text : std::as_const(m_kept->doc.lines)) {
        const Line line = classify(text);
        if (line.kind == Line::Section && !out.contains(line.name.toString(), Qt::CaseInsensitive))
            out.append(line.name.toString());
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    const QMutexLocker lock(&m_kept->mutex);
    QStringList out;
    if (!m_kept->current(m_path, nullptr))
        return out;
    bool inSection = false;
    for (const QString& text : std::as_const(m_kept->doc.lines)) {
        const Line line = classify(text);
        if (line.kind == Line::Section) {
            if (inSection)
                break;
            inSection = sameName(line.name, section);
        } else if (line.kind == Line::Key && inSection
                   && !out.contains(line.name.toString(), Qt::CaseInsensitive)) {
            out.append(line.name.toString());
        }
    }
    return out;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value, QString* error)
{
    return setValues({Entry{section, key, value}}, error);
}

bool IniFile::setValues(const QList<Entry>& entries, QString* error)
{
    const QMutexLocker lock(&m_kept->mutex);
    // A file that exists but cannot be read is not replaced: its content would be lost.
    if (!m_kept->current(m_path, error))
        return false;
    Document doc = m_kept->doc;

    for (const Entry& e : entries) {
        const QString section = singleLine(e.section);
        const QString key = singleLine(e.key);
        if (trimBlanks(section).isEmpty() || trimBlanks(key).isEmpty() || key.contains(u'=')) {
            if (error)
                *error = u"invalid setting name ["_s + section + u"] "_s + key;
            return false;
        }
        const QString value = singleLine(e.value);
        const Location loc = locate(doc.lines, section, key);
        if (loc.key >= 0) {
            // Keep the key as spelled in the file; only the value changes.
            QString& line = doc.lines[loc.key];
            line = line.left(line.indexOf(u'=') + 1) + value;
        } else if (loc.section >= 0) {
            doc.lines.insert(loc.insertAfter + 1, key + u'=' + value);
        } else {
            doc.lines.append(u'[' + section + u']');
            doc.lines.append(key + u'=' + value);
            doc.finalBreak = true;
        }
    }
    // Every value was there already: the file is not touched.
    if (doc.lines == m_kept->doc.lines && doc.finalBreak == m_kept->doc.finalBreak)
        return true;
    QByteArray written;
    if (!save(m_path, doc, written, error))
        return false;
    // What was just written is what the next read gets, unless the file changes again.
    m_kept->take(doc, stampOf(m_path), written);
    return true;
}
