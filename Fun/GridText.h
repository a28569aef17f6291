#pragma once
// Grid sorting and text export that do not need a window.

#include <QString>
#include <QStringList>

// Sort text after a click on a column title: nothing changes (returns `currentSort`) for a column
// without a field name or for lookup/calculated fields ("LOOKUP" inside, "CAL" at the start, any
// case); the same field again sorts descending, any other click sorts ascending.
QString ToggleGridSort(const QString& currentSort, const QString& fieldName);

// A table to export: titles and rows of the columns, with each column's width (0 = hidden,
// -1 = default width). The first column is always written; later ones when their width is above
// 0 or exactly -1.
struct GridTable {
    QStringList titles;
    QList<int> widths;
    QList<QStringList> rows;
};

// Writes the table as UTF-8 text with a byte-order mark, atomically; a field holding the separator,
// a quote or a line break is quoted. Returns the number of data lines written, or -1 with `error`
// filled.
int WriteGridText(const GridTable& table, const QString& separator, const QString& fileName,
                  QString* error = nullptr);

// The question shown after an export: "<n> 筆資料匯出 檔名為<file> 要開啟嗎? ".
QString ExportQuestionText(int count, const QString& fileName);
