/*
 * Builds the settings dialog: a general page of grouped fields and a statement page that is shown
 * only while help editing is on. Each program-initiated show runs FormActivate, which selects the
 * general page, sets the statement tab's visibility, loads the settings through
 * SystemSettings::load into m_loaded, and copies them into the widgets with fill. collect starts
 * from m_loaded and overwrites only what the widgets hold, so values without a widget pass through
 * unchanged. SaveClick hands the result to SystemSettings::save together with the previous
 * m_loaded, then makes it the new baseline. The folder, drive, connection-test, folder-creation
 * and statement buttons either edit the path fields or forward to m_logic.
 */
#include "admin/ui/TfmDBPath.h"

#include "Fun/Settings.h"
#include "Fun/ui/GridUtil.h"
#include "admin/ui/TFm_Help.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The help key for this screen. HelpClick passes it to TFm_Help together with the current tab
// caption as the screen name.
const QString HelpId = u"系統設定"_s;

// A positive maxLength both caps the input and fixes the edit at 40 pixels wide. The default of 0
// leaves the width to the layout.
QLineEdit* makeEdit(const QString& name, QWidget* parent, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        e->setFixedWidth(40);
    }
    return e;
}

// These edits show a value the operator cannot type into here. collect still reads them back, so
// their loaded text is written out unchanged.
QLineEdit* makeShownOnly(const QString& name, QWidget* parent)
{
    QLineEdit* e = makeEdit(name, parent);
    e->setReadOnly(true);
    e->setFixedWidth(40);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// A caption whose runs of blanks hold the fields, read as one sentence ("上課前　　　分鐘...").
QLabel* sentenceWithFields(const QString& text, const QList<QLineEdit*>& fields, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics fm(label->font());
    const int height = fm.height() + 10;
    label->setFixedHeight(height);
    label->setMinimumWidth(fm.horizontalAdvance(text) + 4);
    // The pattern matches runs of two or more ASCII or ideographic (U+3000) spaces. Each run, in
    // order, receives the next field. Once the runs are used up, any remaining fields are not
    // moved into the label.
    static const QRegularExpression blanks(u"[ \u3000]{2,}"_s);
    auto it = blanks.globalMatch(text);
    for (QLineEdit* field : fields) {
        if (!it.hasNext())
            break;
        const auto m = it.next();
        // x is the pixel width of the text before the run, and w is the width of the run itself.
        // For example, if each of three ideographic spaces is 14 px wide, w = 42 and the field is
        // 40 px wide, placed at x + 1.
        const int x = fm.horizontalAdvance(text.left(m.capturedStart()));
        const int w = fm.horizontalAdvance(m.captured());
        // Kept inside the blanks so the words around stay readable.
        field->setParent(label);
        field->setFrame(false);
        field->setStyleSheet(u"QLineEdit { border: 1px solid #909090; }"_s);
        // Very narrow runs still get an 18-pixel field.
        field->setFixedWidth(qMax(w - 2, 18));
        field->move(x + 1, 2);
        // The label is the font height plus 10, so a field 4 pixels shorter, placed at y = 2, is
        // centred vertically in it.
        field->setFixedHeight(height - 4);
    }
    return label;
}

// A stored value missing from the list is appended and selected. It then shows on screen, and
// collect's currentText returns it unchanged.
void setComboText(QComboBox* combo, const QString& text)
{
    int i = combo->findText(text);
    if (i < 0) {
        combo->addItem(text);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

} // namespace

TfmDBPath::TfmDBPath(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_logic(ctx)
{
    setObjectName(u"fmDBPath"_s);
    setWindowTitle(u"系統設定"_s);
    // The default chooser opens the system folder dialog at the current path with forward slashes.
    // chooseFolderInto converts the answer back to native separators.
    m_chooseFolder = [](QWidget* p, const QString& current) {
        return QFileDialog::getExistingDirectory(p, QString(), QDir::fromNativeSeparators(current));
    };

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"PageControl1"_s);
    m_generalPage = buildGeneralPage();
    m_statementPage = buildStatementPage();
    m_pages->addTab(m_generalPage, u"一般設定"_s);
    // The statement tab has no caption. showStatementPage decides whether it is visible.
    m_pages->addTab(m_statementPage, QString());

    m_save = new QPushButton(u"儲存設定"_s, this);
    m_save->setObjectName(u"SaveBtn"_s);
    m_help = new QPushButton(u"說明"_s, this);
    m_help->setObjectName(u"HelpBtn"_s);
    m_leave = new QPushButton(u"離開"_s, this);
    m_leave->setObjectName(u"LeaveBtn"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_save, m_help, m_leave}) {
        // With auto-default off, Enter in an edit does not press Save.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &TfmDBPath::SaveClick);
    connect(m_help, &QPushButton::clicked, this, &TfmDBPath::HelpClick);
    connect(m_leave, &QPushButton::clicked, this, &TfmDBPath::close);
    // Every tab switch restyles the tab bar. FormActivate also does this after selecting the
    // general page.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { HighlightActiveTab(m_pages); });
}

QWidget* TfmDBPath::buildGeneralPage()
{
    auto* page = new QWidget;

    // Unit.
    auto* unit = new QGroupBox(page);
    auto* unitGrid = new QGridLayout(unit);
    m_companyName = makeEdit(u"CompanyName"_s, unit);
    m_commissionNo = makeEdit(u"CommissionNo"_s, unit);
    m_computerNo = makeEdit(u"ComputerNo"_s, unit, SystemSettings::ComputerNoLength);
    // The password edit is never shown, but fill and collect carry v.password through it.
    m_password = makeEdit(u"SystemPass"_s, unit);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->hide();
    unitGrid->addWidget(new QLabel(u"單位名稱："_s, unit), 0, 0);
    unitGrid->addWidget(m_companyName, 0, 1, 1, 3);
    unitGrid->addWidget(new QLabel(u"委託代訓編號："_s, unit), 1, 0);
    unitGrid->addWidget(m_commissionNo, 1, 1);
    unitGrid->addWidget(new QLabel(u"電腦編號    01,02,03"_s, unit), 1, 2, Qt::AlignRight);
    unitGrid->addWidget(m_computerNo, 1, 3);

    // Folders.
    auto* paths = new QGroupBox(u"路徑設定(本機資料庫)"_s, page);
    auto* pathGrid = new QGridLayout(paths);
    m_drive = new QComboBox(paths);
    m_drive->setObjectName(u"DriveList"_s);
    // fill selects the entry equal to the first two characters of the database path, and adds that
    // text to the list when it is missing.
    m_drive->addItems({u"C:"_s, u"D:"_s, u"E:"_s});
#ifndef Q_OS_WIN
    // No drive letters here: the folders are chosen with their buttons.
    m_drive->hide();
#endif
    m_createFolders = new QPushButton(u"新增以下目錄與Tolvin.mdb"_s, paths);
    m_createFolders->setObjectName(u"CreateFolders"_s);
    m_createFolders->setAutoDefault(false);
    pathGrid->addWidget(m_drive, 0, 0);
    pathGrid->addWidget(m_createFolders, 0, 1, 1, 2, Qt::AlignLeft);

    m_dbPath = makeEdit(u"DataBaseLocationPath"_s, paths);
    m_dbPath->setReadOnly(true);
    m_backupPath = makeEdit(u"BackupLocationPath"_s, paths);
    m_backupPath->setReadOnly(true);
    m_lifelongPath = makeEdit(u"LifelongLearningPath"_s, paths);
    // The lifelong path is hidden but still filled, collected and rewritten by DriveChange.
    m_lifelongPath->hide();
    m_imagePath = makeEdit(u"ImageFileLocationPath"_s, paths);
    int row = 1;
    for (const auto& [caption, field] : {std::pair{u"SignIO.mdb "_s, m_dbPath}, std::pair{u"備份資料"_s, m_backupPath},
                                         std::pair{u"查核資料檔案路徑"_s, m_imagePath}}) {
        auto* button = new QPushButton(u"..."_s, paths);
        button->setObjectName(field->objectName() + u"Btn"_s);
        button->setAutoDefault(false);
        button->setFixedWidth(32);
        // Each "..." button captures its own field, and its object name is that field's name plus
        // "Btn".
        connect(button, &QPushButton::clicked, this, [this, f = field] { chooseFolderInto(f); });
        pathGrid->addWidget(new QLabel(caption, paths), row, 0);
        pathGrid->addWidget(field, row, 1);
        pathGrid->addWidget(button, row, 2);
        ++row;
    }
    m_byCourse = new QRadioButton(u"課程編號"_s, paths);
    m_byCourse->setObjectName(u"PhotoFolderByCourse"_s);
    m_byCourse->setChecked(true);
    pathGrid->addWidget(new QLabel(u"影像子目錄分類依據："_s, paths), row, 0);
    pathGrid->addWidget(m_byCourse, row, 1);

    // Several kiosks on one server: the libpq connection text (the password stays in .pgpass).
    auto* net = new QGroupBox(u"網路資料庫(多台簽到機共用)"_s, page);
    auto* netGrid = new QGridLayout(net);
    m_useNetDb = new QCheckBox(u"使用網路資料庫"_s, net);
    m_useNetDb->setObjectName(u"UseNetDB"_s);
    m_netDb = makeEdit(u"NetDBConnection"_s, net);
    m_netDb->setPlaceholderText(u"host=伺服器 port=5432 dbname=tolvin user=kiosk"_s);
    m_testNetDb = new QPushButton(u"測試連線"_s, net);
    m_testNetDb->setObjectName(u"TestNetDB"_s);
    m_testNetDb->setAutoDefault(false);
    netGrid->addWidget(m_useNetDb, 0, 0);
    netGrid->addWidget(m_testNetDb, 0, 1, Qt::AlignRight);
    netGrid->addWidget(m_netDb, 1, 0, 1, 2);
    // The test uses the connection text as typed, whether or not it has been saved.
    connect(m_testNetDb, &QPushButton::clicked, this, [this] { m_logic.testNetDb(m_netDb->text()); });

    // Time rules.
    auto* rules = new QGroupBox(page);
    auto* rulesBox = new QVBoxLayout(rules);
    m_signInLead = makeShownOnly(u"SignInLead"_s, rules);
    m_signOutGrace = makeShownOnly(u"SignOutGrace"_s, rules);
    m_breakLimit = makeShownOnly(u"BreakLimit"_s, rules);
    m_autoSwitch = makeShownOnly(u"AutoSwitch"_s, rules);
    // The two runs of ideographic spaces in this sentence receive the lead and grace fields in
    // that order.
    rulesBox->addWidget(sentenceWithFields(u"允許簽到退時間區間：上課前　　　分鐘，下課後　　　分鐘。(00或空白不限制)"_s,
                                           {m_signInLead, m_signOutGrace}, rules));
    rulesBox->addWidget(sentenceWithFields(u"課間休息時間超過      分鐘需重新簽到退"_s, {m_breakLimit}, rules));
    rulesBox->addWidget(sentenceWithFields(u"課間休息時間低於     分鐘內提供自動課程班別切換"_s, {m_autoSwitch}, rules));
    m_lateEarly = makeShownOnly(u"LateEarlyMinutes"_s, rules);
    m_minutesPerHour = makeShownOnly(u"MinutesPerHour"_s, rules);
    m_rollCall = makeShownOnly(u"RollCallMinutes"_s, rules);
    auto* minutes = new QHBoxLayout;
    for (const auto& [caption, field] : {std::pair{u"遲到早退分鐘認定"_s, m_lateEarly},
                                         std::pair{u"每小時須上滿分鐘數"_s, m_minutesPerHour},
                                         std::pair{u"點名簽到期限(分)"_s, m_rollCall}}) {
        minutes->addWidget(new QLabel(caption, rules));
        minutes->addWidget(field);
        minutes->addSpacing(12);
    }
    minutes->addStretch();
    rulesBox->addLayout(minutes);
    // SlotCount hidden slot edits, each capped at SlotWidth characters. Their texts still
    // round-trip through fill and collect.
    for (int i = 0; i < SystemSettings::SlotCount; ++i) {
        QLineEdit* slot = makeEdit(u"SlotTime%1"_s.arg(i + 1), rules, SystemSettings::SlotWidth);
        slot->hide();
        m_slots.append(slot);
    }

    // Camera and misc.
    auto* device = new QGroupBox(page);
    auto* deviceGrid = new QGridLayout(device);
    m_cameraIndex = makeEdit(u"CameraIndex"_s, device, 2);
    m_photoQuality = makeEdit(u"PhotoQuality"_s, device, 2);
    m_courseIdLength = makeShownOnly(u"CourseIdLength"_s, device);
    m_operatingSystem = new QComboBox(device);
    m_operatingSystem->setObjectName(u"OperatingSystem"_s);
    m_operatingSystem->addItems({u"Win 7"_s, u"Win 8 "_s, u"Win 10"_s});
    deviceGrid->addWidget(new QLabel(u"攝影裝置編號"_s, device), 0, 0);
    deviceGrid->addWidget(m_cameraIndex, 0, 1);
    deviceGrid->addWidget(new QLabel(u"影像壓縮比例"_s, device), 0, 2);
    deviceGrid->addWidget(m_photoQuality, 0, 3);
    deviceGrid->addWidget(new QLabel(u"課程編號長度："_s, device), 1, 0);
    deviceGrid->addWidget(m_courseIdLength, 1, 1);
    deviceGrid->addWidget(new QLabel(u"作業系統"_s, device), 1, 2);
    deviceGrid->addWidget(m_operatingSystem, 1, 3);

    // Sign method.
    auto* method = new QGroupBox(u"簽到退方式"_s, page);
    auto* methodGrid = new QGridLayout(method);
    m_ioKeyboard = new QCheckBox(u"鍵盤輸入"_s, method);
    m_ioKeyboard->setObjectName(u"IOKeyboard"_s);
    m_ioScreen = new QCheckBox(u"螢幕輸入"_s, method);
    m_ioScreen->setObjectName(u"IOScreen"_s);
    // Screen input cannot be toggled here, but its stored value is still shown and written back.
    m_ioScreen->setEnabled(false);
    m_inputKind = new QComboBox(method);
    m_inputKind->setObjectName(u"IdInputKind"_s);
    m_inputKind->addItems({u"會員編號"_s, u"身分證字號"_s, u"卡片序號"_s, u"手機號碼"_s});
    m_displayKind = new QComboBox(method);
    m_displayKind->setObjectName(u"IdDisplayKind"_s);
    m_displayKind->addItems({u"會員編號"_s, u"身分證字號"_s, u"姓名"_s, u"無"_s});
    m_successSound = new QCheckBox(u"成功音效"_s, method);
    m_successSound->setObjectName(u"ManualSuccessSound"_s);
    m_successSound->setToolTip(u"部分讀卡機沒有聲效，勾選成功音效可由電腦發出音效"_s);
    methodGrid->addWidget(m_ioKeyboard, 0, 0);
    methodGrid->addWidget(m_ioScreen, 0, 1);
    methodGrid->addWidget(m_successSound, 0, 2);
    methodGrid->addWidget(new QLabel(u"輸入種類："_s, method), 1, 0);
    methodGrid->addWidget(m_inputKind, 1, 1, 1, 2);
    methodGrid->addWidget(new QLabel(u"顯示種類："_s, method), 2, 0);
    methodGrid->addWidget(m_displayKind, 2, 1, 1, 2);
    m_ntpServer = makeEdit(u"NtpServer"_s, method);
    m_fullScreen = new QCheckBox(u"全螢幕"_s, method);
    m_fullScreen->setObjectName(u"KioskFullScreen"_s);
    m_spoken = new QCheckBox(u"語音確認"_s, method);
    m_spoken->setObjectName(u"SpokenConfirmation"_s);
    m_resultSeconds = makeEdit(u"ResultPanelSeconds"_s, method, 2);
    methodGrid->addWidget(new QLabel(u"校時伺服器："_s, method), 3, 0);
    methodGrid->addWidget(m_ntpServer, 3, 1, 1, 2);
    methodGrid->addWidget(m_fullScreen, 4, 0);
    methodGrid->addWidget(m_spoken, 4, 1);
    methodGrid->addWidget(new QLabel(u"結果顯示秒數："_s, method), 5, 0);
    methodGrid->addWidget(m_resultSeconds, 5, 1);

    // Addresses.
    auto* addresses = new QGroupBox(page);
    auto* addressGrid = new QGridLayout(addresses);
    m_serviceUrl = makeEdit(u"ServiceUrl"_s, addresses);
    m_updateUrl = makeEdit(u"UpdateUrl"_s, addresses);
    addressGrid->addWidget(new QLabel(u"連線網址："_s, addresses), 0, 0);
    addressGrid->addWidget(m_serviceUrl, 0, 1);
    addressGrid->addWidget(new QLabel(u"版更網址："_s, addresses), 1, 0);
    addressGrid->addWidget(m_updateUrl, 1, 1);

    // Card reader: kept and written back, not offered.
    auto* card = new QGroupBox(page);
    card->setObjectName(u"CardReaderPanel"_s);
    auto* cardGrid = new QGridLayout(card);
    m_rs232 = new QCheckBox(u"COM PORT模組"_s, card);
    m_comPort = makeEdit(u"CardComPort"_s, card);
    m_baudRate = makeEdit(u"CardBaudRate"_s, card);
    m_cardLength = makeEdit(u"CardDataLength"_s, card);
    m_deviceName = makeEdit(u"CardDeviceName"_s, card);
    m_cardContent = new QComboBox(card);
    m_cardContent->setObjectName(u"CardContentKind"_s);
    m_cardContent->addItem(u"卡片序號"_s);
    cardGrid->addWidget(m_rs232, 0, 0);
    cardGrid->addWidget(new QLabel(u"讀卡機連接埠"_s, card), 1, 0);
    cardGrid->addWidget(m_comPort, 1, 1);
    cardGrid->addWidget(new QLabel(u"鮑率"_s, card), 2, 0);
    cardGrid->addWidget(m_baudRate, 2, 1);
    cardGrid->addWidget(new QLabel(u"感應卡資料長度"_s, card), 3, 0);
    cardGrid->addWidget(m_cardLength, 3, 1);
    cardGrid->addWidget(new QLabel(u"註冊機碼名稱"_s, card), 4, 0);
    cardGrid->addWidget(m_deviceName, 4, 1);
    cardGrid->addWidget(m_cardContent, 5, 0, 1, 2);
    // The card-reader group is built and filled but hidden, so its values are written back exactly
    // as loaded.
    card->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(unit);
    left->addWidget(paths);
    left->addWidget(net);
    left->addWidget(rules);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(device);
    right->addWidget(method);
    right->addWidget(addresses);
    right->addWidget(card);
    right->addStretch();
    auto* columns = new QHBoxLayout(page);
    // The left column gets three parts of the width and the right column two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    connect(m_createFolders, &QPushButton::clicked, this, &TfmDBPath::CreateFoldersClick);
    // fill blocks this signal while it selects the drive, so loading does not rewrite the paths.
    connect(m_drive, &QComboBox::currentTextChanged, this, &TfmDBPath::DriveChange);
    return page;
}

QWidget* TfmDBPath::buildStatementPage()
{
    auto* page = new QWidget;
    m_statements = new QPlainTextEdit(page);
    m_statements->setObjectName(u"StatementMemo"_s);
    m_runStatements = new QPushButton(u"執行"_s, page);
    m_runStatements->setObjectName(u"RunStatements"_s);
    m_runStatements->setAutoDefault(false);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_statements);
    layout->addWidget(m_runStatements, 0, Qt::AlignLeft);
    connect(m_runStatements, &QPushButton::clicked, this, &TfmDBPath::RunStatementsClick);
    return page;
}

void TfmDBPath::showEvent(QShowEvent* e)
{
    // A window restored by the system keeps the edits on screen.
    if (!e->spontaneous())
        FormActivate();
    QDialog::showEvent(e);
}

void TfmDBPath::FormActivate()
{
    m_pages->setCurrentWidget(m_generalPage);
    HighlightActiveTab(m_pages);
    showStatementPage();
    // m_loaded is the baseline that collect builds on and that save compares against.
    m_loaded = m_logic.load();
    fill(m_loaded);
}

void TfmDBPath::showStatementPage()
{
    // The statement tab is visible only while ctx.state.helpEditing is on.
    m_pages->setTabVisible(m_pages->indexOf(m_statementPage), m_ctx.state.helpEditing);
}

void TfmDBPath::fill(const SystemSettings::Values& v)
{
    m_companyName->setText(v.companyName);
    m_commissionNo->setText(v.commissionNo);
    m_computerNo->setText(v.computerNo);
    m_password->setText(v.password);

    m_dbPath->setText(v.dataBasePath);
    m_backupPath->setText(v.backupPath);
    m_lifelongPath->setText(v.lifelongPath);
    m_imagePath->setText(v.imagePath);
    {
        // Without the blocker, DriveChange would rewrite every path. For example, with a database
        // path "D:\Tolvin" the combo is set to "D:" and the paths stay as loaded.
        const QSignalBlocker block(m_drive);
        setComboText(m_drive, v.dataBasePath.left(2));
    }

    m_signInLead->setText(v.signInLead);
    m_signOutGrace->setText(v.signOutGrace);
    m_breakLimit->setText(v.breakLimit);
    m_autoSwitch->setText(v.autoSwitch);
    m_lateEarly->setText(v.lateEarlyMinutes);
    m_minutesPerHour->setText(v.minutesPerHour);
    m_rollCall->setText(v.rollCallMinutes);
    for (int i = 0; i < m_slots.size(); ++i)
        m_slots[i]->setText(v.slotTimes.value(i));

    m_cameraIndex->setText(v.cameraIndex);
    m_photoQuality->setText(v.photoQuality);
    m_courseIdLength->setText(v.courseIdLength);
    setComboText(m_operatingSystem, v.operatingSystem);

    m_ioKeyboard->setChecked(v.ioKeyboard);
    m_ioScreen->setChecked(v.ioScreen);
    setComboText(m_inputKind, v.idInputKind);
    setComboText(m_displayKind, v.idDisplayKind);
    m_successSound->setChecked(v.manualSuccessSound);
    m_ntpServer->setText(v.ntpServer);
    m_fullScreen->setChecked(v.fullScreen);
    m_spoken->setChecked(v.spokenConfirmation);
    m_resultSeconds->setText(v.resultSeconds);

    m_useNetDb->setChecked(v.useNetDb);
    m_netDb->setText(v.netDbConnection);
    m_serviceUrl->setText(v.serviceUrl);
    m_updateUrl->setText(v.updateUrl);

    m_rs232->setChecked(v.ioRS232);
    m_comPort->setText(v.cardComPort);
    m_baudRate->setText(v.cardBaudRate);
    m_cardLength->setText(v.cardDataLength);
    m_deviceName->setText(v.cardDeviceName);
    setComboText(m_cardContent, v.cardContentKind);
}

SystemSettings::Values TfmDBPath::collect() const
{
    // Copying m_loaded first keeps every value the screen does not overwrite, such as
    // storedPassword, exactly as loaded.
    SystemSettings::Values v = m_loaded;
    v.companyName = m_companyName->text();
    v.commissionNo = m_commissionNo->text();
    v.computerNo = m_computerNo->text();
    v.password = m_password->text();

    v.dataBasePath = m_dbPath->text();
    v.backupPath = m_backupPath->text();
    v.lifelongPath = m_lifelongPath->text();
    v.imagePath = m_imagePath->text();

    v.signInLead = m_signInLead->text();
    v.signOutGrace = m_signOutGrace->text();
    v.breakLimit = m_breakLimit->text();
    v.autoSwitch = m_autoSwitch->text();
    v.rollCallMinutes = m_rollCall->text();
    // The slot list is rebuilt from the edits, so it always holds SlotCount entries after collect.
    v.slotTimes.clear();
    for (const QLineEdit* slot : m_slots)
        v.slotTimes.append(slot->text());

    v.cameraIndex = m_cameraIndex->text();
    v.photoQuality = m_photoQuality->text();
    v.courseIdLength = m_courseIdLength->text();
    v.operatingSystem = m_operatingSystem->currentText();

    v.ioKeyboard = m_ioKeyboard->isChecked();
    v.ioScreen = m_ioScreen->isChecked();
    v.idInputKind = m_inputKind->currentText();
    v.idDisplayKind = m_displayKind->currentText();
    v.manualSuccessSound = m_successSound->isChecked();
    v.ntpServer = m_ntpServer->text();
    v.fullScreen = m_fullScreen->isChecked();
    v.spokenConfirmation = m_spoken->isChecked();
    v.resultSeconds = m_resultSeconds->text();

    v.useNetDb = m_useNetDb->isChecked();
    v.netDbConnection = m_netDb->text();
    v.serviceUrl = m_serviceUrl->text();
    v.updateUrl = m_updateUrl->text();

    v.ioRS232 = m_rs232->isChecked();
    v.cardComPort = m_comPort->text();
    v.cardBaudRate = m_baudRate->text();
    v.cardDataLength = m_cardLength->text();
    v.cardDeviceName = m_deviceName->text();
    v.cardContentKind = m_cardContent->currentText();
    return v;
}

void TfmDBPath::SaveClick()
{
    const SystemSettings::Values v = collect();
    // Only what the operator changed is written.
    if (!m_logic.save(v, &m_loaded)) {
        // Only an invalid computer number moves the focus. Other failures leave it where it is.
        if (!SystemSettings::computerNoValid(v.computerNo))
            m_computerNo->setFocus();
        return;
    }
    // What is on the screen is now what is stored; the next save carries the password as it
    // now stands.
    m_loaded = v;
    // storedPassword is read again from the settings because the save may have changed it.
    m_loaded.storedPassword = m_ctx.settings.read(Keys::SystemPass);
}

void TfmDBPath::HelpClick()
{
    // The tab caption serves as the screen name for the help texts and is also stored in
    // ctx.dm.vString.
    const QString page = m_pages->tabText(m_pages->currentIndex());
    m_ctx.dm.vString = page;
    // The help dialog lives only until the end of this call and is built anew each time.
    TFm_Help help(m_ctx, this);
    help.openFor(HelpId, page);
    // The help screen raises the help-editing flag, which opens the statement page.
    showStatementPage();
}

void TfmDBPath::CreateFoldersClick()
{
    // The folders and database are created from the paths on screen, even if they are unsaved.
    // Only a successful creation enables Save.
    if (m_logic.createFoldersAndDatabase(collect()))
        m_save->setEnabled(true);
}

void TfmDBPath::DriveChange(const QString& drive)
{
    // Each of the four paths, the hidden lifelong path included, is rebuilt for the new drive
    // through SystemSettings::withDrive.
    for (QLineEdit* field : {m_dbPath, m_backupPath, m_lifelongPath, m_imagePath})
        field->setText(SystemSettings::withDrive(field->text(), drive));
}

void TfmDBPath::chooseFolderInto(QLineEdit* field)
{
    const QString chosen = m_chooseFolder(this, field->text());
    // An empty answer means the chooser was cancelled, and the field keeps its text.
    if (!chosen.isEmpty())
        field->setText(QDir::toNativeSeparators(chosen));
}

void TfmDBPath::RunStatementsClick()
{
    // The whole memo is passed as a single script, whether or not any text is selected.
    m_logic.runTemplateScript(m_statements->toPlainText());
}
