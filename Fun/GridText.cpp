/*
 * Column-title sort toggling and delimited-text export of a GridTable. WriteGridText builds each
 * line by skipping hidden columns and quoting fields that would break the layout, ending each line
 * with CR LF. It then writes a byte-order mark plus UTF-8 through WriteFileAtomically.
 */
#include "Fun/GridText.h"

#include "Fun/Files.h"

using namespace Qt::StringLiterals;

QString ToggleGridSort(const QString& currentSort, const QString& fieldName)
{
    if (fieldName.isEmpty() || fieldName.contains(u"LOOKUP"_s, Qt::CaseInsensitive)
        || fieldName.startsWith(u"CAL"_s, Qt::CaseInsensitive))
        return currentSort;
    // Example: from "NAME", a click on NAME gives "NAME DESC"; from "NAME DESC" the same click
    // gives "NAME" again, because the texts differ.
    return currentSort == fieldName ? fieldName + u" DESC"_s : fieldName;
}

namespace {

// A field holding the separator, a quote or a line break would shift the columns of its line:
// it is quoted with its quotes doubled. Plain fields stay as they are for existing readers.
QString gridField(const QString& text, const QString& separator)
{
    if ((separator.isEmpty() || !text.contains(separator)) && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

} // namespace

int WriteGridText(const GridTable& table, const QString& separator, const QString& fileName, QString* error)
{
    auto shown = [&](int col) {
        if (col == 0)
            return true;
        // A column with no width entry counts as -1, the default width, and is shown.
        const int w = col < table.widths.size() ? table.widths.at(col) : -1;
        return w > 0 || w == -1;
    };
    auto line = [&](const QStringList& cells) -> QString {
        QString out;
        for (int c = 0; c < table.titles.size(); ++c) {
            if (!shown(c))
                continue;
            // A row shorter than the titles still gets separators for its missing cells, so every
            // line keeps the same number of columns.
            if (c > 0)
                out += separator;
            if (c < cells.size())
                out += gridField(cells.at(c), separator);
        }
        return out + u"\r\n"_s;
    };
    QString text = line(table.titles);
    for (const QStringList& row : table.rows)
        text += line(row);
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    if (!WriteFileAtomically(fileName, bytes, error))
        return -1;
    // Counts every data row, including empty ones; the title line is not counted.
    return int(table.rows.size());
}

QString ExportQuestionText(int count, const QString& fileName)
{
    return QString::number(count) + u" 筆資料匯出 檔名為"_s + fileName + u" 要開啟嗎? "_s;
}
