/*
 * Dialog for one workshop's roster: a browse tab with search boxes and a grid over RosterModel,
 * and a detail tab with one editor per Booking field, while Roster builds the statements and does
 * every write. openFor() runs FormActivate(), which sets the key, limits the editors, runs the
 * first query and applies the layout, and then shows the dialog modally. m_mode (Browse, Insert,
 * Edit) decides which editors are writable, what detailValues() sends and whether leaving asks
 * first. postClicked() stores the row, and reloadModel() re-runs the last statement while keeping
 * a RID selected. Manual sign-in comes from a button, the grid menu or an empty sign-in cell.
 */
#include "records/ui/TfmInitiative.h"

#include "Fun/Dialogs.h"
#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormFilter.h"
#include "Fun/ui/FormGeometry.h"
#include "admin/ui/TFm_Help.h"
#include "Fun/ui/GridUtil.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/Constants.h"
#include "app/TDM.h"
#include "app/VersionCaption.h"
#include "workshop/ui/TDialog_Date.h"
#include "records/RosterModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A line edit's text or a combo's current text; empty text for any other widget.
QString editorText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return {};
}

} // namespace

TfmInitiative::TfmInitiative(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_roster(ctx)
{
    setObjectName(FormGeometry::FmInitiative.form.toString());
    setWindowTitle(u"報名資料"_s);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    // Two rows of buttons, so the screen fits a 1024x768 screen: browsing and editing the
    // record, then what acts on the roster as a whole.
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    auto* bar2 = new QHBoxLayout;
    top->addLayout(bar2);
    // Every button goes into m_buttons, where button() finds it by exact caption, spaces included
    // (" 刪除 ").
    auto addButton = [&](QBoxLayout* row, const QString& caption, void (TfmInitiative::*slot)()) {
        auto* b = new QPushButton(caption, this);
        m_buttons.append(b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The navigator moves through moveTo(), so each move also refreshes the detail page.
    m_buttons << AddRecordNavigator(bar, [this] { return m_grid; }, [this](int row) { moveTo(row); });
    addButton(bar, u"新增"_s, &TfmInitiative::insertClicked);
    addButton(bar, u"修改"_s, &TfmInitiative::editClicked);
    addButton(bar, u"確認"_s, &TfmInitiative::postClicked);
    addButton(bar, u" 刪除 "_s, &TfmInitiative::deleteClicked);
    addButton(bar, u"取消"_s, &TfmInitiative::cancelClicked);
    bar->addStretch();
    // Easy to find: a button and the grid's context menu, besides a double click on the
    // empty sign-in cell.
    addButton(bar2, u"手動簽到"_s, &TfmInitiative::manualSignInClicked)->setObjectName(u"ManualSignIn"_s);
    addButton(bar2, u"全刪"_s, &TfmInitiative::deleteAllClicked);
    bar2->addStretch();
    addButton(bar2, u"說明"_s, &TfmInitiative::helpClicked);
    auto* close = new QPushButton(u"  離  開  "_s, this);
    m_buttons.append(close);
    bar2->addWidget(close);
    // accept() ends in done(), so closing asks first when an insert or edit is unsaved.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_pages = new QTabWidget(this);
    top->addWidget(m_pages);
    auto* listPage = new QWidget;
    auto* detailPage = new QWidget;
    m_pages->addTab(listPage, u"多筆瀏覽"_s);
    m_pages->addTab(detailPage, u"單筆明細"_s);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { HighlightActiveTab(m_pages); });
    buildListPage(listPage);
    buildDetailPage(detailPage);
    // Needs the detail editors to exist, because setMode() sets their read-only state.
    setMode(Mode::Browse);
}

TfmInitiative::~TfmInitiative() = default;

void TfmInitiative::buildListPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_searchPanel = new QWidget(page);
    auto* search = new QGridLayout(m_searchPanel);
    layout->addWidget(m_searchPanel);
    int col = 0;
    // Each box sits under its label in the next column. The ID fragment and the sign date get no
    // hint, because runQuery() hands them on separately.
    auto addEdit = [&](const QString& caption, const QString& hint, const QString& objectName) {
        auto* label = new QLabel(caption, m_searchPanel);
        auto* edit = new QLineEdit(m_searchPanel);
        edit->setObjectName(objectName);
        if (!hint.isEmpty())
            SetSearchHint(edit, hint);
        search->addWidget(label, 0, col);
        search->addWidget(edit, 1, col);
        ++col;
        return edit;
    };
    m_name = addEdit(u"姓名"_s, u"NAME"_s, u"NAME"_s);
    m_idFragment = addEdit(u"身分證字號"_s, {}, u"IdFragment"_s);
    addEdit(u"電話"_s, u"TEL"_s, u"TEL"_s);
    addEdit(u"手機"_s, u"Mobile"_s, u"Mobile"_s);
    addEdit(u"學習時數"_s, u"Ghour"_s, u"GHour"_s);
    m_signDate = addEdit(u"簽到日"_s, {}, u"SignDate"_s);
    m_signDate->setToolTip(u"YYYMMDD"_s);
    // Double click and the context menu on this box are handled in eventFilter().
    m_signDate->installEventFilter(this);
    // Hidden box holding the workshop key, filled in FormActivate() and restored by
    // clearConditions().
    m_indexKey = new QLineEdit(m_searchPanel);
    m_indexKey->setObjectName(u"INDEX_KEY"_s);
    SetSearchHint(m_indexKey, u"INDEX_KEY"_s);
    m_indexKey->hide();
    // Hidden ID box that runQuery() fills with "%" plus the typed fragment.
    m_hiddenId = new QLineEdit(m_searchPanel);
    m_hiddenId->setObjectName(u"ID"_s);
    SetSearchHint(m_hiddenId, u"ID"_s);
    m_hiddenId->hide();

    auto* query = new QPushButton(u"查詢"_s, m_searchPanel);
    auto* clear = new QPushButton(u"條件清除"_s, m_searchPanel);
    m_buttons << query << clear;
    search->addWidget(query, 1, col);
    search->addWidget(clear, 1, col + 1);
    connect(query, &QPushButton::clicked, this, &TfmInitiative::runQuery);
    connect(clear, &QPushButton::clicked, this, &TfmInitiative::clearConditions);
    m_countLabel = new QLabel(u"筆數："_s, m_searchPanel);
    // The count label sits above the two buttons and spans both of their columns.
    search->addWidget(m_countLabel, 0, col, 1, 2);

    m_grid = new QTableView(page);
    m_model = new RosterModel(this);
    m_model->setObjectName(u"ADO_Booking"_s);
    m_grid->setModel(m_model);
    // Grid cells are never edited; every change goes through the detail page.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, &TfmInitiative::gridDoubleClicked);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* signIn = new QAction(u"手動簽到"_s, m_grid);
    signIn->setObjectName(u"ManualSignInAction"_s);
    connect(signIn, &QAction::triggered, this, &TfmInitiative::manualSignInClicked);
    m_grid->addAction(signIn);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmInitiative::titleClicked);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a move to another row matters; a move between columns of the same row is
                // ignored.
                if (current.row() == previous.row())
                    return;
                if (m_mode == Mode::Edit) {
                    // Store the edited row (the one the detail page holds) once the view has
                    // finished moving; reloading inside its signal would pull the rows away.
                    QTimer::singleShot(0, this, [this] {
                        // Read when the timer fires, this is the RID of the row just chosen.
                        // postClicked() stores m_detailRid, the row being edited, and the reload
                        // then selects the chosen row again.
                        const int next = currentRid();
                        postClicked();
                        reloadModel(next);
                    });
                    return;
                }
                // In Insert mode showCurrentRow() returns at once, so the typed values stay.
                showCurrentRow();
            });
}

void TfmInitiative::buildDetailPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    // readOnly is the Browse/Edit state, which setMode() overrides for NAME and ID; combo chooses
    // a combo box over a line edit.
    struct FieldDef {
        QString field;
        QString caption;
        bool readOnly;
        bool combo;
    };
    const QList<FieldDef> fields{
        {u"NAME"_s, u"姓名"_s, true, false},          {u"ID"_s, u"身分證字號"_s, true, false},
        {u"IDNO"_s, u"員工編號"_s, false, false},     {u"BookingNo"_s, u"報名系統編號"_s, false, false},
        {u"TEL"_s, u"電話"_s, false, false},          {u"Mobile"_s, u"手機"_s, false, false},
        {u"CARDID"_s, u"卡片序號"_s, false, false},   {u"eMail"_s, u"電子郵件"_s, false, false},
        {u"BIRTHDAY"_s, u"生日"_s, false, false},     {u"JOBTYPE"_s, u"工作類別"_s, false, true},
        {u"GHour"_s, u"必修時數"_s, true, false},     {u"Score"_s, u"選修時數"_s, true, false},
        {u"CR_TYPE"_s, u"新增類別"_s, false, false},  {u"CR_DATE"_s, u"新增日期"_s, true, false},
        {u"SEX"_s, u"性別"_s, false, true},           {u"LINE"_s, u"即時通"_s, false, false},
        {u"Address"_s, u"通訊地址"_s, false, false},  {u"ZIP"_s, u"郵遞區號"_s, false, false},
    };
    int i = 0;
    for (const FieldDef& s : fields) {
        DetailField f;
        f.field = s.field;
        f.readOnly = s.readOnly;
        f.label = new QLabel(s.caption, page);
        // SEX gets a fixed blank/男/女 list. The only other combo, JOBTYPE, is kept in m_jobType and
        // filled by fillJobTypes().
        if (s.combo) {
            auto* c = new QComboBox(page);
            if (s.field == u"SEX")
                c->addItems({QString(), u"男"_s, u"女"_s});
            else
                m_jobType = c;
            f.editor = c;
        } else {
            f.editor = new QLineEdit(page);
        }
        f.editor->setObjectName(u"detail_"_s + s.field);
        f.editor->setProperty("dataField", s.field);
        // Two fields per grid row: i = 5 goes to row 2, with the label in column 2 and the editor
        // in column 3.
        grid->addWidget(f.label, i / 2, (i % 2) * 2);
        grid->addWidget(f.editor, i / 2, (i % 2) * 2 + 1);
        m_detail.append(f);
        ++i;
    }
    // With 18 fields the rows run from 0 to 8, and the stretch at row 10 pushes them to the top.
    grid->setRowStretch(i / 2 + 1, 1);
}

QLineEdit* TfmInitiative::searchEdit(const QString& name) const
{
    return m_searchPanel->findChild<QLineEdit*>(name);
}

QWidget* TfmInitiative::detailEditor(const QString& field) const
{
    // nullptr when the field is not in the detail table.
    for (const DetailField& f : m_detail)
        if (f.field == field)
            return f.editor;
    return nullptr;
}

QLabel* TfmInitiative::detailLabel(const QString& field) const
{
    for (const DetailField& f : m_detail)
        if (f.field == field)
            return f.label;
    return nullptr;
}

QPushButton* TfmInitiative::button(const QString& caption) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfmInitiative::openFor(const QString& workshopKey)
{
    // The key and the first query are set up before exec() blocks until the dialog closes.
    FormActivate(workshopKey);
    exec();
}

void TfmInitiative::FormActivate(const QString& workshopKey)
{
    m_key = workshopKey;
    // Set first, because the job types, query and layout below all read the roster under this key.
    // The length limits that follow skip any column whose size reads zero or less.
    m_roster.setWorkshopKey(workshopKey);
    // Detail edits hold no more than their columns (NAME 30, ID 10, TEL 20, ...).
    for (const DetailField& f : m_detail)
        if (auto* edit = qobject_cast<QLineEdit*>(f.editor))
            if (const int size = ColumnSizeOn(u"Booking"_s, f.field, m_ctx.dm.Con1()); size > 0)
                edit->setMaxLength(size);
    setWindowTitle(u"報名資料 版本："_s + Tolvin::EditionText + u"客製版"_s + VersionCaption());
    m_pages->setCurrentIndex(0);
    HighlightActiveTab(m_pages);
    // The hidden INDEX_KEY box gets the key, so the first query searches this workshop.
    m_indexKey->setText(workshopKey);
    fillJobTypes();
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmInitiative);
    setMode(Mode::Browse);
    runQuery();
    applyDetailLayout();
}

void TfmInitiative::runQuery()
{
    // The hidden ID box must be filled before the inputs are collected, so that the fragment
    // reaches the WHERE clause; an empty fragment keeps the previous value.
    m_hiddenId->setText(Roster::idSearchValue(m_idFragment->text().trimmed(), m_hiddenId->text()));
    const SqlCondition statement =
        m_roster.query(CollectSearchInputs(m_searchPanel), m_signDate->text().trimmed());
    m_model->run(statement, m_ctx.dm.Con1());
    // A failed statement is reported, but titles and count are still refreshed from whatever the
    // model holds.
    if (m_model->lastError().isValid())
        m_ctx.prompter.message(m_model->lastError().text(), Prompter::Kind::Error);
    applyTitles();
    m_countLabel->setText(u"筆數："_s + QString::number(m_model->rowCount()));
    // Row 0 is selected after every search.
    moveTo(0);
}

void TfmInitiative::clearConditions()
{
    // Only the conditions are cleared: the key goes back into the hidden box, and nothing is
    // re-run until 查詢.
    ClearInputs(m_searchPanel);
    m_indexKey->setText(m_key);
    m_idFragment->clear();
}

void TfmInitiative::reloadModel(int keepRid)
{
    // Re-runs the remembered statement with the current sort, not the search boxes as they now
    // read.
    m_model->run(m_roster.statement(), m_ctx.dm.Con1());
    applyTitles();
    m_countLabel->setText(u"筆數："_s + QString::number(m_model->rowCount()));
    int row = 0;
    // Falls back to row 0 when keepRid is -1 or is no longer listed.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, u"RID"_s).toInt() == keepRid)
            row = r;
    moveTo(row);
}

void TfmInitiative::applyTitles()
{
    // Column 0 is the first grid field, because the statement lists the grid columns first.
    const QString first = m_model->fieldOf(0);
    const QStringList shown = Roster::gridColumns(first);
    const QStringList designTitles{Roster::firstColumnTitle(first), u"姓名"_s, u"身分證字號"_s, u"TEL"_s,
                                   u"Mobile"_s, u"學習時數"_s, u"身分"_s};
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Columns outside the grid's seven are hidden. A shown column takes its layout title or,
        // without one, the design title at the same position: GHour gets 學習時數.
        const int at = shown.indexOf(m_model->fieldOf(c));
        m_grid->setColumnHidden(c, at < 0);
        if (at < 0)
            continue;
        const QString layoutTitle = m_roster.layoutTitle(shown.at(at));
        m_model->setHeaderData(c, Qt::Horizontal, layoutTitle.isEmpty() ? designTitles.at(at) : layoutTitle);
    }
}

void TfmInitiative::applyDetailLayout()
{
    for (const DetailField& f : m_detail) {
        const Roster::FieldLayout layout = m_roster.fieldLayout(f.field);
        f.editor->setVisible(layout.visible);
        f.label->setVisible(layout.visible);
        // A hidden field keeps its design caption.
        if (layout.visible)
            f.label->setText(layout.caption);
    }
}

int TfmInitiative::currentRid() const
{
    const QModelIndex cur = m_grid->currentIndex();
    return cur.isValid() ? m_model->value(cur.row(), u"RID"_s).toInt() : -1;
}

void TfmInitiative::moveTo(int row)
{
    // An out-of-range row leaves the selection alone but still refreshes the detail page.
    if (row < 0 || row >= m_model->rowCount()) {
        showCurrentRow();
        return;
    }
    // Column 1 is NAME in the statement's order.
    m_grid->setCurrentIndex(m_model->index(row, 1));
    showCurrentRow();
}

void TfmInitiative::fillJobTypes()
{
    // A trainee added by hand is a trainee; the role can be changed to lecturer and back.
    m_jobType->clear();
    m_jobType->addItems(Roster::jobTypes());
    // Roles already stored in the workshop are added, so a loaded row's value is in the list.
    for (const QString& other : m_roster.distinctValues(u"JOBTYPE"_s))
        if (m_jobType->findText(other) < 0)
            m_jobType->addItem(other);
}

void TfmInitiative::setDetailValue(const DetailField& f, const QString& value)
{
    if (auto* e = qobject_cast<QLineEdit*>(f.editor)) {
        e->setText(value);
    } else if (auto* c = qobject_cast<QComboBox*>(f.editor)) {
        // A value missing from the combo is added first, so setCurrentText() shows it instead of
        // leaving the old text.
        if (c->findText(value) < 0)
            c->addItem(value);
        c->setCurrentText(value);
    }
}

void TfmInitiative::showCurrentRow()
{
    // A row change while inserting must not overwrite the new person being typed.
    if (m_mode == Mode::Insert)
        return;
    m_detailRid = currentRid();
    const QVariantMap row = m_roster.loadRow(m_detailRid);
    for (const DetailField& f : m_detail) {
        QString value = row.value(f.field).toString();
        // Only the last five of ten characters show: "A123456789" becomes "*****56789". An empty
        // row shows nothing.
        if (f.field == u"ID") // masked outside of inserting
            value = row.isEmpty() ? QString() : u"*****"_s + value.mid(5, 5);
        setDetailValue(f, value);
    }
}

void TfmInitiative::setMode(Mode mode)
{
    m_mode = mode;
    for (const DetailField& f : m_detail) {
        bool readOnly = f.readOnly;
        // NAME and ID are typed only for a new person; after that they are fixed.
        if (f.field == u"NAME" || f.field == u"ID")
            readOnly = mode != Mode::Insert;
        // Line edits become read-only; combos are disabled instead.
        if (auto* e = qobject_cast<QLineEdit*>(f.editor))
            e->setReadOnly(readOnly);
        else
            f.editor->setEnabled(!readOnly);
    }
}

QVariantMap TfmInitiative::detailValues() const
{
    QVariantMap out;
    for (const DetailField& f : m_detail) {
        // Outside Insert, read-only fields (NAME and ID among them) never reach the update. In
        // Insert every field is sent, trimmed.
        if (f.readOnly && m_mode != Mode::Insert && f.field != u"CR_TYPE")
            continue;
        if ((f.field == u"NAME" || f.field == u"ID") && m_mode != Mode::Insert)
            continue;
        out.insert(f.field, editorText(f.editor).trimmed());
    }
    return out;
}

void TfmInitiative::insertClicked()
{
    setMode(Mode::Insert);
    m_pages->setCurrentIndex(1);
    const QVariantMap defaults = m_roster.newRowValues();
    // Fields without a default are emptied, so nothing from the shown row carries over.
    for (const DetailField& f : m_detail)
        setDetailValue(f, defaults.value(f.field).toString());
    if (auto* name = detailEditor(u"NAME"_s))
        name->setFocus();
}

void TfmInitiative::editClicked()
{
    // Nothing to edit without a selected row.
    if (currentRid() < 0)
        return;
    setMode(Mode::Edit);
    m_pages->setCurrentIndex(1);
}

void TfmInitiative::postClicked()
{
    int rid = m_detailRid;
    if (m_mode == Mode::Insert) {
        // Typed values override the defaults, so INDEX_KEY, which has no editor, always comes from
        // newRowValues().
        QVariantMap values = m_roster.newRowValues();
        const QVariantMap typed = detailValues();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            values.insert(it.key(), it.value());
        rid = m_roster.insertRow(values);
        // A failed insert or update keeps the mode, so the operator can correct the values and
        // post again.
        if (rid < 0)
            return;
    } else if (rid >= 0) {
        // Outside Insert the shown row m_detailRid is updated, in Browse as well as Edit; with no
        // row shown nothing is written.
        if (!m_roster.updateRow(rid, detailValues()))
            return;
    }
    setMode(Mode::Browse);
    // Refilled so that a role just stored appears in the list.
    fillJobTypes();
    reloadModel(rid);
}

void TfmInitiative::cancelClicked()
{
    setMode(Mode::Browse);
    // Puts the current row's stored values back over the discarded edits.
    showCurrentRow();
}

void TfmInitiative::deleteClicked()
{
    const int rid = currentRid();
    if (rid < 0 || !m_roster.deleteRow(rid))
        return;
    // The position is taken before the reload, then the same index or the new last row is
    // selected: deleting row 4 of 5 selects row 3.
    const int row = m_grid->currentIndex().row();
    reloadModel(-1);
    moveTo(qMin(row, m_model->rowCount() - 1));
}

void TfmInitiative::deleteAllClicked()
{
    // Reloaded only after rows were really deleted.
    if (m_roster.deleteAll())
        reloadModel(-1);
}

void TfmInitiative::helpClicked()
{
    const QString page = m_pages->tabText(m_pages->currentIndex());
    // The tab caption is left in vString and also passed to the help opener, when one is set.
    m_ctx.dm.vString = page;
    if (shared.openHelp)
        shared.openHelp(u"報名資料"_s, page);
}

void TfmInitiative::titleClicked(int column)
{
    const QString field = m_model->fieldOf(column);
    const QString before = m_roster.sortText();
    const SqlCondition statement = m_roster.sortBy(field);
    if (m_roster.sortText() == before)
        return; // calculated sign-in columns have no stored column to sort by
    const int rid = currentRid();
    reloadModel(rid);
    Q_UNUSED(statement)
}

void TfmInitiative::gridDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString field = m_model->fieldOf(index.column());
    // Person columns open the detail page instead of signing in.
    if (field == u"NAME" || field == u"CalID" || field == u"ID") {
        m_pages->setCurrentIndex(1);
        return;
    }
    // Only an empty cell of the plain CalIoTime column signs in; a first column of CalIoTime3 or
    // CalIoTime5 never does.
    if (field != u"CalIoTime" || !m_model->value(index.row(), field).toString().trimmed().isEmpty())
        return;
    manualSignIn(index.row());
}

void TfmInitiative::manualSignInClicked()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        manualSignIn(current.row());
}

void TfmInitiative::manualSignIn(int row)
{
    // Name, ID and IDNO come from the row's columns as stored, untrimmed.
    const Roster::Person person{m_model->value(row, u"NAME"_s).toString(), m_model->value(row, u"ID"_s).toString(),
                                m_model->value(row, u"IDNO"_s).toString()};
    const QString kioskKey = m_ctx.state.servedWorkshopKey;
    // The kiosk's served workshop decides how a person without an ID is numbered.
    const auto result = m_roster.manualSignIn(person, m_roster.needsRegistration(kioskKey), kioskKey);
    // The RID is read before the reload, which runs on every outcome so a generated ID or a new
    // time shows. Only Stored notifies onSignAdded.
    reloadModel(m_model->value(row, u"RID"_s).toInt());
    if (result == Roster::SignInResult::Stored && onSignAdded)
        onSignAdded();
}

bool TfmInitiative::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_signDate && event->type() == QEvent::MouseButtonDblClick) {
        // Double click fills in today's date as "YYYMMDD".
        m_signDate->setText(FormatDateText(u"YYYMMDD"_s, m_ctx.clock.today()));
        return true;
    }
    // With a date picker set, the context menu opens it instead of the default menu.
    if (watched == m_signDate && event->type() == QEvent::ContextMenu && shared.pickDate) {
        QString text = m_signDate->text();
        if (shared.pickDate(m_signDate, text, u"YYYMMDD"_s))
            m_signDate->setText(text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmInitiative::done(int result)
{
    // A new or changed person is not dropped without the question the other screens ask.
    if (m_mode != Mode::Browse) {
        if (!AskYesNo(m_ctx.prompter, u"資料尚未儲存 確定要離開嗎?"_s))
            return;
        setMode(Mode::Browse);
    }
    // Geometry is saved only once the dialog really closes.
    SaveFormGeometry(m_ctx.settings, this);
    QDialog::done(result);
}
