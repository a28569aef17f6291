/*
 * Writes and reads the sign file. FieldText turns one stored value into its text, and Text joins
 * the header and lines with a BOM and CR LF. Read undoes this: it drops the BOM and the header
 * line, then splits each further line, using SplitLine only for lines that hold a quote.
 */
#include "webservice/SignFile.h"

using namespace Qt::StringLiterals;

QString SignFile::FieldText(const QVariant& value, bool wholeNumber)
{
    // Width 9 is a minimum: 42 gives "000000042", while a value with more digits is written in
    // full.
    if (wholeNumber)
        return QStringLiteral("%1").arg(value.isNull() ? 0 : value.toLongLong(), 9, 10, QLatin1Char('0'));
    QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        text = u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
    return text;
}

QByteArray SignFile::Text(const QStringList& columns, const QList<QStringList>& lines)
{
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(64 + lines.size() * 80);
    out += columns.join(u',').toUtf8();
    out += "\r\n";
    for (const QStringList& line : lines) {
        out += line.join(u',').toUtf8();
        out += "\r\n";
    }
    return out;
}

QStringList SignFile::SplitLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == u',') {
            // A quoted field is kept as read, so text after its closing quote stays untrimmed; an
            // unclosed quote runs to the end of the line, commas included.
            fields.append(quoted ? field : field.trimmed());
            field.clear();
            quoted = false;
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = inQuotes = true;
        } else {
            field += c;
        }
    }
    fields.append(quoted ? field : field.trimmed());
    return fields;
}

QList<QStringList> SignFile::Read(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> out;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    // Starts at 1 to skip the header; empty content yields one empty piece and no sign.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringView line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(u'"')) {
            out.append(SplitLine(line.toString()));
            continue;
        }
        // The usual line has no quotes: its fields are plain pieces between commas.
        QStringList fields;
        fields.reserve(FieldCount);
        // tokenize keeps empty pieces, so "a,,b" gives three fields and every field stays at its
        // position.
        for (const QStringView field : line.tokenize(u','))
            fields.append(field.trimmed().toString());
        out.append(fields);
    }
    return out;
}
