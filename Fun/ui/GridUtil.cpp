/*
 * Exports a table view through WriteGridText, marks the current tab of a tab widget, and builds
 * record-navigation buttons whose clicks resolve the grid only when pressed. ExportGridText first
 * copies the model into a GridTable of titles, widths and display texts. It reports a write
 * failure through the Prompter and otherwise may offer to open the file.
 */
#include "Fun/ui/GridUtil.h"

#include "Fun/Dialogs.h"
#include "Fun/GridText.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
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
        // Models that load rows in batches report only the first batch from rowCount, so all
        // batches are fetched first. The cast is needed because fetching changes the model.
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int c = 0; c < model->columnCount(); ++c) {
            table.titles.append(model->headerData(c, Qt::Horizontal).toString());
            // A hidden column is passed with width 0, which is the only way WriteGridText learns
            // of it.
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
    // A negative count from WriteGridText means the write failed, and `error` holds the reason
    // shown under the file name.
    if (count < 0) {
        prompter.message(fileName + u"\n"_s + error, Prompter::Kind::Error);
        return false;
    }
    // Button 0 is "開啟" and default index 1 is "取消", so only an explicit click on "開啟" opens the
    // file. Declining still returns true, because the file was written.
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

QList<QPushButton*> AddRecordNavigator(QBoxLayout* bar, const std::function<QTableView*()>& grid,
                                       const std::function<void(int row)>& moveTo)
{
    enum class Step { First, Prior, Next, Last };
    const struct {
        Step step;
        QString name;
        QString caption;
    } buttons[] = {{Step::First, u"First"_s, u"第一筆"_s},
                   {Step::Prior, u"Prior"_s, u"上一筆"_s},
                   {Step::Next, u"Next"_s, u"下一筆"_s},
                   {Step::Last, u"Last"_s, u"最後一筆"_s}};
    QList<QPushButton*> made;
    for (const auto& def : buttons) {
        auto* b = new QPushButton(def.caption, bar->parentWidget());
        b->setObjectName(def.name);
        bar->addWidget(b);
        made.append(b);
        // Calling `grid` at click time lets the view be built after the bar. Using `b` as the
        // context ends the connection when the button is destroyed.
        QObject::connect(b, &QPushButton::clicked, b, [grid, moveTo, step = def.step] {
            const QTableView* view = grid();
            const int rows = view->model() ? view->model()->rowCount() : 0;
            // Without a model the row count is 0, and without a current index the current row is
            // 0. With 10 rows and row 9 current, Next passes min(9, 10) = 9. With no rows, Next
            // and Last pass -1.
            const int cur = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
            switch (step) {
            case Step::First:
                moveTo(0);
                break;
            case Step::Prior:
                moveTo(qMax(0, cur - 1));
                break;
            case Step::Next:
                moveTo(qMin(rows - 1, cur + 1));
                break;
            case Step::Last:
                moveTo(rows - 1);
                break;
            }
        });
    }
    return made;
}
