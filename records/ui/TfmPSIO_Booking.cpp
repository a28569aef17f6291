/*
 * A modal dialog for browsing and correcting a workshop's card sign-in and sign-out records: a
 * button bar, a row of search boxes, count labels, a grid over SignBrowserModel and a floating
 * photo of the current row. FormActivate hands the workshop key to m_browser, fills the workshop
 * number box, runs the query and then shows or hides the picture. A change typed into the grid
 * stays in the model as one pending edit. storePendingEdit writes it through m_browser.updateSign
 * and reloads, which happens before a query, when the cursor leaves the edited row, on a new sort
 * order and when the dialog closes. Double-clicking a box in m_dateEdits fills in today's date,
 * and its context menu opens the date picker hook.
 */
#include "records/ui/TfmPSIO_Booking.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormFilter.h"
#include "Fun/ui/FormGeometry.h"
#include "Fun/ui/GridUtil.h"
#include "admin/ui/TFm_Help.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/TDM.h"
#include "app/VersionCaption.h"
#include "workshop/ui/TDialog_Date.h"
#include "records/SignBrowserModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// togglePictureSize picks between these two sizes by testing the width against 150, which lies
// between the small width of 120 and the large width of 360.
const QSize kSmallPicture(120, 90);
const QSize kLargePicture(360, 270);

// Stand-in when the program folder has no "unSign.jpg".
QPixmap placeholderPicture(const QSize& size)
{
    // A grey fill with a border and both diagonals; the rectangle shrinks by one pixel so the
    // right and bottom edges land inside the pixmap.
    QPixmap pm(size);
    pm.fill(Qt::lightGray);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.drawLine(pm.rect().topLeft(), pm.rect().bottomRight());
    p.drawLine(pm.rect().topRight(), pm.rect().bottomLeft());
    return pm;
}

} // namespace

TfmPSIO_Booking::TfmPSIO_Booking(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_browser(ctx)
{
    setObjectName(FormGeometry::FmPSIOBooking.form.toString());
    setWindowTitle(u"報名刷卡簽到退明細資料"_s);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    auto addButton = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        m_buttons.append(b);
        bar->addWidget(b);
        return b;
    };
    // The navigator buttons go into m_buttons first, and they move through moveTo so the photo
    // follows the row.
    m_buttons << AddRecordNavigator(bar, [this] { return m_grid; }, [this](int row) { moveTo(row); });
    connect(addButton(u"刪除"_s), &QPushButton::clicked, this, &TfmPSIO_Booking::deleteClicked);
    connect(addButton(u"  取消  "_s), &QPushButton::clicked, this, &TfmPSIO_Booking::cancelClicked);
    // Without an openHelp hook the button does nothing.
    connect(addButton(u"說明"_s), &QPushButton::clicked, this, [this] {
        if (shared.openHelp)
            shared.openHelp(u"刷卡明細"_s, u"多筆瀏覽"_s);
    });
    // accept ends in done, which stores any pending edit and saves the geometry before closing.
    connect(addButton(u"離開"_s), &QPushButton::clicked, this, &QDialog::accept);
    bar->addStretch();

    // Search boxes; each takes part in the query by its hint.
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);
    m_searchPanel = new QWidget(this);
    upper->addWidget(m_searchPanel, 1);
    auto* search = new QGridLayout(m_searchPanel);
    int col = 0;
    // Each box is named by its hint, which is how searchEdit and searchCombo find it later. The
    // caption goes in grid row 0 and the box in row 1, and col moves one step per box.
    auto addEdit = [&](const QString& caption, const QString& hint) {
        search->addWidget(new QLabel(caption, m_searchPanel), 0, col);
        auto* e = new QLineEdit(m_searchPanel);
        e->setObjectName(hint);
        SetSearchHint(e, hint);
        search->addWidget(e, 1, col++);
        return e;
    };
    auto addCombo = [&](const QString& caption, const QString& hint, const QStringList& items) {
        search->addWidget(new QLabel(caption, m_searchPanel), 0, col);
        auto* c = new QComboBox(m_searchPanel);
        c->setObjectName(hint);
        c->addItems(items);
        SetSearchHint(c, hint);
        search->addWidget(c, 1, col++);
        return c;
    };
    addEdit(u"電腦"_s, u"DOOR"_s)->setMaximumWidth(50);
    addEdit(u"學員編號"_s, u"IDNO"_s);
    addEdit(u"姓名"_s, u"Booking->NAME"_s);
    // m_dateEdits gathers the date, time and clock-check boxes; all three get this dialog's event
    // filter for double-click and context menu.
    m_dateEdits << addEdit(u"日期"_s, u"IODATE"_s) << addEdit(u"時間"_s, u"IOTIME"_s);
    m_kind = addCombo(u"卡別"_s, u"IOTYPE"_s, SignBrowser::kindItems());
    addCombo(u"方式"_s, u"IOWay"_s, SignBrowser::wayItems());
    // Room for a whole workshop number.
    QLineEdit* indexKey = addEdit(u"講習編號"_s, u"INDEX_KEY"_s);
    // Thirteen zero digits plus 12 pixels of margin.
    indexKey->setMinimumWidth(indexKey->fontMetrics().horizontalAdvance(u"0000000000000"_s) + 12);
    m_dateEdits << addEdit(u"校時"_s, u"NTP"_s);
    for (QLineEdit* e : m_dateEdits)
        e->installEventFilter(this);
    // The last entry is the clock-check box added just above.
    m_dateEdits.last()->setMaximumWidth(50);

    auto* query = new QPushButton(u"查詢"_s, m_searchPanel);
    auto* clear = new QPushButton(u"條件清除"_s, m_searchPanel);
    m_buttons << query << clear;
    // The query and clear buttons take the two grid cells after the last search box.
    search->addWidget(query, 1, col);
    search->addWidget(clear, 1, col + 1);
    connect(query, &QPushButton::clicked, this, &TfmPSIO_Booking::runQuery);
    connect(clear, &QPushButton::clicked, this, &TfmPSIO_Booking::clearConditions);

    auto* countRow = new QHBoxLayout;
    // Six labels, k from 0 to 5; runQuery fills only as many as both the labels and the browser's
    // list allow.
    for (int k = 0; k <= 5; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(u"countLabel"_s + QString::number(k));
        m_counts.append(l);
        countRow->addWidget(l);
    }
    countRow->addStretch();
    // Spans every search column plus the two button columns.
    search->addLayout(countRow, 2, 0, 1, col + 2);

    m_picture = new QLabel(this);
    m_picture->setObjectName(u"picture"_s);
    m_picture->setFixedSize(kSmallPicture);
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::Box);
    // The filter turns a double-click on the picture into a size toggle.
    m_picture->installEventFilter(this);
    // The layout keeps room for the small picture; the picture itself floats over the screen so
    // that the large one can reach down over the grid.
    m_pictureSlot = new QWidget(this);
    // Only the small size is reserved here, so the large picture overflows the slot instead of
    // stretching the layout.
    m_pictureSlot->setFixedSize(kSmallPicture);
    upper->addWidget(m_pictureSlot, 0, Qt::AlignTop | Qt::AlignRight);

    m_grid = new QTableView(this);
    m_model = new SignBrowserModel(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    top->addWidget(m_grid, 1);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmPSIO_Booking::titleClicked);
    // A row change can trigger storing the pending edit; see rowChanged.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                rowChanged(current.row(), previous.row());
            });
}

TfmPSIO_Booking::~TfmPSIO_Booking() = default;

// Looks the box up by its object name, which is its hint; findChild returns null when no box has
// that name.
QLineEdit* TfmPSIO_Booking::searchEdit(const QString& hint) const
{
    return m_searchPanel->findChild<QLineEdit*>(hint);
}

QComboBox* TfmPSIO_Booking::searchCombo(const QString& hint) const
{
    return m_searchPanel->findChild<QComboBox*>(hint);
}

// Returns the first button whose text matches exactly, or null. placePicture depends on the query
// and clear captions being found.
QPushButton* TfmPSIO_Booking::button(const QString& caption) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfmPSIO_Booking::openFor(const QString& workshopKey)
{
    FormActivate(workshopKey);
    exec();
}

void TfmPSIO_Booking::FormActivate(const QString& workshopKey)
{
    // The key and the workshop number box are set before runQuery so the first query already
    // filters by this workshop.
    m_key = workshopKey;
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmPSIOBooking);
    setWindowTitle(u"報名刷卡簽到退明細資料 版本："_s + u"客製版"_s + VersionCaption());
    m_browser.setWorkshopKey(workshopKey);
    searchEdit(u"INDEX_KEY"_s)->setText(m_browser.courseId());
    runQuery();
    m_picture->setVisible(m_browser.photosOn());
    m_pictureSlot->setVisible(m_browser.photosOn());
    placePicture();
    const QString kind = m_kind->currentText();
    m_kind->clear();
    m_kind->addItems(SignBrowser::kindItems());
    // The kind list is refilled while the previous choice is kept. If that text is gone, findText
    // gives -1 and qMax turns it into the first item.
    m_kind->setCurrentIndex(qMax(0, m_kind->findText(kind)));
}

void TfmPSIO_Booking::runQuery()
{
    // The pending edit has to be stored before the model is rerun, because the rerun replaces the
    // rows it belongs to.
    storePendingEdit();
    const QList<SearchInput> inputs = CollectSearchInputs(m_searchPanel);
    m_model->run(m_browser.query(inputs), m_ctx.dm.Con1());
    if (m_model->lastError().isValid())
        m_ctx.prompter.message(m_model->lastError().text(), Prompter::Kind::Error);
    applyColumns();
    const QStringList labels = m_browser.countLabels(inputs);
    for (int k = 0; k < m_counts.size() && k < labels.size(); ++k)
        m_counts.at(k)->setText(labels.at(k));
    // Selects the first row when there is one; on an empty result it still refreshes the photo.
    moveTo(0);
}

void TfmPSIO_Booking::clearConditions()
{
    // Only these four boxes and two combos are reset. The time and clock-check boxes keep their
    // text, and the query is not rerun.
    for (const QString& hint : {u"Booking->NAME"_s, u"DOOR"_s, u"IODATE"_s, u"IDNO"_s})
        searchEdit(hint)->clear();
    for (const QString& hint : {u"IOTYPE"_s, u"IOWay"_s})
        searchCombo(hint)->setCurrentIndex(0);
    searchEdit(u"INDEX_KEY"_s)->setText(m_browser.courseId());
}

void TfmPSIO_Booking::applyColumns()
{
    m_grid->setTextElideMode(Qt::ElideRight);
    // A column is shown only when its field appears in gridColumns. Its position there indexes
    // titles and widths, so all three lists must keep the same order.
    const QStringList shown = SignBrowser::gridColumns();
    const QStringList titles{u"電腦"_s, m_browser.storeKind(), u"姓名"_s, u"日期"_s, u"時間"_s,
                             u"卡別"_s, u"方式"_s, u"講習編號"_s, u"校時"_s};
    const QList<int> widths{44, 99, 65, 75, 40, 59, 69, 121, 35};
    const QMap<QString, QString> hiddenTitles{{u"SEATS"_s, u"座次"_s},
                                              {u"GHourLookup"_s, u"終身學習"_s},
                                              {u"IODateCal"_s, u"日期西元"_s}};
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->fieldOf(c);
        const int at = shown.indexOf(field);
        m_grid->setColumnHidden(c, at < 0);
        if (at < 0) {
            // Hidden columns still get a title, taken from hiddenTitles or else the raw field
            // name.
            m_model->setHeaderData(c, Qt::Horizontal, hiddenTitles.value(field, field));
            continue;
        }
        m_model->setHeaderData(c, Qt::Horizontal, titles.at(at));
        // The design widths, or wider where this font needs it, so times and sign keys are
        // not cut off; never more than twice the design width, so a long name is elided and
        // the columns after it stay on screen.
        const int hint = static_cast<QAbstractItemView*>(m_grid)->sizeHintForColumn(c);
        // With a design width of 65, a hint of 200 is capped to 130, and a hint of 50 gives 65, so
        // the width stays between 65 and 130.
        m_grid->setColumnWidth(c, qMax(widths.at(at), qMin(hint, 2 * widths.at(at))));
    }
}

void TfmPSIO_Booking::reload(int keepRow)
{
    // Reruns the browser's current statement instead of reading the search boxes again, while the
    // counts do come from the boxes as they are now.
    m_model->run(m_browser.statement(), m_ctx.dm.Con1());
    applyColumns();
    const QStringList labels = m_browser.countLabels(CollectSearchInputs(m_searchPanel));
    for (int k = 0; k < m_counts.size() && k < labels.size(); ++k)
        m_counts.at(k)->setText(labels.at(k));
    // The kept row is clamped to the last row. On an empty model this gives -1, which moveTo
    // ignores.
    moveTo(qMin(keepRow, m_model->rowCount() - 1));
}

void TfmPSIO_Booking::moveTo(int row)
{
    // Out-of-range rows leave the selection alone, but the photo is refreshed regardless.
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row, 0));
    showPhoto();
}

void TfmPSIO_Booking::rowChanged(int current, int previous)
{
    // A store is needed only when the pending edit belongs to the row being left.
    if (m_model->hasPendingEdit() && m_model->pendingRow() == previous && previous != current) {
        // Store after the view has finished moving; reloading inside its signal would pull the
        // rows away under it.
        QTimer::singleShot(0, this, [this, current] {
            storePendingEdit();
            moveTo(current);
        });
        return;
    }
    showPhoto();
}

void TfmPSIO_Booking::storePendingEdit()
{
    if (!m_model->hasPendingEdit())
        return;
    // The values are taken and discarded before updateSign so the reload does not see them again.
    // The reload returns to the new current row, or to the edited row when there is none.
    const int row = m_model->pendingRow();
    const int rid = m_model->ridAt(row);
    const QVariantMap values = m_model->pendingValues();
    m_model->discardPending();
    m_browser.updateSign(rid, values);
    reload(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : row);
}

void TfmPSIO_Booking::showPhoto()
{
    // m_shownPhoto stays empty unless a real file is loaded.
    m_shownPhoto.clear();
    if (!m_browser.photosOn())
        return;
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid()) {
        m_picture->clear();
        return;
    }
    const int r = cur.row();
    // The photo path is built from five values of the current row.
    QString file = m_browser.photoFile(m_model->value(r, u"IDNO"_s).toString(), m_model->value(r, u"IODATE"_s).toString(),
                                       m_model->value(r, u"IOTIME"_s).toString(), m_model->value(r, u"IOTYPE"_s).toString(),
                                       m_model->value(r, u"IOWay"_s).toString());
    // The fallback order is the row's own photo, then unSign.jpg in the program folder, then the
    // drawn placeholder.
    if (!QFile::exists(file))
        file = m_ctx.paths.file(u"unSign.jpg"_s);
    QPixmap pm;
    if (QFile::exists(file) && pm.load(file))
        m_shownPhoto = file;
    else
        pm = placeholderPicture(kSmallPicture);
    m_picture->setPixmap(pm);
}

void TfmPSIO_Booking::togglePictureSize()
{
    // A small picture grows to large, and a large one shrinks back.
    m_picture->setFixedSize(m_picture->width() > 150 ? kSmallPicture : kLargePicture);
    placePicture();
}

void TfmPSIO_Booking::placePicture()
{
    // At the right edge, level with the search boxes; a picture that would cover the query
    // button moves below the clear button.
    layout()->activate();
    const QRect slot = m_pictureSlot->geometry();
    // Right-aligned with the slot: with a slot right edge of 799 and a width of 360, the left edge
    // is 440.
    QRect r(QPoint(slot.right() + 1 - m_picture->width(), slot.top()), m_picture->size());
    const QPushButton* query = button(u"查詢"_s);
    const QPushButton* clear = button(u"條件清除"_s);
    const QRect queryRect(query->mapTo(this, QPoint(0, 0)), query->size());
    if (r.intersects(queryRect))
        r.moveTop(clear->mapTo(this, QPoint(0, clear->height())).y() + 2);
    m_picture->setGeometry(r);
    // Raising it keeps the picture above the grid it may overlap.
    m_picture->raise();
}

void TfmPSIO_Booking::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The slot moves with the layout, so the floating picture is placed again after each resize.
    placePicture();
}

void TfmPSIO_Booking::deleteClicked()
{
    // The pending edit is dropped, not stored. The reload happens only when the delete succeeds,
    // staying at the same row index, clamped.
    m_model->discardPending();
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid())
        return;
    if (m_browser.deleteSign(m_model->ridAt(cur.row())))
        reload(cur.row());
}

void TfmPSIO_Booking::cancelClicked()
{
    // Drop the held change and any open cell editor (reset() closes editors without committing).
    const QModelIndex cur = m_grid->currentIndex();
    // The current cell is read before reset, because reset clears the view's current index.
    m_model->discardPending();
    m_grid->reset();
    if (cur.isValid())
        m_grid->setCurrentIndex(m_model->index(cur.row(), cur.column()));
}

void TfmPSIO_Booking::titleClicked(int column)
{
    // Reloads only when the sort text changes, so clicking a column the browser does not sort by
    // changes nothing.
    const QString before = m_browser.sortText();
    m_browser.sortBy(m_model->fieldOf(column));
    if (m_browser.sortText() != before) {
        storePendingEdit();
        reload(0);
    }
}

bool TfmPSIO_Booking::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double-click so the line edit does not also select text.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_picture) {
            togglePictureSize();
            return true;
        }
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && m_dateEdits.contains(e)) {
            e->setText(FormatDateText(u"YYYMMDD"_s, m_ctx.clock.today()));
            return true;
        }
    }
    // The picked text is written back only when pickDate reports success; the menu event is
    // consumed either way.
    if (event->type() == QEvent::ContextMenu && shared.pickDate) {
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && m_dateEdits.contains(e)) {
            QString text = e->text();
            if (shared.pickDate(e, text, u"YYYMMDD"_s))
                e->setText(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPSIO_Booking::done(int result)
{
    // Both accept and reject pass through done, so a pending edit is stored on every close.
    storePendingEdit();
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}
