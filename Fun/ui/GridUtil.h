#pragma once
// Grid and tab helpers shared by the screens.

#include <QList>
#include <QString>
#include <functional>

class Prompter;
class QBoxLayout;
class QPushButton;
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

// The record navigator: buttons "第一筆", "上一筆", "下一筆", "最後一筆" (object names "First",
// "Prior", "Next", "Last") added to `bar`; each asks `moveTo` for a row of `grid()` (the grid
// may be built after the bar).
QList<QPushButton*> AddRecordNavigator(QBoxLayout* bar, const std::function<QTableView*()>& grid,
                                       const std::function<void(int row)>& moveTo);
