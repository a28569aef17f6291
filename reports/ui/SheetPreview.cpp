/*
 * A modal dialog that shows one page of a PreparedSheet at a time, as an image on a label inside a
 * scroll area. The toolbar buttons, the zoom box and the keys all go through showPage and setZoom.
 * Each of these clamps its argument and then calls render. render asks the sheet for the current
 * page at a resolution derived from the zoom and the screen's pixel ratio, then refreshes the page
 * counter and the zoom box. The sheet is held by reference, so it must outlive the dialog.
 */
#include "reports/ui/SheetPreview.h"

#include "reports/PreparedSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Resolution of a page at 100% zoom. render multiplies it by the zoom and the pixel ratio: 150% on
// a ratio-2 screen asks for 96 × 1.5 × 2 = 288 dpi.
constexpr double ScreenDpi = 96;
// Stored as item data on the zoom box so render can find the entry matching the current zoom.
const QList<int> ZoomSteps = {50, 75, 100, 125, 150, 200, 300};
} // namespace

SheetPreview::SheetPreview(const PreparedSheet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(u"SheetPreview"_s);
    setWindowTitle(u"預覽"_s);
    setModal(true);
    resize(900, 1000);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Buttons appear in the bar in the order this helper is called, so the call order below is the
    // left-to-right order.
    const auto tool = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    tool(u"btnFirst"_s, u"|◀"_s, [this] { showPage(0); });
    // The page number is passed unchecked; showPage clamps it, so Prior on the first page stays on
    // page 0.
    tool(u"btnPrior"_s, u"◀"_s, [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(u"lblPage"_s);
    bar->addWidget(m_pageLabel);
    tool(u"btnNext"_s, u"▶"_s, [this] { showPage(m_page + 1); });
    tool(u"btnLast"_s, u"▶|"_s, [this] { showPage(m_sheet.pageCount() - 1); });
    bar->addSpacing(16);
    // Zooming out from 100% gives 80%, which is not a preset, so render cannot select an entry for
    // it.
    tool(u"btnZoomOut"_s, u"－"_s, [this] { setZoom(m_zoom / 1.25); });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(u"cbZoom"_s);
    for (int z : ZoomSteps)
        m_zoomBox->addItem(QString::number(z) + u'%', z);
    // activated fires only on a user choice, not on render's setCurrentIndex, so syncing the box
    // does not call setZoom again. The item data 125 becomes a zoom of 1.25.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toInt() / 100.0); });
    bar->addWidget(m_zoomBox);
    tool(u"btnZoomIn"_s, u"＋"_s, [this] { setZoom(m_zoom * 1.25); });
    bar->addStretch();
    auto* close = new QPushButton(u"關閉"_s, this);
    close->setObjectName(u"btnClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(close);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(u"pageView"_s);
    // The scroll area takes ownership of the parentless label.
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    // Called last because render uses the view, the page label and the zoom box, which must all
    // exist by now.
    render();
}

void SheetPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(m_sheet.pageCount() - 1);
        return;
    case Qt::Key_Plus:
        setZoom(m_zoom * 1.25);
        return;
    case Qt::Key_Minus:
        setZoom(m_zoom / 1.25);
        return;
    default:
        // Any other key goes to QDialog, which keeps its default handling such as Escape.
        QDialog::keyPressEvent(event);
    }
}

void SheetPreview::showPage(int page)
{
    // qMax keeps the range valid for a sheet without pages: pageCount 0 gives last 0, so the page
    // is 0.
    const int last = qMax(0, m_sheet.pageCount() - 1);
    m_page = qBound(0, page, last);
    render();
}

void SheetPreview::setZoom(double zoom)
{
    // Limits zoom to 25%–400%. Zooming in from 300% gives 375%, and the next step (468.75%) is
    // held at 400%.
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

void SheetPreview::render()
{
    // The image is rendered in physical pixels and tagged with the ratio, so it shows at logical
    // size and stays sharp on high-DPI screens.
    const double ratio = devicePixelRatioF();
    QImage image = m_sheet.pageImage(m_page, ScreenDpi * m_zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the label is sized to the new pixmap for the
    // scroll bars to follow.
    m_view->resize(m_view->sizeHint());
    // Shows "1 / 1" rather than "1 / 0" for an empty sheet.
    m_pageLabel->setText(QString::number(m_page + 1) + u" / "_s + QString::number(qMax(1, m_sheet.pageCount())));
    const int percent = qRound(m_zoom * 100);
    // A zoom of 1.25 finds the 125 entry; 0.8 finds none and falls back to the edit text.
    const int i = m_zoomBox->findData(percent);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    else
        m_zoomBox->setEditText(QString::number(percent) + u'%');
}
