#pragma once
// Search boxes on screens. A widget takes part in a search when its dynamic property "hint"
// (QString, the column as described in Fun/Search.h) is not empty and its property "showHint"
// (bool) is false or absent. Supported widgets: QLineEdit, QPlainTextEdit/QTextEdit,
// QComboBox (the value is its text before the first ":") and QCheckBox ("-1" when checked).

#include "Fun/Search.h"

#include <utility>

class QGridLayout;
class QPushButton;
class QWidget;

// Marks a widget as a search box for `hint`.
void SetSearchHint(QWidget* widget, const QString& hint, bool showHint = false);

// The taking-part search boxes below `screen`, in creation order, with their values.
QList<SearchInput> CollectSearchInputs(const QWidget* screen);

SqlCondition BuildFormFilter(const QWidget* screen, const SqlCondition& base, const QString& subQueryHead,
                             const QString& inColumn);

// Empties every taking-part search box below `screen`.
void ClearInputs(QWidget* screen);

// The search panel's "查詢" and "條件清除" buttons, placed in row 1 of `grid` at `column` and the
// one after it.
std::pair<QPushButton*, QPushButton*> AddSearchButtons(QWidget* panel, QGridLayout* grid, int column);
