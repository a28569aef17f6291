/*
 * Maintains workshop records in one window: a list tab with search conditions and a result grid, a
 * detail tab with editors, and a toolbar that moves between records and edits them. The search
 * fills m_rows through WorkshopDesk, fillGrid() mirrors it into the model, and moveTo() picks
 * m_row and shows that record. showRecord() stores the shown record as m_shown, the baseline that
 * formRecord() and isUntouchedNew() compare against. Typing switches m_mode from Browse to Edit,
 * or Insert on an empty list, and every navigation first calls leaveRecord(), which saves or
 * refuses. m_loading is held while the code fills widgets, so the signals that fire meanwhile
 * neither start an edit nor move the record.
 */
#include "workshop/ui/TFmSetup.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/Files.h"
#include "Fun/GridText.h"
#include "Fun/Settings.h"
#include "Fun/ui/ComboPick.h"
#include "Fun/ui/FormFilter.h"
#include "Fun/ui/FormGeometry.h"
#include "Fun/ui/GridUtil.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/TDM.h"
#include "base/VersionCaption.h"
#include "base/SignKinds.h"
#include "base/WorkingDatabase.h"
#include "workshop/WorkshopRules.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Grid columns: title and field.
struct GridColumn {
    QString title;
    QString field;
};
// The order must match the indexes in gridValue(); sortByColumn() passes the field names on as
// sort text.
const QList<GridColumn> GridColumns = {
    {u"講習編號"_s, u"CourseId"_s}, {u"梯次"_s, u"Echelon"_s}, {u"名稱"_s, u"Course"_s},
    {u"日期"_s, u"DateStart"_s},    {u"時間"_s, u"TimeStart"_s}, {u"地點"_s, u"Place"_s},
    {u"主辦單位"_s, u"Charge"_s},   {u"講師"_s, u"Teacher"_s}};

// Column 7, and any index outside 0–6, returns the teacher.
QString gridValue(const WorkshopRecord& r, int column)
{
    switch (column) {
    case 0: return r.courseId;
    case 1: return r.echelon;
    case 2: return r.course;
    case 3: return r.dateStart;
    case 4: return r.timeStart;
    case 5: return r.place;
    case 6: return r.charge;
    default: return r.teacher;
    }
}

// Used when today's date is written into the single search date and into the detail date edits.
const QString DateFormat = u"YYYY/MM/DD"_s;

// clear() would drop the typed text, so it is read first and put back; index -1 stops the first
// new item from being selected. A time not in the new list therefore stays shown.
void setComboItems(QComboBox* box, const QStringList& items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace

TFmSetup::TFmSetup(AppContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_desk(ctx)
{
    setObjectName(u"FmSetup"_s);
    setWindowTitle(u"講習基本資料"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolbar();
    layout->addWidget(m_toolbar);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"PageControl1"_s);
    m_pages->addTab(buildListTab(), u"多筆瀏覽查詢"_s);
    m_pages->addTab(buildDetailTab(), u"單筆明細"_s);
    layout->addWidget(m_pages);
    // The call after the connect handles the tab that was already current when the signal was
    // hooked up.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { HighlightActiveTab(m_pages); });
    HighlightActiveTab(m_pages);

    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmSetup);
    // The editors stay disabled until a record is shown.
    showEmpty();
}

TFmSetup::~TFmSetup() = default;

// ---------------------------------------------------------------- building

void TFmSetup::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(u"ToolBar1"_s);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The action is returned so the caller can keep it for updateActions().
    const auto add = [this](const QString& name, const QString& text, auto slot) {
        QAction* a = m_toolbar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actFirst = add(u"actFirst"_s, u"|◀"_s, [this] { moveTo(0); });
    // moveTo() clamps, so Prior on row 0 asks for -1 and lands on row 0 again; Next on the last
    // row stays on the last row.
    m_actPrior = add(u"actPrior"_s, u"◀"_s, [this] { moveTo(m_row - 1); });
    m_actNext = add(u"actNext"_s, u"▶"_s, [this] { moveTo(m_row + 1); });
    // On an empty list this asks for -1, and moveTo() shows the empty form.
    m_actLast = add(u"actLast"_s, u"▶|"_s, [this] { moveTo(int(m_rows.size()) - 1); });
    m_toolbar->addSeparator();
    m_actInsert = add(u"actInsert"_s, u"新增"_s, [this] { beginInsert(); });
    // beginEdit() does nothing while a record is already being edited; on an empty list it starts
    // a new record.
    m_actEdit = add(u"actEdit"_s, u"修改"_s, [this] {
        beginEdit();
        m_pages->setCurrentIndex(1);
    });
    m_actDelete = add(u"actDelete"_s, u"刪除"_s, [this] { deleteRecord(); });
    m_actPost = add(u"actPost"_s, u"確認"_s, [this] { saveRecord(); });
    m_actCancel = add(u"actCancel"_s, u"取消"_s, [this] { cancelRecord(); });
    // The hook is optional; the help topic is the caption of the tab now shown.
    m_actHelp = add(u"actHelp"_s, u"說明"_s, [this] {
        if (shared.openHelp)
            shared.openHelp(u"課程選定"_s, m_pages->tabText(m_pages->currentIndex()));
    });
    m_toolbar->addSeparator();
    m_actClose = add(u"actClose"_s, u"  離  開  "_s, [this] { close(); });
}

QWidget* TFmSetup::buildListTab()
{
    m_listTab = new QWidget;
    auto* v = new QVBoxLayout(m_listTab);
    auto* conditions = new QGridLayout;
    const auto searchEdit = [this](const QString& name, const QString& hint) {
        auto* e = new QLineEdit(m_listTab);
        e->setObjectName(name);
        if (!hint.isEmpty())
            SetSearchHint(e, hint);
        return e;
    };
    m_qCourseId = searchEdit(u"qCourseId"_s, u"CourseId"_s);
    m_qCourse = searchEdit(u"qCourse"_s, u"Course"_s);
    // The single date gets no hint; search() turns its text into the hidden start and end edits,
    // which carry the field hints.
    m_qDate = searchEdit(u"qDate"_s, {});
    m_qDateStart = searchEdit(u"qDateStart"_s, u"DateStart"_s);
    m_qDateEnd = searchEdit(u"qDateEnd"_s, u"DateEnd"_s);
    m_qCharge = searchEdit(u"qCharge"_s, u"Charge"_s);
    m_qTeacher = searchEdit(u"qTeacher"_s, u"Teacher"_s);
    // The filter gives these edits the date picker on right-click and today's date on
    // double-click.
    for (QLineEdit* e : {m_qDate, m_qDateStart, m_qDateEnd})
        e->installEventFilter(this);
    m_qDateStart->setVisible(false);
    m_qDateEnd->setVisible(false);

    m_qDateLabel = new QPushButton(u"日期"_s, m_listTab);
    m_qDateLabel->setObjectName(u"qDateLabel"_s);
    m_qDateLabel->setFlat(true);
    connect(m_qDateLabel, &QPushButton::clicked, this, [this] { toggleDateMode(); });

    auto* dates = new QHBoxLayout;
    dates->addWidget(m_qDate);
    dates->addWidget(m_qDateStart);
    dates->addWidget(m_qDateEnd);

    conditions->addWidget(new QLabel(u"講習編號"_s, m_listTab), 0, 0);
    conditions->addWidget(m_qCourseId, 0, 1);
    conditions->addWidget(new QLabel(u"名稱"_s, m_listTab), 0, 2);
    conditions->addWidget(m_qCourse, 0, 3);
    conditions->addWidget(m_qDateLabel, 0, 4);
    conditions->addLayout(dates, 0, 5);
    conditions->addWidget(new QLabel(u"主辦單位"_s, m_listTab), 1, 0);
    conditions->addWidget(m_qCharge, 1, 1);
    conditions->addWidget(new QLabel(u"講師"_s, m_listTab), 1, 2);
    conditions->addWidget(m_qTeacher, 1, 3);

    auto* searchButton = new QPushButton(u"查詢"_s, m_listTab);
    searchButton->setObjectName(u"btnSearch"_s);
    // An unsaved record is saved before the list is replaced; if the save is refused, no search
    // runs.
    connect(searchButton, &QPushButton::clicked, this, [this] {
        if (leaveRecord())
            search();
    });
    auto* clearButton = new QPushButton(u"條件清除"_s, m_listTab);
    clearButton->setObjectName(u"btnClear"_s);
    connect(clearButton, &QPushButton::clicked, this, [this] { clearConditions(); });
    conditions->addWidget(searchButton, 1, 4);
    conditions->addWidget(clearButton, 1, 5);
    auto* importButton = new QPushButton(u"講習與報名人員匯入"_s, m_listTab);
    importButton->setObjectName(u"btnImport"_s);
    connect(importButton, &QPushButton::clicked, this, [this] {
        // The hook is optional and receives the tab widget.
        if (onImportWorkshops)
            onImportWorkshops(m_pages);
    });
    conditions->addWidget(importButton, 0, 6);
    v->addLayout(conditions);

    m_countLabel = new QLabel(m_listTab);
    m_countLabel->setObjectName(u"lblCount"_s);
    v->addWidget(m_countLabel);

    m_model = new QStandardItemModel(0, int(GridColumns.size()), this);
    for (int c = 0; c < GridColumns.size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, GridColumns.at(c).title);
    m_grid = new QTableView(m_listTab);
    m_grid->setObjectName(u"DBGrid1"_s);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // One width per column, eight in all, matching GridColumns.
    const QList<int> widths = {110, 45, 280, 90, 60, 120, 120, 90};
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColumnWidth(c, widths.at(c));
    // A header click re-runs the search with new sort text instead of sorting the view, so the
    // view's own sort indicator stays off.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortByColumn(c); });
    // Row changes made by the code while m_loading is set are ignored in gridRowChanged().
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChanged(current.row()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_pages->setCurrentIndex(1); });
    v->addWidget(m_grid, 1);
    return m_listTab;
}

QWidget* TFmSetup::buildDetailTab()
{
    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    auto* form = new QGridLayout;
    int row = 0;

    // textEdited comes only from typing, so filling the editors in showRecord() never starts an
    // edit.
    const auto lineEdit = [&](const QString& name) {
        auto* e = new QLineEdit(tab);
        e->setObjectName(name);
        connect(e, &QLineEdit::textEdited, this, [this] { beginEdit(); });
        return e;
    };
    // NoInsert keeps typed text from being added as a new item; picking an item starts an edit,
    // just as typing does.
    const auto comboBox = [&](const QString& name, bool editable) {
        auto* c = new QComboBox(tab);
        c->setObjectName(name);
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        if (editable)
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] { beginEdit(); });
        ComboPick::onPicked(c, this, [this] { beginEdit(); });
        return c;
    };
    const auto label = [&](const QString& text) { return new QLabel(text, tab); };

    m_courseId = lineEdit(u"CourseId"_s);
    m_courseIdHint = label(QString());
    m_echelon = lineEdit(u"Echelon"_s);
    // The echelon holds at most two characters and is hidden together with its label.
    m_echelon->setMaxLength(2);
    auto* echelonLabel = label(u"梯次"_s);
    echelonLabel->setVisible(false);
    m_echelon->setVisible(false);
    m_courseId->setMaximumWidth(200);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_courseId);
    numberRow->addWidget(m_courseIdHint);
    numberRow->addWidget(echelonLabel);
    numberRow->addWidget(m_echelon);
    numberRow->addStretch();
    auto* courseIdLabel = label(u"講習編號"_s);
    courseIdLabel->setObjectName(u"lblCourseId"_s); // shows the upload's progress while it runs
    form->addWidget(courseIdLabel, row, 0);
    form->addLayout(numberRow, row++, 1);

    m_course = lineEdit(u"Course"_s);
    m_course->setMaxLength(100);
    form->addWidget(label(u"名稱"_s), row, 0);
    form->addWidget(m_course, row++, 1);

    m_dateStart = lineEdit(u"DateStart"_s);
    m_dateEnd = lineEdit(u"DateEnd"_s);
    // textChanged also fires on setText(), so the period button follows every shown record as well
    // as typing; ten characters fit the YYYY/MM/DD form.
    for (QLineEdit* e : {m_dateStart, m_dateEnd}) {
        e->setMaxLength(10);
        e->setMaximumWidth(120);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { datesChanged(); });
    }
    m_periodButton = new QPushButton(u"期間日期"_s, tab);
    m_periodButton->setObjectName(u"btnPeriod"_s);
    m_periodButton->setVisible(false);
    connect(m_periodButton, &QPushButton::clicked, this, [this] { openPeriodPanel(); });
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateStart);
    dateRow->addWidget(label(u"～"_s));
    dateRow->addWidget(m_dateEnd);
    dateRow->addWidget(m_periodButton);
    dateRow->addStretch();
    form->addWidget(label(u"起迄日期"_s), row, 0);
    form->addLayout(dateRow, row++, 1);

    m_timeStart = comboBox(u"TimeStart"_s, true);
    m_timeEnd = comboBox(u"TimeEnd"_s, true);
    for (QComboBox* c : {m_timeStart, m_timeEnd}) {
        c->installEventFilter(this);
        // Changing the text clears the remembered warning, so the new text is checked and reported
        // again when the box is left.
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] { m_timeWarnedBox = nullptr; });
    }
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_timeStart);
    timeRow->addWidget(label(u"～"_s));
    timeRow->addWidget(m_timeEnd);
    timeRow->addStretch();
    form->addWidget(label(u"時間"_s), row, 0);
    form->addLayout(timeRow, row++, 1);

    m_place = comboBox(u"Place"_s, true);
    form->addWidget(label(u"地點"_s), row, 0);
    form->addWidget(m_place, row++, 1);
    m_charge = comboBox(u"Charge"_s, true);
    // The edits hold no more than their columns.
    for (const auto& [box, width] : {std::pair{m_timeStart, 11}, {m_timeEnd, 8}, {m_place, 60}, {m_charge, 60}})
        box->lineEdit()->setMaxLength(width);
    form->addWidget(label(u"主辦單位"_s), row, 0);
    form->addWidget(m_charge, row++, 1);

    m_teacher = lineEdit(u"Teacher"_s);
    m_teacher->setMaxLength(50);
    form->addWidget(label(u"講師"_s), row, 0);
    form->addWidget(m_teacher, row++, 1);
    m_teacherId = lineEdit(u"TeacherId"_s);
    m_teacherId->setMaxLength(10);
    m_teacherId->setMaximumWidth(200);
    form->addWidget(label(u"講師身分證字號"_s), row, 0);
    form->addWidget(m_teacherId, row++, 1);

    m_totHours = comboBox(u"TotHours"_s, true);
    m_totHours->setMaximumWidth(80);
    // The list offers 0 to 9, but up to four typed characters are accepted.
    for (int i = 0; i <= 9; ++i)
        m_totHours->addItem(QString::number(i));
    m_totHours->lineEdit()->setMaxLength(4);
    form->addWidget(label(u"核定總時數"_s), row, 0);
    form->addWidget(m_totHours, row++, 1);

    m_cno2 = comboBox(u"CNo2"_s, false);
    m_cno2->setMaximumWidth(80);
    // The leading blank item is the one showRecord() falls back to when a stored value is not in
    // the list.
    m_cno2->addItems({QString(), u"必修"_s, u"選修"_s});
    form->addWidget(label(u"必選修"_s), row, 0);
    form->addWidget(m_cno2, row++, 1);

    m_cno4 = lineEdit(u"CNo4"_s);
    m_cno4->setMaxLength(4);
    m_cno4->setMaximumWidth(80);
    // Typing a code selects its description; the lineEdit() hook also starts the edit.
    connect(m_cno4, &QLineEdit::textEdited, this, [this](const QString& t) { showSubject(t.trimmed()); });
    m_cno4Desc = new QComboBox(tab);
    m_cno4Desc->setObjectName(u"CNo4Desc"_s);
    m_cno4Desc->setMaxVisibleItems(20);
    // Choosing a description writes its code into the code edit through subjectChosen().
    ComboPick::onPicked(m_cno4Desc, this, [this] { subjectChosen(m_cno4Desc->currentIndex()); });
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_cno4);
    codeRow->addWidget(m_cno4Desc, 1);
    form->addWidget(label(u"課程代號"_s), row, 0);
    form->addLayout(codeRow, row++, 1);

    auto* kindRow = new QHBoxLayout;
    // Six boxes whose captions come from SignKinds; setSignKindCaptions() may replace the captions
    // of the last four.
    for (int i = 0; i < 6; ++i) {
        m_kinds[i] = new QCheckBox(SignKinds::caption(QString::number(i)), tab);
        m_kinds[i]->setObjectName(u"SignKind"_s + QString::number(i));
        // clicked() comes from the operator only; a record change sets the boxes silently.
        connect(m_kinds[i], &QCheckBox::clicked, this, [this] { signKindClicked(); });
        kindRow->addWidget(m_kinds[i]);
    }
    kindRow->addStretch();
    form->addWidget(label(u"刷卡種類"_s), row, 0);
    form->addLayout(kindRow, row++, 1);
    // Shown in dark red below the sign-kind boxes.
    auto* rule = label(u"講習只有1個課程且無課程明細者需選定刷卡種類"_s);
    rule->setStyleSheet(u"color: #a00000;"_s);
    form->addWidget(rule, row++, 1);

    left->addLayout(form);
    left->addWidget(buildPeriodPanel());
    left->addStretch();
    h->addLayout(left, 1);

    auto* commands = new QVBoxLayout;
    m_startButton = new QPushButton(u"開始簽到退"_s, tab);
    m_startButton->setObjectName(u"btnStart"_s);
    m_startButton->setMinimumHeight(48);
    connect(m_startButton, &QPushButton::clicked, this, [this] { startKiosk(); });
    commands->addWidget(m_startButton);
    m_courseButton = new QPushButton(u"課程明細"_s, tab);
    m_courseButton->setObjectName(u"btnCourses"_s);
    connect(m_courseButton, &QPushButton::clicked, this, [this] { openCourses(); });
    commands->addWidget(m_courseButton);
    auto* rosterButton = new QPushButton(u"學員名單"_s, tab);
    rosterButton->setObjectName(u"btnRoster"_s);
    connect(rosterButton, &QPushButton::clicked, this, [this] { openRoster(); });
    commands->addWidget(rosterButton);
    auto* signsButton = new QPushButton(u"刷卡明細資料"_s, tab);
    signsButton->setObjectName(u"btnSigns"_s);
    connect(signsButton, &QPushButton::clicked, this, [this] { openSigns(); });
    commands->addWidget(signsButton);
    auto* reportButton = new QPushButton(u"講習課程出勤報表"_s, tab);
    reportButton->setObjectName(u"btnReport"_s);
    connect(reportButton, &QPushButton::clicked, this, [this] { openReport(); });
    commands->addWidget(reportButton);
    auto* adminButton = new QPushButton(u"系統管理"_s, tab);
    adminButton->setObjectName(u"btnSysManager"_s);
    connect(adminButton, &QPushButton::clicked, this, [this] {
        if (onOpenSystemManager)
            onOpenSystemManager();
    });
    commands->addWidget(adminButton);
    m_markButton = new QPushButton(u"簽到資料註記到人員基本資料"_s, tab);
    m_markButton->setObjectName(u"btnMarkPersons"_s);
    m_markButton->setVisible(false);
    connect(m_markButton, &QPushButton::clicked, this, [this] { markPersons(); });
    commands->addWidget(m_markButton);
    auto* certificateButton = new QPushButton(u"【驗自然人憑證】"_s, tab);
    certificateButton->setObjectName(u"btnCertificate"_s);
    connect(certificateButton, &QPushButton::clicked, this, [this] {
        if (onCheckCertificate)
            onCheckCertificate();
    });
    commands->addWidget(certificateButton);
    // The hook is passed as a member pointer and read at click time, so a hook assigned after
    // construction still works and an empty one does nothing.
    const auto serviceButton = [&](const QString& name, const QString& caption, std::function<void()> TFmSetup::*hook) {
        auto* b = new QPushButton(caption, tab);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, hook] {
            if (this->*hook)
                (this->*hook)();
        });
        commands->addWidget(b);
    };
    serviceButton(u"btnUploadRollCall"_s, u"點名紀錄上傳"_s, &TFmSetup::onUploadRollCall);
    serviceButton(u"btnUploadSigns"_s, u"刷卡紀錄上傳彙整"_s, &TFmSetup::onUploadSigns);
    serviceButton(u"btnDownloadSigns"_s, u"刷卡紀錄下載彙整"_s, &TFmSetup::onDownloadSigns);
    serviceButton(u"btnSubmit"_s, u"送件"_s, &TFmSetup::onSubmit);
    commands->addStretch();
    h->addLayout(commands);
    return tab;
}

QWidget* TFmSetup::buildPeriodPanel()
{
    m_periodPanel = new QFrame;
    m_periodPanel->setObjectName(u"PanelPeriod"_s);
    m_periodPanel->setFrameShape(QFrame::StyledPanel);
    // Hidden until openPeriodPanel() fills it.
    m_periodPanel->setVisible(false);
    auto* h = new QHBoxLayout(m_periodPanel);
    m_periodList = new QListWidget(m_periodPanel);
    m_periodList->setObjectName(u"PeriodList"_s);
    // Ticking an item by hand updates the count; the loops that set ticks from code block this
    // signal and update the count themselves.
    connect(m_periodList, &QListWidget::itemChanged, this, [this] { updatePeriodCount(); });
    h->addWidget(m_periodList, 1);

    auto* buttons = new QGridLayout;
    int n = 0;
    // n counts the placed grid cells, two to a row: cell n goes to row n/2, column n%2.
    const auto button = [&](const QString& name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, m_periodPanel);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, n / 2, n % 2);
        ++n;
        return b;
    };
    button(u"btnPeriodAll"_s, u"全選"_s, [this] { setAllPeriod(true); });
    button(u"btnPeriodNone"_s, u"全刪"_s, [this] { setAllPeriod(false); });
    // The group buttons pass exclusive = true and the single-day buttons false;
    // WorkshopRules::tickWeekdays() decides what that changes.
    button(u"btnPeriod135"_s, u"1.3.5"_s, [this] { tickPeriod(u"135"_s, true); });
    button(u"btnPeriod24"_s, u" 2.4"_s, [this] { tickPeriod(u"24"_s, true); });
    button(u"btnPeriodWork"_s, u"工作日"_s, [this] { tickPeriod(u"12345"_s, true); });
    for (int d = 1; d <= 5; ++d) {
        const QString digit = QString::number(d);
        button(u"btnPeriodDay"_s + digit, digit, [this, digit] { tickPeriod(digit, false); });
    }
    m_periodCount = new QLabel(m_periodPanel);
    m_periodCount->setObjectName(u"lblPeriodCount"_s);
    // Ten buttons are placed before this, so n = 10 and the count label goes to row (10+1)/2 = 5,
    // across both columns.
    buttons->addWidget(m_periodCount, (n + 1) / 2, 0, 1, 2);
    // n becomes 5*2+2 = 12, so OK lands at row 6, column 0 and Cancel at row 6, column 1, just
    // below the label.
    n = (n + 1) / 2 * 2 + 2;
    button(u"btnPeriodOk"_s, u"確定"_s, [this] { acceptPeriod(); });
    button(u"btnPeriodCancel"_s, u"取消"_s, [this] { m_periodPanel->setVisible(false); });
    h->addLayout(buttons);
    return m_periodPanel;
}

void TFmSetup::setSignKindCaptions(const QStringList& lastFour)
{
    // Only boxes 2 to 5 are renamed; extra entries are ignored, and a shorter list renames fewer
    // boxes.
    for (int i = 0; i < 4 && i < lastFour.size(); ++i)
        m_kinds[i + 2]->setText(lastFour.at(i));
}

// ---------------------------------------------------------------- activation

void TFmSetup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every showing, not only the first.
    FormActivate();
}

void TFmSetup::FormActivate()
{
    // An unsaved record stays as it is.
    if (m_mode != Mode::Browse)
        return;
    // After the roll-call upload the screen stays as it was (its sheet preview re-activates it).
    if (m_ctx.state.lastUploadKind == AppState::RollCallUploadKind)
        return;

    // The hint shows the length from the desk, while the max length stays at least 1, so a length
    // of 0 still leaves the edit usable.
    const int length = m_desk.courseIdLength();
    m_courseIdHint->setText(u"("_s + QString::number(length) + u"位文數字)"_s);
    m_courseId->setMaxLength(qMax(1, length));

    setWindowTitle(u"講習基本資料  版本："_s + u"客製版"_s + VersionCaption());
    // Each activation returns to the list tab.
    m_pages->setCurrentIndex(0);
    // Today's date is filled in only in single-date mode; the start and end conditions are left as
    // they are.
    if (!m_twoDates)
        m_qDate->setText(FormatDateText(DateFormat, m_ctx.clock.today()));
    m_markButton->setVisible(m_ctx.settings.readBool(Keys::SystemExtension));

    // Without a database location the window stays empty and no search runs.
    if (!WorkingDatabaseLocated(m_ctx.settings)) {
        m_ctx.prompter.message(u"資料庫位置尚未設定"_s, Prompter::Kind::Warning);
        return;
    }
    // An already open connection is reused; a failed open shows the error and skips the lookups
    // and the search.
    if (!m_ctx.dm.Con1().isOpen()) {
        QString error;
        if (!OpenWorkingConnection(m_ctx.dm, m_ctx.settings, &error)) {
            m_ctx.prompter.message(error, Prompter::Kind::Error);
            return;
        }
    }
    // The subject codes and drop-down lists come from the working database, so they are read
    // once it is open.
    loadLookups();
    // Searches with the current conditions, by default today's date.
    search();
}

bool TFmSetup::runModal()
{
    // The local loop below keeps runModal() from returning until closeEvent() quits it.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    // closeEvent() quits this loop through m_loop.
    m_loop = &loop;
    loop.exec();
    // The result is whatever kioskStart holds in the application state when the window closes.
    return m_ctx.state.kioskStart;
}

void TFmSetup::closeEvent(QCloseEvent* event)
{
    // On "yes" the edits are thrown away without saving, and the stored row, or the empty form, is
    // shown again.
    if (m_mode != Mode::Browse) {
        if (!AskYesNo(m_ctx.prompter, u"資料尚未儲存 確定要離開嗎?"_s)) {
            event->ignore();
            return;
        }
        m_mode = Mode::Browse;
        if (m_row >= 0)
            showRecord(m_rows.at(m_row));
        else
            showEmpty();
    }
    // The period panel is hidden and the geometry saved only once the close is going ahead.
    m_periodPanel->setVisible(false);
    SaveFormGeometry(m_ctx.settings, this);
    event->accept();
    if (m_loop)
        m_loop->quit();
}

// ---------------------------------------------------------------- search and grid

void TFmSetup::search()
{
    // In single-date mode the rules turn the one date into start and end conditions in the hidden
    // edits; text they do not accept clears both.
    if (!m_twoDates) {
        const auto conditions = WorkshopRules::dateSearchConditions(m_qDate->text());
        m_qDateStart->setText(conditions ? conditions->first : QString());
        m_qDateEnd->setText(conditions ? conditions->second : QString());
    }
    // The last chosen sort order is kept across searches.
    m_rows = m_desk.search(CollectSearchInputs(m_listTab), m_sortText);
    m_countLabel->setText(u"總筆數:"_s + QString::number(m_rows.size()) + u"     "_s);
    fillGrid();
    // Selects the first result, or shows the empty form when nothing matched.
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void TFmSetup::searchKeeping(qint64 rid)
{
    // When the record with this rid is no longer in the results, the first row chosen by search()
    // stays current.
    search();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).rid == rid) {
            moveTo(i);
            return;
        }
    }
}

void TFmSetup::fillGrid()
{
    // Removing and appending rows moves the grid's current row; m_loading keeps gridRowChanged()
    // from reacting.
    m_loading = true;
    m_model->removeRows(0, m_model->rowCount());
    for (const WorkshopRecord& r : m_rows) {
        QList<QStandardItem*> items;
        for (int c = 0; c < GridColumns.size(); ++c)
            items.append(new QStandardItem(gridValue(r, c)));
        m_model->appendRow(items);
    }
    m_loading = false;
}

void TFmSetup::clearConditions()
{
    // The three date edits are cleared explicitly, including the hidden ones.
    ClearInputs(m_listTab);
    m_qDate->clear();
    m_qDateStart->clear();
    m_qDateEnd->clear();
}

void TFmSetup::toggleDateMode()
{
    m_twoDates = !m_twoDates;
    m_qDate->setVisible(!m_twoDates);
    m_qDateStart->setVisible(m_twoDates);
    m_qDateEnd->setVisible(m_twoDates);
    m_qDateLabel->setText(m_twoDates ? u"起迄日期"_s : u"日期"_s);
    // Switching to two dates clears the single date; switching back does not restore it.
    if (m_twoDates)
        m_qDate->clear();
}

void TFmSetup::sortByColumn(int column)
{
    // An index outside the columns, or an unsaved record that cannot be saved, leaves the order
    // unchanged.
    if (column < 0 || column >= GridColumns.size() || !leaveRecord())
        return;
    // ToggleGridSort() builds the new sort text from the previous one and the column's field name.
    m_sortText = ToggleGridSort(m_sortText, GridColumns.at(column).field);
    m_rows = m_desk.search(CollectSearchInputs(m_listTab), m_sortText);
    fillGrid();
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void TFmSetup::gridRowChanged(int row)
{
    // Selections made by the code, and a click on the current row, are ignored.
    if (m_loading || row == m_row)
        return;
    // A new record saved by leaving it goes to the top of the list and stays current.
    const bool wasInsert = m_mode == Mode::Insert && !isUntouchedNew();
    if (!leaveRecord()) {
        // Stay on the record that could not be saved.
        m_loading = true;
        // Selecting the row again would fire currentRowChanged; m_loading stops that from looping
        // back here.
        m_grid->selectRow(m_row);
        m_loading = false;
        return;
    }
    if (!wasInsert)
        moveTo(row);
}

// ---------------------------------------------------------------- records

void TFmSetup::moveTo(int row)
{
    // Clamps the index: with 5 rows, 7 becomes 4 and -1 becomes 0; an empty list ends at -1.
    if (row >= m_rows.size())
        row = int(m_rows.size()) - 1;
    if (row < 0 && !m_rows.isEmpty())
        row = 0;
    // Moving to another row first saves the open record; if the save is refused, the move is
    // abandoned.
    if (row != m_row && !leaveRecord())
        return;
    m_row = row;
    // Guards the selection signal so gridRowChanged() does not call back into this method.
    m_loading = true;
    if (row >= 0)
        m_grid->selectRow(row);
    else
        m_grid->clearSelection();
    m_loading = false;
    if (row >= 0)
        showRecord(m_rows.at(row));
    else
        showEmpty();
}

void TFmSetup::showEmpty()
{
    // A default record clears every editor; then they are disabled, reversing the enable done in
    // showRecord().
    showRecord(WorkshopRecord{});
    setEditorsEnabled(false);
}

void TFmSetup::showRecord(const WorkshopRecord& r)
{
    // m_loading keeps beginEdit() and the time check idle while the editors are filled.
    m_loading = true;
    // m_shown is the baseline for formRecord() and isUntouchedNew().
    m_shown = r;
    m_signType = r.signType;
    m_dateBet = r.dateBet;
    m_courseId->setText(r.courseId);
    m_echelon->setText(r.echelon);
    m_course->setText(r.course);
    m_dateStart->setText(r.dateStart);
    m_dateEnd->setText(r.dateEnd);
    m_timeStart->setEditText(r.timeStart);
    m_timeEnd->setEditText(r.timeEnd);
    m_place->setEditText(r.place);
    m_charge->setEditText(r.charge);
    m_teacher->setText(r.teacher);
    m_teacherId->setText(r.teacherId);
    m_totHours->setEditText(r.totHours);
    // findText() returns -1 for a value not in the list, which qMax turns into the blank item 0.
    m_cno2->setCurrentIndex(qMax(0, m_cno2->findText(r.cno2)));
    m_cno4->setText(r.cno4);
    showSubject(r.cno4.trimmed());
    m_loading = false;
    setEditorsEnabled(true);
    afterScroll();
}

// The steps after every change of the current record.
void TFmSetup::afterScroll()
{
    // setChecked() does not emit clicked(), so showing the ticks does not start an edit.
    const QList<bool> checks = WorkshopRules::signKindChecks(m_signType);
    for (int i = 0; i < 6; ++i)
        m_kinds[i]->setChecked(checks.at(i));
    // Sets the period button for the new dates and hides a panel built for the previous record.
    datesChanged();
    const WorkshopRecord r = formRecord();
    // The key in the application state follows the shown record only when the desk counts it as
    // chosen.
    if (WorkshopDesk::isChosen(r))
        m_ctx.state.currentWorkshopKey = WorkshopRules::workshopKey(r.courseId, r.echelon);
    // A new record can always have its number typed; a stored one is read-only when the desk
    // reports its number as locked.
    const bool locked = m_mode != Mode::Insert && m_desk.numberLocked(r);
    m_courseId->setReadOnly(locked);
    m_echelon->setReadOnly(locked);
    updateActions();
}

WorkshopRecord TFmSetup::formRecord() const
{
    // Starts from m_shown so fields without an editor, such as rid, pass through unchanged.
    WorkshopRecord r = m_shown;
    r.courseId = m_courseId->text();
    r.echelon = m_echelon->text();
    r.course = m_course->text();
    // The dates, times, hours and subject code are trimmed; the other texts are kept as typed.
    r.dateStart = m_dateStart->text().trimmed();
    r.dateEnd = m_dateEnd->text().trimmed();
    r.dateBet = m_dateBet;
    r.timeStart = m_timeStart->currentText().trimmed();
    r.timeEnd = m_timeEnd->currentText().trimmed();
    r.place = m_place->currentText();
    r.charge = m_charge->currentText();
    r.teacher = m_teacher->text();
    r.teacherId = m_teacherId->text();
    r.totHours = m_totHours->currentText().trimmed();
    r.cno2 = m_cno2->currentText();
    r.cno4 = m_cno4->text().trimmed();
    r.signType = m_signType;
    return r;
}

std::optional<WorkshopRecord> TFmSetup::currentRecord() const
{
    // A record exists while a row is current, or while a new one is being entered.
    if (m_row < 0 && m_mode != Mode::Insert)
        return std::nullopt;
    return formRecord();
}

void TFmSetup::setEditorsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_courseId, m_echelon, m_course, m_dateStart, m_dateEnd, m_timeStart, m_timeEnd, m_place, m_charge,
             m_teacher, m_teacherId, m_totHours, m_cno2, m_cno4, m_cno4Desc, m_kinds[0], m_kinds[1], m_kinds[2],
             m_kinds[3], m_kinds[4], m_kinds[5]})
        w->setEnabled(enabled);
}

void TFmSetup::beginEdit()
{
    // Calls made while the code fills editors, or while a record is already open, change nothing.
    if (m_loading || m_mode != Mode::Browse)
        return;
    if (m_rows.isEmpty() || m_row < 0) {
        // Editing an empty list starts a new record.
        beginInsert();
        return;
    }
    m_mode = Mode::Edit;
    updateActions();
}

void TFmSetup::beginInsert()
{
    // An open record is saved first; a refused save stops the insert.
    if (m_mode != Mode::Browse && !leaveRecord())
        return;
    m_periodPanel->setVisible(false);
    m_mode = Mode::Insert;
    // The desk's new record becomes m_shown, so isUntouchedNew() holds until something is typed.
    showRecord(m_desk.newRecord());
    m_pages->setCurrentIndex(1);
    m_course->setFocus();
}

bool TFmSetup::saveRecord()
{
    if (m_mode == Mode::Browse)
        return true;
    // The time edits are checked on leaving them; a save does not skip that check.
    for (QComboBox* box : {m_timeStart, m_timeEnd})
        if (!checkTimeText(box, false))
            return false;
    WorkshopRecord r = formRecord();
    if (!m_desk.save(r))
        return false; // refused: the record stays in editing
    if (m_mode == Mode::Insert) {
        // A new record goes to the top of the list, and the count is updated to match.
        m_rows.insert(0, r);
        m_countLabel->setText(u"總筆數:"_s + QString::number(m_rows.size()) + u"     "_s);
    } else {
        m_rows[m_row] = r;
    }
    const int row = m_mode == Mode::Insert ? 0 : m_row;
    m_mode = Mode::Browse;
    // Reloaded so a newly typed time, place or organizer appears in the drop-down lists.
    loadLookups();
    fillGrid();
    // With m_row at -1, moveTo() treats the row as new; since the mode is already Browse,
    // leaveRecord() passes and the saved record is shown again.
    m_row = -1;
    moveTo(row);
    return true;
}

bool TFmSetup::isUntouchedNew() const
{
    // True only while inserting with every editor still matching the desk's new record.
    return m_mode == Mode::Insert && formRecord() == m_shown;
}

bool TFmSetup::leaveRecord(bool dropUntouchedNew)
{
    if (m_mode == Mode::Browse)
        return true;
    // An untouched new record is dropped instead of saved; m_row was not changed by the insert, so
    // the previous row is shown again.
    if (dropUntouchedNew && isUntouchedNew()) {
        m_mode = Mode::Browse;
        m_periodPanel->setVisible(false);
        const int row = m_row;
        m_row = -1;
        moveTo(row);
        return true;
    }
    // Any other open record must save; false means it stays open.
    return saveRecord();
}

void TFmSetup::cancelRecord()
{
    if (m_mode == Mode::Browse)
        return;
    if (!AskYesNo(m_ctx.prompter, u"資料尚未儲存 確定要取消嗎?"_s))
        return;
    m_mode = Mode::Browse;
    m_periodPanel->setVisible(false);
    const int row = m_row;
    // Clearing m_row makes moveTo() show the stored record again, even when it is the same row.
    m_row = -1;
    moveTo(row);
}

void TFmSetup::deleteRecord()
{
    // Deleting works only in Browse mode with a current row.
    if (m_mode != Mode::Browse || m_row < 0)
        return;
    if (!m_desk.remove(m_rows.at(m_row)))
        return;
    m_rows.removeAt(m_row);
    m_countLabel->setText(u"總筆數:"_s + QString::number(m_rows.size()) + u"     "_s);
    const int row = m_row;
    fillGrid();
    m_row = -1;
    // Keeps the same index, or the new last row: deleting index 2 of 3 rows moves to min(2, 1) =
    // 1.
    moveTo(qMin(row, int(m_rows.size()) - 1));
}

void TFmSetup::updateActions()
{
    const bool browsing = m_mode == Mode::Browse;
    const bool any = !m_rows.isEmpty();
    // The navigation buttons depend only on the position; a move from an open record still goes
    // through leaveRecord() in moveTo().
    m_actFirst->setEnabled(any && m_row > 0);
    m_actPrior->setEnabled(any && m_row > 0);
    m_actNext->setEnabled(any && m_row < m_rows.size() - 1);
    m_actLast->setEnabled(any && m_row < m_rows.size() - 1);
    m_actInsert->setEnabled(browsing);
    m_actEdit->setEnabled(browsing);
    m_actDelete->setEnabled(browsing && m_row >= 0);
    m_actPost->setEnabled(!browsing);
    m_actCancel->setEnabled(!browsing);
}

// ---------------------------------------------------------------- detail helpers

void TFmSetup::loadLookups()
{
    // The caller's m_loading is restored afterwards, whether it was set or not.
    const bool loading = m_loading;
    m_loading = true;
    // Read before the list is cleared, so the same subject is selected again once the codes are
    // reloaded.
    const QString code = m_cno4->text().trimmed();
    m_cno4Desc->clear();
    for (const auto& [seq, desc] : m_desk.subjectCodes())
        m_cno4Desc->addItem(desc, seq);
    showSubject(code);
    setComboItems(m_timeStart, m_desk.distinctTimes(u"TimeStart"_s));
    setComboItems(m_timeEnd, m_desk.distinctTimes(u"TimeEnd"_s));
    setComboItems(m_place, m_desk.distinctPlaces());
    setComboItems(m_charge, m_desk.distinctCharges());
    m_loading = loading;
}

void TFmSetup::showSubject(const QString& code)
{
    // An empty code, or a code not in the list, leaves no description selected.
    m_cno4Desc->setCurrentIndex(code.isEmpty() ? -1 : m_cno4Desc->findData(code));
}

void TFmSetup::subjectChosen(int index)
{
    if (index < 0)
        return;
    // setText() does not emit textEdited, so the edit is started here explicitly.
    beginEdit();
    m_cno4->setText(m_cno4Desc->itemData(index).toString());
}

void TFmSetup::datesChanged()
{
    // The panel's day list was built from the old dates, so any date change hides it.
    m_periodButton->setVisible(WorkshopRules::periodButtonVisible(m_dateStart->text(), m_dateEnd->text()));
    m_periodPanel->setVisible(false);
}

void TFmSetup::checkDayLimit()
{
    const QString start = m_dateStart->text().trimmed();
    const QString end = m_dateEnd->text().trimmed();
    // Checked only when both dates are filled in.
    if (!start.isEmpty() && !end.isEmpty() && WorkshopRules::exceedsDayLimit(start, end))
        m_ctx.prompter.message(u"日期限制250日以內"_s, Prompter::Kind::Warning);
}

void TFmSetup::pickDate(QLineEdit* edit)
{
    // Without the shared picker hook, or on a read-only or disabled edit, a right-click does
    // nothing.
    if (!shared.pickDate || edit->isReadOnly() || !edit->isEnabled())
        return;
    const bool detail = edit == m_dateStart || edit == m_dateEnd;
    // The start and end conditions of the search keep the operator in front of the date.
    const QString op =
        (edit == m_qDateStart || edit == m_qDateEnd) ? WorkshopRules::leadingOperator(edit->text()) : QString();
    QString text = edit->text().trimmed().mid(op.size()).trimmed();
    // The hook writes the chosen date into text and returns true on confirmation; the empty format
    // is the picker's default.
    if (!shared.pickDate(edit, text, QString()))
        return;
    // Only the detail dates belong to the record, so only they start an edit.
    if (detail)
        beginEdit();
    edit->setText(op + text);
}

bool TFmSetup::checkTimeText(QComboBox* box, bool leaving)
{
    const QString text = box->currentText();
    if (WorkshopRules::timeTextAccepted(text))
        return true;
    // The combo box passes one leaving on to its filters more than once; the same text in the
    // same box is reported once per leaving, and again after any change.
    const bool told = leaving && m_timeWarnedBox == box && m_timeWarnedText == text;
    if (!told)
        m_ctx.prompter.message(u"時間格式有誤"_s, Prompter::Kind::Warning);
    m_timeWarnedBox = leaving ? box : nullptr;
    m_timeWarnedText = text;
    // Focus goes back to the box so the operator corrects the time there.
    box->setFocus();
    return false;
}

void TFmSetup::signKindClicked()
{
    beginEdit();
    QList<bool> checks;
    for (QCheckBox* b : m_kinds)
        checks.append(b->isChecked());
    // m_signType is rebuilt from all six boxes, not only the one clicked.
    m_signType = WorkshopRules::signTypeFromChecks(checks);
}

bool TFmSetup::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only QLineEdit objects take this path: the search dates and the detail dates; the time
    // combos are not line edits.
    if (event->type() == QEvent::ContextMenu && edit) {
        // The right mouse button on a date edit opens the date picker instead of the edit menu.
        pickDate(edit);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && edit && !edit->isReadOnly() && edit->isEnabled()) {
        // Double-click writes today's date; the end never lies before the start.
        QString today = FormatDateText(DateFormat, m_ctx.clock.today());
        // The texts are compared as strings, which orders zero-padded YYYY/MM/DD like dates; a
        // start later than today gives the end the start's text.
        if (edit == m_dateEnd && !m_dateStart->text().trimmed().isEmpty() && today < m_dateStart->text().trimmed())
            today = m_dateStart->text().trimmed();
        if (edit == m_dateStart || edit == m_dateEnd)
            beginEdit();
        edit->setText(today);
        if (edit == m_dateStart || edit == m_dateEnd)
            checkDayLimit();
        return true;
    }
    // Focus that moves to a drop-down list or another window is no leaving of the edit.
    const auto reason = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason()
                                                          : Qt::OtherFocusReason;
    // Popup and window-switch reasons are skipped, so opening the drop-down or switching windows
    // does not trigger the checks.
    if (event->type() == QEvent::FocusOut && reason != Qt::PopupFocusReason
        && reason != Qt::ActiveWindowFocusReason) {
        if (watched == m_dateStart || watched == m_dateEnd) {
            // The day limit is checked only while a record is being edited.
            if (m_mode != Mode::Browse)
                checkDayLimit();
        } else if (auto* box = qobject_cast<QComboBox*>(watched); box && (box == m_timeStart || box == m_timeEnd)) {
            // Skipped while showRecord() fills the boxes, since setEditText() can move focus
            // events through here.
            if (m_mode != Mode::Browse && !m_loading)
                checkTimeText(box, true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- period dates editor

void TFmSetup::openPeriodPanel()
{
    // The day list comes from the two date texts; ticksFromDateBet() gives one tick per day from
    // the stored m_dateBet.
    m_periodDays = WorkshopRules::periodDays(m_dateStart->text(), m_dateEnd->text());
    const QList<bool> ticks = WorkshopRules::ticksFromDateBet(m_dateBet, int(m_periodDays.size()));
    // Blocks itemChanged while the list is rebuilt; the count is updated once afterwards.
    const QSignalBlocker block(m_periodList);
    m_periodList->clear();
    for (int i = 0; i < m_periodDays.size(); ++i) {
        auto* item = new QListWidgetItem(WorkshopRules::periodDayLabel(m_periodDays.at(i)), m_periodList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    updatePeriodCount();
    m_periodPanel->setVisible(true);
}

void TFmSetup::setAllPeriod(bool ticked)
{
    const QSignalBlocker block(m_periodList);
    for (int i = 0; i < m_periodList->count(); ++i)
        m_periodList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    updatePeriodCount();
}

void TFmSetup::tickPeriod(const QString& digits, bool exclusive)
{
    QList<bool> ticks;
    for (int i = 0; i < m_periodList->count(); ++i)
        ticks.append(m_periodList->item(i)->checkState() == Qt::Checked);
    // WorkshopRules decides the new ticks from the days, the current ticks, the weekday digits and
    // the exclusive flag.
    ticks = WorkshopRules::tickWeekdays(m_periodDays, ticks, digits, exclusive);
    const QSignalBlocker block(m_periodList);
    // Bounded by both sizes in case the rules return fewer ticks than there are items.
    for (int i = 0; i < m_periodList->count() && i < ticks.size(); ++i)
        m_periodList->item(i)->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    updatePeriodCount();
}

void TFmSetup::updatePeriodCount()
{
    int n = 0;
    for (int i = 0; i < m_periodList->count(); ++i)
        n += m_periodList->item(i)->checkState() == Qt::Checked ? 1 : 0;
    m_periodCount->setText(u"前後共"_s + QString::number(n) + u"天"_s);
}

void TFmSetup::acceptPeriod()
{
    QList<bool> ticks;
    for (int i = 0; i < m_periodList->count(); ++i)
        ticks.append(m_periodList->item(i)->checkState() == Qt::Checked);
    const QString dateBet = WorkshopRules::dateBetFromTicks(ticks);
    // An unchanged selection does not start an edit; the new string is kept in m_dateBet, which
    // formRecord() reads.
    if (dateBet != m_dateBet) {
        beginEdit();
        m_dateBet = dateBet;
    }
    m_periodPanel->setVisible(false);
}

// ---------------------------------------------------------------- commands

void TFmSetup::startKiosk()
{
    // Nothing starts unless the desk accepts the shown record as chosen.
    if (!m_desk.requireChosen(formRecord()))
        return;
    // A new record nobody typed into has no dates to start on; it is not stored for the try.
    if (!isUntouchedNew() && !leaveRecord(false))
        return;
    // On success the window closes, which also ends the loop runModal() is waiting on.
    if (m_desk.startKiosk(formRecord()))
        close();
}

void TFmSetup::openCourses()
{
    // The record must be chosen and saved, and the hook set, before the course screen opens.
    if (!m_desk.requireChosen(formRecord()) || !leaveRecord(false) || !onOpenCourses)
        return;
    const WorkshopRecord r = formRecord();
    m_ctx.state.currentWorkshopKey = WorkshopRules::workshopKey(r.courseId, r.echelon);
    // searchKeeping() afterwards reloads the list and returns to the same record by rid.
    onOpenCourses(m_ctx.state.currentWorkshopKey);
    // The course screen rewrites the period-day string and may have locked the number.
    searchKeeping(r.rid);
}

void TFmSetup::openRoster()
{
    if (!onOpenRoster)
        return;
    const WorkshopRecord r = formRecord();
    // An empty number passes an empty key; the record is not saved first.
    onOpenRoster(r.courseId.trimmed().isEmpty() ? QString() : WorkshopRules::workshopKey(r.courseId, r.echelon));
}

void TFmSetup::openSigns()
{
    // Opens the sign records for the form's record without saving it first.
    if (!m_desk.requireChosen(formRecord()) || !onOpenSigns)
        return;
    const WorkshopRecord r = formRecord();
    onOpenSigns(WorkshopRules::workshopKey(r.courseId, r.echelon));
}

void TFmSetup::openReport()
{
    if (!m_desk.requireChosen(formRecord()) || !leaveRecord(false) || !onOpenReport)
        return;
    const WorkshopRecord r = formRecord();
    m_ctx.state.currentWorkshopKey = WorkshopRules::workshopKey(r.courseId, r.echelon);
    onOpenReport();
}

void TFmSetup::markPersons()
{
    // Uses the form's current values as they stand, with no save and no check of the mode.
    m_desk.markPersonsFromSigns(formRecord());
}
