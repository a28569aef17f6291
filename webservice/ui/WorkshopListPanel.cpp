/*
 * Lists the agency's workshops in a grid, where row 0 holds the titles and grid row r shows
 * element r-1 of the list reply's workshop array. Choosing a row and pressing "下載" hands that row
 * and index to WorkshopImport::Import, then calls onImported. open() must pass the certificate
 * guard before the panel is placed, shown and filled through list(). m_chosen tracks the clicked
 * or current grid row, and m_rows keeps the listed rows in grid order.
 */
#include "webservice/ui/WorkshopListPanel.h"

#include "Fun/Prompter.h"
#include "base/AppContext.h"
#include "webservice/AgencyClient.h"
#include "webservice/CertificateGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Six columns, of which the sixth carries the list reply and is hidden. Only the first five get
// widths.
const QStringList Titles = {u"講習編號"_s, u"講習名稱"_s, u"起始日期"_s, u"結束日期"_s, u"時數"_s, QString()};
const int Widths[] = {127, 296, 96, 92, 71};
const QColor TitleColour(0xAA, 0xBA, 0x6E);
const QColor RowColour(0xC2, 0xC6, 0xAC);
} // namespace

WorkshopListPanel::WorkshopListPanel(AppContext& ctx, AgencyClient& client, QWidget* parent)
    : QFrame(parent), m_ctx(ctx), m_client(client)
{
    setObjectName(u"WorkshopListPanel"_s);
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, RowColour);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(u"網站講習清單資料"_s, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(u"選擇講習後點下載"_s, this));
    bar->addStretch();
    auto* downloadButton = new QPushButton(u"下載"_s, this);
    auto* leaveButton = new QPushButton(u"離開"_s, this);
    bar->addWidget(downloadButton);
    bar->addWidget(leaveButton);
    layout->addLayout(bar);

    m_grid = new QTableWidget(0, int(Titles.size()), this);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, Widths[c]);
    m_grid->setColumnHidden(5, true); // the whole list reply
    layout->addWidget(m_grid, 1);

    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { m_chosen = row; });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // A row of -1 means no cell is current; it is ignored so that the last choice stays.
        if (row >= 0)
            m_chosen = row;
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_chosen = row;
        download();
    });
    connect(downloadButton, &QPushButton::clicked, this, [this] { download(); });
    connect(leaveButton, &QPushButton::clicked, this, [this] { hide(); });
    hide();
}

void WorkshopListPanel::place(QWidget* tabs)
{
    // Over the right-hand side of the tabs, top and right edges aligned with them.
    const QRect area(tabs->mapTo(parentWidget(), QPoint(0, 0)), tabs->size());
    // The five column widths add up to 682, plus 40 of margin, giving 722. For example, an area at
    // x 0 that is 1000 wide has right() 999, so the panel starts at 278 and ends on 999.
    const int width = qMin(area.width(), 127 + 296 + 96 + 92 + 71 + 40);
    setGeometry(area.right() - width + 1, area.top(), width, area.height());
}

void WorkshopListPanel::open(QWidget* tabs)
{
    CertificateGuard guard(m_ctx, m_client);
    // A refused guard leaves the panel hidden and lists nothing.
    if (!guard.pass(CertificateGuard::Operation::ImportWorkshops))
        return;
    if (tabs)
        place(tabs);
    show();
    raise();
    repaint();
    list();
}

void WorkshopListPanel::writeRow(int gridRow, const QStringList& cells, bool title)
{
    for (int c = 0; c < int(Titles.size()); ++c) {
        // Missing cells read as empty text, so an unfilled row still gets fresh empty items that
        // overwrite anything from before.
        auto* item = new QTableWidgetItem(cells.value(c));
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(title ? TitleColour : RowColour);
        item->setForeground(title ? QColor(Qt::white) : QColor(Qt::black));
        m_grid->setItem(gridRow, c, item);
    }
}

void WorkshopListPanel::list()
{
    WorkshopImport import(m_ctx, m_client);
    QList<WorkshopListRow> rows;
    // On failure m_rows and the grid keep the previous listing.
    if (!import.List(&rows))
        return; // the panel stays open
    m_rows = rows;
    // The extra row is for the titles.
    m_grid->setRowCount(int(rows.size()) + 1);
    writeRow(0, Titles, true);
    for (int i = 0; i < rows.size(); ++i) {
        const WorkshopListRow& r = rows.at(i);
        // A workshop that ended a year ago is an empty row (never one left from an earlier listing).
        writeRow(i + 1, r.filled ? QStringList{r.clssno, r.name, r.start, r.end, r.hours, QString::fromUtf8(r.replyText)}
                                 : QStringList{},
                 false);
    }
    // The choice is reset to the title row, which download treats as row 1.
    m_chosen = 0;
}

void WorkshopListPanel::download()
{
    const int row = m_chosen < 1 ? 1 : m_chosen;
    // This covers an empty list, where even row 1 has no workshop, and returns silently.
    if (row > m_rows.size())
        return;
    const WorkshopListRow& chosen = m_rows.at(row - 1);
    if (!chosen.filled) {
        m_ctx.prompter.message(u"這一列沒有可匯入的講習"_s, Prompter::Kind::Warning);
        return;
    }
    WorkshopImport import(m_ctx, m_client);
    // The element index passed is row - 1, the same position in the reply's array that RowFor
    // read.
    if (import.Import(chosen, row - 1) && onImported)
        onImported();
}
