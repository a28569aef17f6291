#include "Fun/ui/GridUtil.h"

#include "Fun/Dialogs.h"
#include "Fun/GridText.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

using namespace Qt::StringLiterals;

bool ExportGridText(const QTableView* grid, const QString& separator, const QString& fileName, bool askToOpen,
                    Prompter& prompter)
{
    const QAbstractItemModel* model = grid->model();
    GridTable table;
    if (model) {
        QAbstractItemModel* m = const_cast<QAbstractItemModel*>(model);
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int c = 0; c < model->columnCount(); ++c) {
            table.titles.append(model->headerData(c, Qt::Horizontal).toString());
            table.widths.append(grid->isColumnHidden(c) ? 0 : grid->columnWidth(c));
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model->columnCount(); ++c)
                row.append(model->index(r, c).data().toString());
            table.rows.append(row);
        }
    }
    QString error;
    const int count = WriteGridText(table, separator, fileName, &error);
    if (count < 0) {
        prompter.message(fileName + u"\n"_s + error, Prompter::Kind::Error);
        return false;
    }
    if (askToOpen
        && MessageWithButtons(prompter, ExportQuestionText(count, fileName), Prompter::Kind::Confirmation,
                              {u"開啟"_s, u"取消"_s}, 1)
               == 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

void HighlightActiveTab(QTabWidget* pages)
{
    QTabBar* bar = pages->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const bool active = i == pages->currentIndex();
        bar->setTabTextColor(i, active ? QColor(0, 0, 160) : QColor(80, 80, 80));
    }
    // Qt has no per-tab font; the style sheet marks the selected tab.
    bar->setStyleSheet(u"QTabBar::tab:selected { font-weight: bold; background: #fff4c0; }"_s);
}

int NavigatorRow(const QString& caption, const QModelIndex& current, int rows)
{
    const int cur = current.isValid() ? current.row() : 0;
    if (caption == u"First")
        return 0;
    if (caption == u"Prior")
        return qMax(0, cur - 1);
    if (caption == u"Next")
        return qMin(rows - 1, cur + 1);
    return rows - 1;
}

QPushButton* ButtonCaptioned(const QList<QPushButton*>& buttons, const QString& caption)
{
    for (QPushButton* b : buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}
