#pragma once
// Grid and tab helpers shared by the screens.

#include <QList>
#include <QString>
#include <QStringList>

class Prompter;
class QModelIndex;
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

// The navigator buttons of the record screens, in their order.
inline const QStringList NavigatorCaptions{QStringLiteral("First"), QStringLiteral("Prior"), QStringLiteral("Next"),
                                           QStringLiteral("Last")};
// The row navigator button `caption` moves to from `current` (invalid: the first row) among `rows`.
int NavigatorRow(const QString& caption, const QModelIndex& current, int rows);

// The button of `buttons` captioned `caption`; nullptr when there is none.
QPushButton* ButtonCaptioned(const QList<QPushButton*>& buttons, const QString& caption);
