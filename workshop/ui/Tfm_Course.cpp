/*
 * Shows the courses of one workshop as a sortable grid on one tab and as a field form on the
 * other, and edits them through CourseRules. reload fetches the rows for m_key in m_sort order and
 * fills the model; showRow copies one row into the fields, and gather reads them back into a
 * CourseRow. The browse/edit/insert state decides which toolbar actions are enabled: typing in a
 * field calls ensureEditing, while moving, sorting, uploading or closing call leaveRow, which
 * posts the row or drops an untouched new one. m_loading is set while code fills widgets, so their
 * change signals neither start editing nor move the current row. openFor runs FormActivate before
 * the modal loop, and done stores pending edits and calls rewriteDateBet for the workshop before
 * closing.
 */
#include "workshop/ui/Tfm_Course.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "Fun/GridText.h"
#include "Fun/Prompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/ComboPick.h"
#include "Fun/ui/FormGeometry.h"
#include "Fun/ui/GridUtil.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/Constants.h"
#include "app/VersionCaption.h"
#include "admin/ui/TFm_Help.h"
#include "workshop/Pickers.h"
#include "workshop/ui/TDialog_Date.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// A grid header paired with the field name that gridTitleClick passes to ToggleGridSort when that
// header is clicked.
struct GridColumn {
    QString title;
    QString field;
};

// Built once on first use. The order must match gridCells and the column widths set in the
// constructor, where the seventh column takes the stretch.
const QList<GridColumn>& gridColumns()
{
    static const QList<GridColumn> columns = {{u"日期"_s, u"DateStart"_s}, {u"課程"_s, u"Subject"_s},
                                              {u"起時"_s, u"TimeStart"_s}, {u"迄時"_s, u"TimeEnd"_s},
                                              {u"時數"_s, u"Hours"_s},     {u"講師"_s, u"teacher"_s},
                                              {u"編號"_s, u"CNo4"_s}};
    return columns;
}

// Cells in the same order as gridColumns, so adding a column means changing both.
QStringList gridCells(const CourseRow& r)
{
    return {r.dateStart, r.subject, r.timeStart, r.timeEnd, r.hours, r.teacher, r.cno4};
}

// NoInsert keeps typed text out of the item list; the items come only from loadDropDowns.
QComboBox* editableBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A maxLength of zero or less leaves the QLineEdit's default limit in place.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(u"color: #808080;"_s);
    return label;
}

void setBoxText(QComboBox* box, const QString& text)
{
    box->setEditText(text);
}

} // namespace

Tfm_Course::Tfm_Course(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_rules(ctx)
{
    setObjectName(FormGeometry::FmCourse.form.toString());
    setWindowTitle(u"課程明細"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    buildToolBar();

    m_pages = new QTabWidget(this);
    m_grid = new QTableView(m_pages);
    m_grid->setObjectName(u"DBGrid1"_s);
    // The column count and the headers both come from gridColumns, so the model and the headers
    // cannot drift apart.
    m_model = new QStandardItemModel(0, int(gridColumns().size()), m_grid);
    for (int c = 0; c < gridColumns().size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, gridColumns().at(c).title);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 100);
    m_grid->setColumnWidth(1, 260);
    for (int c = 2; c < 5; ++c)
        m_grid->setColumnWidth(c, 70);
    m_grid->setColumnWidth(5, 120);
    m_pages->addTab(m_grid, u"多筆瀏覽"_s);
    m_pages->addTab(buildDetailPage(), u"單筆明細"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages, 1);

    connect(m_pages, &QTabWidget::currentChanged, this, [this] { HighlightActiveTab(m_pages); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_pages->setCurrentIndex(1); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfm_Course::gridTitleClick);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Selections made by code (m_loading) and re-selecting the current row are
                // ignored. In Insert state, clicking the row that was current before still leaves
                // the new row.
                if (!m_loading && now.isValid() && (now.row() != m_current || m_state == State::Insert))
                    goTo(now.row());
            });

    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmCourse);
    // m_current is still -1 here, so 修改 and 刪除 start out disabled.
    setState(State::Browse);
}

void Tfm_Course::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The object name is the trimmed caption, so " 刪除 " is named "刪除"; actionFor matches on the
    // text, so it needs the padded caption.
    auto add = [this](const QString& caption, const QString& tip, auto slot) {
        QAction* a = m_toolBar->addAction(caption);
        a->setObjectName(caption.trimmed());
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(u"|◀"_s, u"第一筆"_s, [this] { goTo(0); });
    // goTo clamps the index, so 上一筆 on the first row stays on that row.
    add(u"◀"_s, u"上一筆"_s, [this] { goTo(m_current - 1); });
    add(u"▶"_s, u"下一筆"_s, [this] { goTo(m_current + 1); });
    add(u"▶|"_s, u"最後一筆"_s, [this] { goTo(int(m_rows.size()) - 1); });
    m_toolBar->addSeparator();
    add(u"新增"_s, u"新增"_s, [this] { insertClick(); });
    add(u"修改"_s, u"修改"_s, [this] { editClick(); });
    add(u"確認"_s, u"確認"_s, [this] { post(); });
    add(u" 刪除 "_s, u"刪除"_s, [this] { deleteClick(); });
    add(u"取消"_s, u"取消"_s, [this] { cancelClick(); });
    // Passes the current tab's text as the help topic; the object name is then set to "Help"
    // instead of the caption.
    add(u"說明"_s, u"說明"_s, [this] {
        if (shared.openHelp)
            shared.openHelp(u"課程明細"_s, m_pages->tabText(m_pages->currentIndex()));
    })->setObjectName(u"Help"_s);
    m_toolBar->addSeparator();
    add(u"離開"_s, u"離開"_s, [this] { close(); });
    // When leaveRow refuses the row being edited, nothing is uploaded.
    add(u"課程上傳"_s, u"課程上傳"_s, [this] {
        // What is sent is what is stored: a row being edited is stored first.
        if (onUploadCourses && leaveRow())
            onUploadCourses();
    });
}

// Matches on the visible text and returns the first match, or nullptr; setState finds its actions
// this way.
QAction* Tfm_Course::actionFor(const QString& caption) const
{
    for (QAction* a : m_toolBar->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

QWidget* Tfm_Course::buildDetailPage()
{
    auto* page = new QWidget(m_pages);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    m_cno2 = new QComboBox(page);
    m_cno2->setObjectName(u"CNo2"_s);
    // The blank first item is what showFields selects when a row's cno2 is empty or not in the
    // list.
    m_cno2->addItems({QString(), u"必修"_s, u"選修"_s});
    // Items show "code description" and carry the code as data; gather and showFields work with
    // the data, not the text.
    m_cno4 = new QComboBox(page);
    m_cno4->setObjectName(u"CNo4"_s);
    m_cno4->setMaxVisibleItems(20);
    m_cno4->setMinimumContentsLength(24);
    m_subject = editableBox(page, u"Subject"_s);
    m_subject->setMinimumContentsLength(30);
    m_subject->lineEdit()->setMaxLength(50);
    m_date = lineEdit(page, u"DateStart"_s, 10);
    m_date->setToolTip(u"滑鼠雙擊：今天　右鍵：日期選擇"_s);
    m_timeStart = editableBox(page, u"TimeStart"_s);
    m_timeStart->lineEdit()->setMaxLength(5);
    m_timeEnd = editableBox(page, u"TimeEnd"_s);
    m_timeEnd->lineEdit()->setMaxLength(5);
    m_hours = lineEdit(page, u"Hours"_s, 3);
    // Together with the maximum length of 3, this accepts only whole numbers from 0 to 999.
    m_hours->setValidator(new QIntValidator(0, 999, m_hours));
    m_teacher = editableBox(page, u"teacher"_s);
    m_teacher->lineEdit()->setMaxLength(30);
    m_teacherId = lineEdit(page, u"teacherID"_s, 10);
    m_teacherId->setToolTip(u"滑鼠雙擊：從學員名單帶入"_s);
    m_noonRS = lineEdit(page, u"noonRS"_s, 5);
    m_noonRE = lineEdit(page, u"noonRE"_s, 5);
    m_nightRS = lineEdit(page, u"nightRS"_s, 5);
    m_nightRE = lineEdit(page, u"nightRE"_s, 5);
    m_r1 = lineEdit(page, u"R1"_s, 5);
    m_r2 = lineEdit(page, u"R2"_s, 5);
    m_r3 = lineEdit(page, u"R3"_s, 5);
    m_content = new QPlainTextEdit(page);
    m_content->setObjectName(u"CourseContent"_s);
    // Holds the workshop key; it is set in FormActivate and never shown.
    m_indexKey = lineEdit(page, u"INDEX_KEY"_s);
    m_indexKey->hide();

    auto label = [page](const QString& text) {
        auto* l = new QLabel(text, page);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto pair = [page](QWidget* a, QWidget* b, QWidget* extra = nullptr) {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(new QLabel(u"～"_s, w));
        h->addWidget(b);
        if (extra)
            h->addWidget(extra);
        h->addStretch(1);
        return w;
    };
    auto withHint = [page](QWidget* a, const QString& text) {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(hint(text, w));
        h->addStretch(1);
        return w;
    };

    // r++ on the last cell of each row moves to the next grid row, so inserting a row only needs
    // its own r++.
    int r = 0;
    grid->addWidget(label(u"必選修"_s), r, 0);
    grid->addWidget(m_cno2, r, 1, Qt::AlignLeft);
    grid->addWidget(label(u"編號"_s), r, 2);
    grid->addWidget(m_cno4, r++, 3, Qt::AlignLeft);
    grid->addWidget(label(u"課程名稱"_s), r, 0);
    grid->addWidget(m_subject, r++, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(label(u"日期"_s), r, 0);
    grid->addWidget(withHint(m_date, u"格式2019/05/31"_s), r++, 1);
    grid->addWidget(label(u"上課起時"_s), r, 0);
    grid->addWidget(withHint(m_timeStart, u"格式09:30"_s), r, 1);
    grid->addWidget(label(u"下課時間"_s), r, 2);
    grid->addWidget(m_timeEnd, r++, 3, Qt::AlignLeft);
    grid->addWidget(label(u"核定時數"_s), r, 0);
    grid->addWidget(m_hours, r++, 1, Qt::AlignLeft);
    grid->addWidget(label(u"講師"_s), r, 0);
    grid->addWidget(m_teacher, r, 1, Qt::AlignLeft);
    grid->addWidget(label(u"講師身分證字號"_s), r, 2);
    grid->addWidget(m_teacherId, r++, 3, Qt::AlignLeft);
    grid->addWidget(label(u"午休時段"_s), r, 0);
    grid->addWidget(pair(m_noonRS, m_noonRE, hint(u"格式12:30"_s, page)), r++, 1);
    grid->addWidget(label(u"晚餐時段"_s), r, 0);
    grid->addWidget(pair(m_nightRS, m_nightRE), r++, 1);
    auto* calls = new QWidget(page);
    auto* callsRow = new QHBoxLayout(calls);
    callsRow->setContentsMargins(0, 0, 0, 0);
    for (auto [caption, edit] : {std::pair{u"早點名"_s, m_r1}, {u"下午點名"_s, m_r2}, {u"晚點名"_s, m_r3}}) {
        callsRow->addWidget(new QLabel(caption, calls));
        callsRow->addWidget(edit);
    }
    callsRow->addStretch(1);
    grid->addWidget(label(u"點名時間"_s), r, 0);
    grid->addWidget(calls, r++, 1, 1, 3);
    grid->addWidget(label(u"課程備註"_s), r, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(m_content, r++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The remarks row is the last row, so it takes any extra height.
    grid->setRowStretch(r - 1, 1);

    for (QLineEdit* e : {m_noonRS, m_noonRE, m_nightRS, m_nightRE, m_r1, m_r2, m_r3})
        e->setMaximumWidth(70);
    m_date->setMaximumWidth(110);
    m_hours->setMaximumWidth(60);
    m_timeStart->setMinimumContentsLength(6);
    m_timeEnd->setMinimumContentsLength(6);
    m_teacher->setMinimumContentsLength(12);
    m_teacherId->setMinimumWidth(120);

    // Typing into any field starts editing, as a data-aware form does.
    for (QLineEdit* e :
         {m_date, m_hours, m_teacherId, m_noonRS, m_noonRE, m_nightRS, m_nightRE, m_r1, m_r2, m_r3})
        connect(e, &QLineEdit::textEdited, this, [this] { ensureEditing(); });
    // The editable combos report typing through their line edits; picks from a list go through
    // ComboPick::onPicked just below.
    for (QComboBox* box : {m_subject, m_timeStart, m_timeEnd, m_teacher})
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { ensureEditing(); });
    for (QComboBox* box : {m_cno2, m_cno4, m_subject, m_timeStart, m_timeEnd})
        ComboPick::onPicked(box, this, [this] { ensureEditing(); });
    // Unlike textEdited, textChanged also fires when showFields fills the box; those calls are cut
    // off by m_loading.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            ensureEditing();
    });
    // A new teacher name also refills the teacher ID.
    connect(m_teacher->lineEdit(), &QLineEdit::textEdited, this, &Tfm_Course::teacherChanged);
    ComboPick::onPicked(m_teacher, this, [this] { teacherChanged(); });

    // The date handles clicks, the teacher ID a double click, and the seven time fields a check on
    // leaving; eventFilter sorts them by the watched object.
    m_date->installEventFilter(this);
    m_teacherId->installEventFilter(this);
    for (QLineEdit* e : {m_noonRS, m_noonRE, m_nightRS, m_nightRE, m_r1, m_r2, m_r3})
        e->installEventFilter(this);
    return page;
}

// Looks up by object name, case-sensitive ("R1", not "r1"); an unknown name gives nullptr.
QLineEdit* Tfm_Course::timeEdit(const QString& column) const
{
    for (QLineEdit* e : {m_noonRS, m_noonRE, m_nightRS, m_nightRE, m_r1, m_r2, m_r3})
        if (e->objectName() == column)
            return e;
    return nullptr;
}

void Tfm_Course::openFor(const QString& workshopKey)
{
    FormActivate(workshopKey);
    exec();
}

void Tfm_Course::FormActivate(const QString& workshopKey)
{
    setWindowTitle(u"課程明細  版本："_s + u"客製版"_s + VersionCaption());
    // Codes and drop-down lists are loaded before reload, so showFields can find the row's code
    // and the combos keep the row's text.
    loadSubjectCodes();
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmCourse);
    m_key = workshopKey;
    m_indexKey->setText(m_key);
    // Each activation starts in stored order.
    m_sort.clear();
    setState(State::Browse);
    loadDropDowns();
    // selectRid 0 keeps the default first row unless a row carries rid 0.
    reload(0);
    HighlightActiveTab(m_pages);
}

void Tfm_Course::loadSubjectCodes()
{
    // Clearing and refilling fire change signals; m_loading keeps them from starting an edit.
    m_loading = true;
    m_cno4->clear();
    for (const SubjectCode& c : m_rules.subjectCodes())
        m_cno4->addItem(c.code + u' ' + c.description, c.code);
    m_loading = false;
}

void Tfm_Course::loadDropDowns()
{
    m_loading = true;
    const std::pair<QComboBox*, QString> lists[] = {{m_subject, u"Subject"_s},
                                                    {m_timeStart, u"TimeStart"_s},
                                                    {m_timeEnd, u"TimeEnd"_s},
                                                    {m_teacher, u"teacher"_s}};
    for (const auto& [box, column] : lists) {
        // clear() would wipe the edit text, so it is saved first and put back after refilling.
        const QString text = box->currentText();
        box->clear();
        box->addItems(m_rules.distinctValues(column));
        box->setEditText(text);
    }
    m_loading = false;
}

// Selects the first row by default, or -1 when the list is empty; the last row with a matching rid
// wins. For example, rids [5, 9, 12] with selectRid 9 select index 1.
void Tfm_Course::reload(int selectRid)
{
    m_rows = m_rules.load(m_key, m_sort);
    m_loading = true;
    m_model->setRowCount(0);
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& cell : gridCells(m_rows.at(i)))
            items.append(new QStandardItem(cell));
        m_model->appendRow(items);
        if (m_rows.at(i).rid == selectRid)
            select = i;
    }
    m_loading = false;
    m_current = -1;
    showRow(select);
}

// An out-of-range index (such as -1) shows an empty CourseRow. m_remembered keeps the shown row's
// date, start time and code for ADO_CourseBeforePost.
void Tfm_Course::showRow(int index)
{
    m_current = index;
    const CourseRow row = index >= 0 && index < m_rows.size() ? m_rows.at(index) : CourseRow{};
    m_remembered = {row.dateStart, row.timeStart, row.cno4};
    showFields(row);
    m_loading = true;
    // Selecting while m_loading is set keeps the currentRowChanged handler from calling goTo
    // again.
    if (index >= 0)
        m_grid->selectRow(index);
    else
        m_grid->clearSelection();
    m_loading = false;
}

void Tfm_Course::showFields(const CourseRow& row)
{
    m_loading = true;
    // findText gives -1 for an unknown text; qMax turns that into the blank item 0.
    m_cno2->setCurrentIndex(qMax(0, m_cno2->findText(row.cno2)));
    int code = m_cno4->findData(row.cno4);
    if (code < 0 && !row.cno4.isEmpty()) {
        // A code missing from the list (e.g. an imported one) is still shown.
        m_cno4->addItem(row.cno4, row.cno4);
        code = m_cno4->count() - 1;
    }
    // An empty cno4 gives -1 and clears the selection, and gather then reads an empty code.
    m_cno4->setCurrentIndex(code);
    setBoxText(m_subject, row.subject);
    m_date->setText(row.dateStart);
    setBoxText(m_timeStart, row.timeStart);
    setBoxText(m_timeEnd, row.timeEnd);
    m_hours->setText(row.hours);
    setBoxText(m_teacher, row.teacher);
    m_teacherId->setText(row.teacherId);
    m_noonRS->setText(row.noonRS);
    m_noonRE->setText(row.noonRE);
    m_nightRS->setText(row.nightRS);
    m_nightRE->setText(row.nightRE);
    m_r1->setText(row.r1);
    m_r2->setText(row.r2);
    m_r3->setText(row.r3);
    m_content->setPlainText(row.courseContent);
    m_loading = false;
}

// Starts from m_editRow, so fields without a widget, such as rid, carry over. Only the seven time
// fields are trimmed.
CourseRow Tfm_Course::gather() const
{
    CourseRow r = m_editRow;
    r.cno2 = m_cno2->currentText();
    r.cno4 = m_cno4->currentIndex() >= 0 ? m_cno4->currentData().toString() : QString();
    r.subject = m_subject->currentText();
    r.dateStart = m_date->text();
    r.timeStart = m_timeStart->currentText();
    r.timeEnd = m_timeEnd->currentText();
    r.hours = m_hours->text();
    r.teacher = m_teacher->currentText();
    r.teacherId = m_teacherId->text();
    r.noonRS = m_noonRS->text().trimmed();
    r.noonRE = m_noonRE->text().trimmed();
    r.nightRS = m_nightRS->text().trimmed();
    r.nightRE = m_nightRE->text().trimmed();
    r.r1 = m_r1->text().trimmed();
    r.r2 = m_r2->text().trimmed();
    r.r3 = m_r3->text().trimmed();
    r.courseContent = m_content->toPlainText();
    return r;
}

// Only enables and disables actions; m_state is also set directly by post and cancelClick. haveRow
// reads m_current, so call this after showRow. In Edit, the navigation, 新增, 修改 and 刪除 actions are
// off and 確認 and 取消 are on.
void Tfm_Course::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    const bool haveRow = m_current >= 0;
    for (const QString& caption : {u"|◀"_s, u"◀"_s, u"▶"_s, u"▶|"_s, u"新增"_s})
        if (QAction* a = actionFor(caption))
            a->setEnabled(browsing);
    if (QAction* a = actionFor(u"修改"_s))
        a->setEnabled(browsing && haveRow);
    if (QAction* a = actionFor(u" 刪除 "_s))
        a->setEnabled(browsing && haveRow);
    for (const QString& caption : {u"確認"_s, u"取消"_s})
        if (QAction* a = actionFor(caption))
            a->setEnabled(!browsing);
}

// Runs on the user's first change in a field: it edits the current row, or starts a new one when
// there is none. Calls made while loading or already editing do nothing.
void Tfm_Course::ensureEditing()
{
    if (m_loading || m_state != State::Browse)
        return;
    if (m_current >= 0)
        editClick();
    else
        insertClick();
}

void Tfm_Course::goTo(int index)
{
    if (m_rows.isEmpty())
        return;
    // Clamps, so -1 becomes 0 and any index past the end becomes the last row.
    index = qBound(0, index, int(m_rows.size()) - 1);
    // A new row is no row of the list, so even the row that was current before leaves it.
    if (index == m_current && m_state != State::Insert)
        return;
    // The rid is taken before leaveRow, because a post reloads m_rows and can reorder it.
    const int rid = m_rows.at(index).rid;
    // Scrolling away stores the row being edited first, as a data-aware form does.
    if (m_state != State::Browse && !leaveRow()) {
        // The refused row keeps its edits; the grid points back at it.
        m_loading = true;
        if (m_current >= 0 && m_state != State::Insert)
            m_grid->selectRow(m_current);
        else
            m_grid->selectionModel()->clear();
        m_loading = false;
        return;
    }
    // A stored row may have moved the rows of the list: go to the one chosen.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).rid == rid)
            index = i;
    showRow(index);
    setState(State::Browse);
}

// m_remembered is cleared, so the before-post rules see no earlier values. m_current keeps the
// earlier row, so 取消 goes back to it.
void Tfm_Course::insertClick()
{
    if (m_state != State::Browse)
        return;
    m_editRow = CourseRow{};
    m_remembered = {};
    m_loading = true;
    // Cleared under m_loading, so the row-change handler does not call goTo.
    m_grid->selectionModel()->clear();
    m_loading = false;
    m_pages->setCurrentIndex(1);
    showFields(m_editRow);
    setState(State::Insert);
    m_date->setFocus();
}

// Copies the current row into m_editRow, so gather keeps its rid and any fields without a widget.
void Tfm_Course::editClick()
{
    if (m_state != State::Browse || m_current < 0)
        return;
    m_editRow = m_rows.at(m_current);
    setState(State::Edit);
}

// Browse has nothing to store and reports success. Either rule check can refuse, and only a store
// error is shown here. On success, reload selects the row whose rid matches row.rid as it stands
// after store.
bool Tfm_Course::post()
{
    if (m_state == State::Browse)
        return true;
    CourseRow row = gather();
    if (!m_rules.ADO_CourseBeforePost(row, m_key, m_remembered))
        return false;
    QString error;
    if (!m_rules.store(row, &error)) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return false;
    }
    m_rules.ADO_CourseAfterPost(row, m_key);
    m_state = State::Browse;
    loadDropDowns();
    reload(row.rid);
    setState(State::Browse);
    return true;
}

// In Insert state, m_editRow is an empty CourseRow, so if gather equals an empty row nothing was
// typed: the new row is cancelled instead of posted.
bool Tfm_Course::leaveRow()
{
    if (m_state == State::Insert && gather() == CourseRow{}) {
        cancelClick();
        return true;
    }
    return post();
}

// showRow redraws the current row from m_rows, which drops the edits, or shows empty fields when
// there is no row.
void Tfm_Course::cancelClick()
{
    if (m_state == State::Browse)
        return;
    m_state = State::Browse;
    showRow(m_current);
    setState(State::Browse);
}

void Tfm_Course::deleteClick()
{
    if (m_state != State::Browse || m_current < 0)
        return;
    const CourseRow row = m_rows.at(m_current);
    if (!m_rules.confirmDelete(row))
        return;
    m_rules.remove(row.rid);
    // The next selection comes from the list before reload: the following row, else the previous
    // one, else rid 0. For example, with rids [5, 9, 12] and the last row deleted, 9 is selected.
    const int next = m_current + 1 < m_rows.size() ? m_rows.at(m_current + 1).rid
                     : m_current > 0               ? m_rows.at(m_current - 1).rid
                                                   : 0;
    reload(next);
    setState(State::Browse);
}

// Pending edits are stored first, and a refused row blocks the sort. The current row is found
// again by rid after the re-sort.
void Tfm_Course::gridTitleClick(int column)
{
    if (column < 0 || column >= gridColumns().size())
        return;
    if (m_state != State::Browse && !leaveRow())
        return;
    m_sort = ToggleGridSort(m_sort, gridColumns().at(column).field);
    reload(m_current >= 0 ? m_rows.at(m_current).rid : 0);
    setState(State::Browse);
}

void Tfm_Course::dateDoubleClick()
{
    ensureEditing();
    // Overwrites the date with today in the YYYY/MM/DD format shown by the field's hint.
    m_date->setText(FormatDateText(u"YYYY/MM/DD"_s, m_ctx.clock.today()));
}

void Tfm_Course::dateRightClick()
{
    // pickDate edits text in place; editing starts only when it returns true with a different
    // date.
    if (!shared.pickDate)
        return;
    QString text = m_date->text();
    if (shared.pickDate(m_date, text, QString()) && text != m_date->text()) {
        ensureEditing();
        m_date->setText(text);
    }
}

// Signals that arrive while fields are being filled are ignored, so showing a row does not
// overwrite its stored teacher ID.
void Tfm_Course::teacherChanged()
{
    if (m_loading)
        return;
    ensureEditing();
    fillTeacherId();
}

void Tfm_Course::fillTeacherId()
{
    // Overwrites any typed ID with the lookup for this workshop and teacher name.
    m_teacherId->setText(m_rules.lecturerIdFor(m_key, m_teacher->currentText()));
}

// On invalid text the field warns and takes focus back. The focus is set in a zero-delay timer so
// it runs after the focus change that triggered the check has finished.
bool Tfm_Course::timeFieldLeft(QLineEdit* edit)
{
    if (CourseRules::isTimeFieldTextValid(edit->text()))
        return true;
    m_ctx.prompter.message(u"時間格式有誤"_s, Prompter::Kind::Warning);
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    return false;
}

bool Tfm_Course::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_date) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            dateDoubleClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            dateRightClick();
            return true;
        }
        // Swallowing the right press and the context menu keeps the standard edit menu off the
        // date, so the right click opens only the picker.
        if (event->type() == QEvent::ContextMenu)
            return true;
    } else if (watched == m_teacherId) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ensureEditing();
            fillTeacherId();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Switching to another window or a pop-up does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && !m_loading && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            timeFieldLeft(edit);
    }
    return QDialog::eventFilter(watched, event);
}

// After storing, rewriteDateBet runs for the workshop whenever a key is set, and the geometry is
// saved on every close that gets this far.
void Tfm_Course::done(int result)
{
    // A row in editing is stored first; when it is refused the screen stays open to correct it.
    if (m_state != State::Browse && !leaveRow())
        return;
    if (!m_key.isEmpty())
        m_rules.rewriteDateBet(m_key);
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}
