#pragma once
// The panel "網站講習清單資料" that the workshop screen's "講習與報名人員匯入" opens over the right-hand
// side of its tabs: the agency's workshops in a grid (row 0 the titles), "下載" imports the chosen
// one, "離開" hides the panel.

#include "webservice/WorkshopImport.h"

#include <QFrame>
#include <QList>
#include <functional>

struct AppContext;
class AgencyClient;
class QTableWidget;

class WorkshopListPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkshopListPanel)
public:
    WorkshopListPanel(AppContext& ctx, AgencyClient& client, QWidget* parent);

    // Runs the import guard, then shows the panel over `tabs` and lists the workshops.
    void open(QWidget* tabs);
    // Imports the chosen row (row 1 when none, or the title row, is chosen).
    void download();

    // After a workshop was imported (the workshop screen lists it again).
    std::function<void()> onImported;

    QTableWidget* grid() const { return m_grid; }
    int chosenRow() const { return m_chosen; }

private:
    void place(QWidget* tabs);
    void list();
    void writeRow(int gridRow, const QStringList& cells, bool title);

    AppContext& m_ctx;
    AgencyClient& m_client;
    QTableWidget* m_grid = nullptr;
    QList<WorkshopListRow> m_rows;
    int m_chosen = 0;
};
