#include "Fun/GridText.h"

#include "Fun/Files.h"

using namespace Qt::StringLiterals;

QString ToggleGridSort(const QString& currentSort, const QString& fieldName)
{
    if (fieldName.isEmpty() || fieldName.contains(u"LOOKUP"_s, Qt::CaseInsensitive)
        || fieldName.startsWith(u"CAL"_s, Qt::CaseInsensitive))
        return currentSort;
    return currentSort == fieldName ? fieldName + u" DESC"_s : fieldName;
}

int WriteGridText(const GridTable& table, const QString& separator, const QString& fileName, QString* error)
{
    auto shown = [&](int col) {
        if (col == 0)
            return true;
        const int w = col < table.widths.size() ? table.widths.at(col) : -1;
        return w > 0 || w == -1;
    };
    auto line = [&](const QStringList& cells) -> QString {
        QString out;
        for (int c = 0; c < table.titles.size(); ++c) {
            if (!shown(c))
                continue;
            if (c > 0)
                out += separator;
            out += c < cells.size() ? cells.at(c) : QString();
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
    return int(table.rows.size());
}

QString ExportQuestionText(int count, const QString& fileName)
{
    return QString::number(count) + u" 筆資料匯出 檔名為"_s + fileName + u" 要開啟嗎? "_s;
}
