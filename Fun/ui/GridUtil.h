#pragma once
// Grid and tab helpers shared by the screens.

#include <QString>

class Prompter;
class QTabWidget;
class QTableView;

// Exports the rows of the view's model (columns hidden or of width 0 are skipped, the first is
// always written) as UTF-8 text with BOM, atomically. When `askToOpen`, asks
// "<n> 筆資料匯出 檔名為<file> 要開啟嗎? " with "開啟" / "取消" and opens the file on "開啟".
// Returns false when the file could not be written (reported through the prompter).
bool ExportGridText(const QTableView* grid, const QString& separator, const QString& fileName, bool askToOpen,
                    Prompter& prompter);

// Draws the active tab highlighted and the others plain; call after every page change.
void HighlightActiveTab(QTabWidget* pages);
