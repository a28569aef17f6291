/*
 * The kiosk's main window builds every widget in code, lays them out in two columns scaled from
 * the window height, and mirrors a KioskDesk that holds the sign-in logic. Each user action calls
 * the desk and then afterAction(), which rereads the desk's KioskView through syncScreen(),
 * restarts the result timer and speaks a new result. The one-second timer, the clock check and
 * settled photo writes also end in syncScreen(). Laying out is costly, so relayout() redoes it
 * only when formShape() or listShape() changes. m_view is the snapshot that the layout and the
 * list read.
 */
#include "kiosk/ui/TFmTolvin.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/TDM.h"
#include "kiosk/Camera.h"
#include "kiosk/CameraStart.h"
#include "kiosk/ClockCheck.h"
#include "kiosk/KioskTexts.h"
#include "kiosk/ui/KioskListRow.h"
#include "kiosk/ui/KioskResultPanel.h"
#include "kiosk/ui/QtSpeaker.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int MinWidth = 618;
constexpr int MinHeight = 513;
// The current sign is read from a metre away, whatever the window.
constexpr int MinCurrentSignPixels = 20;

// Type is never smaller than 9 px. setFont is skipped when nothing would change, because each font
// change makes Qt relayout and repaint the widget. The resolve mask is compared too, since two
// equal fonts can still differ in which attributes were set explicitly.
void setPixelFont(QWidget* w, double px, bool bold = false)
{
    QFont f = w->font();
    f.setPixelSize(qMax(9, int(px)));
    f.setBold(bold);
    if (f != w->font() || f.resolveMask() != w->font().resolveMask())
        w->setFont(f);
}

// The largest font up to `px` in which `sample` fits `width`: the clock is never cut.
void fitPixelFont(QWidget* w, const QString& sample, double px, int width, bool bold)
{
    setPixelFont(w, px, bold);
    // The font shrinks one pixel at a time until the sample fits the width less 4 px, and stops at
    // 9 px even if the sample still overflows.
    while (w->font().pixelSize() > 9 && w->fontMetrics().horizontalAdvance(sample) > width - 4)
        setPixelFont(w, w->font().pixelSize() - 1, bold);
}

void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

// A list picture from a camera frame. Smooth scaling reads every pixel of the frame (most of a
// swipe's picture work): a frame much larger than its label is first thinned to twice the
// label's size, which the smooth step then averages.
QPixmap thumbnail(const QImage& frame, const QSize& size)
{
    if (frame.isNull())
        return {};
    // E.g. a 1920x1080 frame for a 160x120 label: twice is 320x180 (fitted into 320x240 with its
    // aspect kept); 1920 > 640, so the frame is first thinned to 320x180 and then smoothly scaled
    // to 160x90.
    const QSize twice = frame.size().scaled(size * 2, Qt::KeepAspectRatio);
    const QImage source = frame.width() > 2 * twice.width() ? frame.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                                            : frame;
    return QPixmap::fromImage(source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap photoPixmap(const QString& path, const QSize& size)
{
    if (path.isEmpty())
        return {};
    // QImage(path) is null for an unreadable file, which thumbnail() turns into an empty pixmap.
    return thumbnail(QImage(path), size);
}

} // namespace

// The desk is built in the initializer list, before buildWidgets(), which connects to its camera
// and reads its keypad placeholder.
TFmTolvin::TFmTolvin(AppContext& ctx, const KioskDevices& devices, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_desk(std::make_unique<KioskDesk>(ctx, devices))
{
    setObjectName(u"FmTolvin"_s);
    setMinimumSize(MinWidth, MinHeight);
    m_desk->setArguments(QCoreApplication::arguments());
    buildWidgets();
    // The clock check asks the time server on a worker thread; the screen never waits for it.
    if (ClockCheck* check = m_desk->clockCheck()) {
        check->setAsynchronous(true);
        check->finished = [this] { syncScreen(); };
    }
    // A photo that could not be written shows on the red strip as soon as that is known.
    m_desk->setPhotosSettled([this] { syncScreen(); });
    // The last syncScreen() shows the desk's state at once; the first activation comes later, from
    // showEvent.
    RestoreFormGeometry(m_ctx.settings, this, FormGeometry::FmTolvin);
    syncScreen();
}

TFmTolvin::~TFmTolvin() = default;

// ---------------------------------------------------------------------------------------------
// Widgets

void TFmTolvin::buildWidgets()
{
    // Every widget is a child of this central widget and is placed by hand in layoutForm; no Qt
    // layout is used.
    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    central->setAutoFillBackground(true);
    QPalette bg = central->palette();
    bg.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xe8));
    central->setPalette(bg);
    setCentralWidget(central);

    // The helpers parent each widget to the central widget, so Qt deletes it. Buttons take no
    // focus, so the entry box keeps the keyboard.
    const auto label = [central](const QString& name, const QString& text = QString()) {
        auto* l = new QLabel(text, central);
        l->setObjectName(name);
        return l;
    };
    const auto frame = [central](const QString& name) {
        auto* f = new QFrame(central);
        f->setObjectName(name);
        f->setFrameShape(QFrame::StyledPanel);
        return f;
    };
    const auto button = [central](const QString& name, const QString& text, const QString& hint = QString()) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    PanelCompany = label(u"PanelCompany"_s);
    PanelCompany->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelClass = label(u"PanelClass"_s);
    PanelClass->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(PanelClass, QColor(0x10, 0x30, 0x80));

    Panel1 = frame(u"Panel1"_s);
    Panel1Caption = new QLabel(Panel1);
    Panel1Caption->setObjectName(u"Panel1Caption"_s);
    Panel1Caption->setAlignment(Qt::AlignCenter);
    Panel1Caption->setWordWrap(true);
    setTextColor(Panel1Caption, QColor(0xb0, 0x00, 0x00));
    // Six kind buttons, keys "0" to "5", each with its own caption and colour. Auto-exclusion is
    // off because the desk decides which are checked, and showKinds sets them from its view.
    // Object names count from 1, so key 0 is RadioButton1.
    for (int k = 0; k < 6; ++k) {
        auto* rb = new QRadioButton(VioTypec(QString::number(k)), Panel1);
        rb->setObjectName(u"RadioButton"_s + QString::number(k + 1));
        rb->setAutoExclusive(false);
        rb->setFocusPolicy(Qt::NoFocus);
        rb->setToolTip(QString::number(k));
        setTextColor(rb, KindColor(QString::number(k)));
        // A click passes the key as text, e.g. the fourth button passes "3".
        connect(rb, &QRadioButton::clicked, this, [this, k] {
            m_desk->kindClick(QString::number(k), true);
            afterAction();
        });
        m_kindButtons[size_t(k)] = rb;
    }
    RadioButton9 = new QRadioButton(VioTypec(u"9"_s), Panel1);
    RadioButton9->setObjectName(u"RadioButton9"_s);
    RadioButton9->setAutoExclusive(false);
    RadioButton9->setFocusPolicy(Qt::NoFocus);
    RadioButton9->setToolTip(u"9"_s);
    RadioButton9->hide(); // course days have no roll-call slots
    connect(RadioButton9, &QRadioButton::clicked, this, [this] {
        m_desk->kindClick(u"9"_s, true);
        afterAction();
    });
    CheckBox1 = new QCheckBox(u"自動"_s, Panel1);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        m_desk->autoReleased();
        afterAction();
    });

    // The list's header: one caption per column of the lines, and "刷卡影像" over their photos.
    Label5 = new KioskListRow(u"Label5"_s, 6, central);

    PanelIO = frame(u"PanelIO"_s);
    PanelIO->setAutoFillBackground(true);
    QPalette io = PanelIO->palette();
    io.setColor(QPalette::Window, Qt::white);
    PanelIO->setPalette(io);
    for (int i = 0; i < KioskDesk::ListLines; ++i) {
        QWidget* owner = i == 0 ? static_cast<QWidget*>(PanelIO) : central;
        auto* text = new KioskListRow(u"LabIO"_s + QString::number(i + 1), 5, owner);
        text->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click asks the desk to delete the line. The password prompt goes in as a
        // callback and counts as refused when no prompt is set.
        connect(text, &QWidget::customContextMenuRequested, this, [this, i] {
            m_desk->deleteLine(i, [this] { return onAskPassword && onAskPassword(); });
            afterAction();
        });
        auto* image = new QLabel(owner);
        image->setObjectName(u"Image"_s + QString::number(i + 1));
        image->setAlignment(Qt::AlignCenter);
        image->setFrameShape(QFrame::Box);
        m_lineLabels[size_t(i)] = text;
        m_lineImages[size_t(i)] = image;
    }

    PanelVideo = frame(u"PanelVideo"_s);
    VideoCap1 = new QLabel(PanelVideo);
    VideoCap1->setObjectName(u"VideoCap1"_s);
    VideoCap1->setAlignment(Qt::AlignCenter);
    VideoCap1->setAutoFillBackground(true);
    QPalette vp = VideoCap1->palette();
    vp.setColor(QPalette::Window, Qt::black);
    VideoCap1->setPalette(vp);
    // A double click on the preview shows or hides the size box (see eventFilter).
    VideoCap1->installEventFilter(this);
    ComboBox2 = new QComboBox(central);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setToolTip(u"選定後於本combobox再按DoubleClick,再重新執行程式"_s);
    ComboBox2->hide();
    ComboBox2->installEventFilter(this);
    // Choosing a size applies it to the camera at once; a double click on the box stores it as the
    // setting.
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) { SelectVideoSize(m_desk->camera(), index); });
    // Every new camera frame repaints the preview through showFrame.
    connect(&m_desk->camera(), &Camera::frameChanged, this, &TFmTolvin::showFrame);

    BitBtn2 = button(u"BitBtn2"_s, u"講習選定"_s);
    BitBtn25 = button(u"BitBtn25"_s, u"學員"_s, u"學員資料"_s);
    BitBtn11 = button(u"BitBtn11"_s, QString(), u"系統管理"_s);
    BitBtn11->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BitBtn19 = button(u"BitBtn19"_s, QString(), u"簽到說明"_s);
    BitBtn19->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    BitBtnClose = button(u"BitBtnClose"_s, u"結束"_s);
    connect(BitBtn2, &QPushButton::clicked, this, &TFmTolvin::workshopButton);
    connect(BitBtn11, &QPushButton::clicked, this, &TFmTolvin::systemButton);
    // Back from a modal screen the kiosk is the active form again: its start sequence runs, so
    // settings are reread and the counts refreshed (the roster may have added a sign-in).
    connect(BitBtn19, &QPushButton::clicked, this, [this] {
        if (onOpenHelp)
            onOpenHelp();
        FormActivate();
        afterAction();
    });
    connect(BitBtn25, &QPushButton::clicked, this, [this] {
        if (!adminAllowed())
            return;
        if (onOpenRoster)
            onOpenRoster();
        FormActivate();
        afterAction();
    });
    // m_closeAllowed lets closeEvent pass without asking for the password a second time. The
    // working database is closed before the window closes.
    connect(BitBtnClose, &QPushButton::clicked, this, [this] {
        if (!adminAllowed())
            return;
        m_closeAllowed = true;
        m_ctx.dm.closeWorking();
        close();
    });

    Panel2 = frame(u"Panel2"_s);
    m_courseCaption = new QLabel(u"今日課程"_s, Panel2);
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setFocusPolicy(Qt::NoFocus);
    ComboBox1->installEventFilter(this);
    // activated fires only for a user's choice, and the code that fills or sets this box blocks
    // its signals, so those changes never reach chooseCourse.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        m_desk->chooseCourse(ComboBox1->itemText(index));
        afterAction();
    });
    m_timeCaption = new QLabel(u"時刻"_s, Panel2);
    LabelDispTime = new QLabel(Panel2);
    LabelDispTime->setObjectName(u"LabelDispTime"_s);
    setTextColor(LabelDispTime, QColor(0x00, 0x40, 0x90));
    m_dateCaption = new QLabel(u"日期"_s, Panel2);
    LabelDispDate = new QLabel(Panel2);
    LabelDispDate->setObjectName(u"LabelDispDate"_s);

    Label10 = label(u"Label10"_s, u"鍵盤或螢幕輸入身分證末5碼"_s);
    LabIoOk = label(u"LabIoOk"_s);
    LabIoOk->setAutoFillBackground(true);
    QPalette red = LabIoOk->palette();
    red.setColor(QPalette::Window, QColor(0xd0, 0x10, 0x10));
    red.setColor(QPalette::WindowText, Qt::white);
    LabIoOk->setPalette(red);
    LabIoOk->setAlignment(Qt::AlignCenter);
    LabIoOk->hide();
    // The entry takes plain Latin input: the input method is switched off, and the hints ask for
    // uppercase without prediction.
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Enter and the button both confirm; confirmEntry clears the box after Enter, and after the
    // button only for a long text.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { confirmEntry(true); });
    BitBtn3 = button(u"BitBtn3"_s, u"確認"_s);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { confirmEntry(false); });
    BitBtn5 = button(u"BitBtn5"_s, u"螢幕輸入"_s);
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        m_desk->keypadOpen();
        afterAction();
    });

    PanelResult = new KioskResultPanel(central);
    // A tapped name goes to the desk, and afterAction shows the outcome and restarts the timer.
    PanelResult->onChoose = [this](int index) {
        m_desk->chooseName(index);
        afterAction();
    };
    // Escape in the entry box cancels the name chooser.
    Edit1->installEventFilter(this);
    // Single-shot: afterAction restarts it for each shown result. At timeout the desk drops the
    // result and the screen follows.
    m_resultTimer = new QTimer(this);
    m_resultTimer->setSingleShot(true);
    connect(m_resultTimer, &QTimer::timeout, this, [this] {
        m_desk->clearResult();
        syncScreen();
    });

    LabelReady = label(u"LabelReady"_s);
    LabelReady->setAutoFillBackground(true);
    LabelReady->setAlignment(Qt::AlignCenter);
    // A long line wraps and shrinks rather than losing its end (the workshop's name).
    LabelReady->setWordWrap(true);
    LabelReady->setContentsMargins(4, 0, 4, 0);
    LabelOffline = label(u"LabelOffline"_s);
    LabelOffline->setText(u"離線"_s);
    LabelOffline->setAlignment(Qt::AlignCenter);
    LabelOffline->setAutoFillBackground(true);
    {
        QPalette p = LabelOffline->palette();
        p.setColor(QPalette::Window, QColor(0xc0, 0x18, 0x18));
        p.setColor(QPalette::WindowText, QColor(Qt::white));
        LabelOffline->setPalette(p);
    }
    LabelOffline->hide();

    // The legend is measured again in layoutForm and shrunk to fit the column.
    LabelKeys = label(u"LabelKeys"_s, keyLegend());
    LabelKeys->setAlignment(Qt::AlignCenter);
    setTextColor(LabelKeys, QColor(0x55, 0x55, 0x55));

    PanelClockBadge = frame(u"PanelClockBadge"_s);
    PanelClockBadge->setAutoFillBackground(true);
    QPalette badge = PanelClockBadge->palette();
    badge.setColor(QPalette::Window, QColor(0xff, 0xe0, 0x82));
    badge.setColor(QPalette::WindowText, QColor(0x5a, 0x3a, 0x00));
    PanelClockBadge->setPalette(badge);
    PanelClockBadge->hide();
    m_badgeText = new QLabel(PanelClockBadge);
    m_badgeText->setObjectName(u"ClockBadgeText"_s);
    m_badgeText->setWordWrap(true);
    // The captions come from ClockCheck, and F9 and F10 give the same two answers.
    m_badgeKeep = new QPushButton(ClockCheck::KeepRemindingCaption(), PanelClockBadge);
    m_badgeKeep->setObjectName(u"ClockBadgeKeep"_s);
    m_badgeKeep->setFocusPolicy(Qt::NoFocus);
    m_badgeStop = new QPushButton(ClockCheck::StopRemindingCaption(), PanelClockBadge);
    m_badgeStop->setObjectName(u"ClockBadgeStop"_s);
    m_badgeStop->setFocusPolicy(Qt::NoFocus);
    connect(m_badgeKeep, &QPushButton::clicked, this, [this] { answerBadge(false); });
    connect(m_badgeStop, &QPushButton::clicked, this, [this] { answerBadge(true); });
    buildServerBadge();

    buildKeypad();
    buildShortcuts();

    // The timer is not started here; syncScreen starts or stops it to match the view's
    // timerEnabled.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFmTolvin::tick);
}

void TFmTolvin::buildKeypad()
{
    // The keypad stays hidden until the view asks for it. Its keys take no focus, so they act only
    // through keypadPress and the entry box keeps the keyboard.
    Panel3 = new QFrame(centralWidget());
    Panel3->setObjectName(u"Panel3"_s);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setAutoFillBackground(true);
    Panel3->hide();
    m_keypadTitle = new QLabel(KioskDesk::KeypadPlaceholder, Panel3);
    m_keypadTitle->setObjectName(u"PanelKeyTitle"_s);
    m_keypadTitle->setAlignment(Qt::AlignCenter);
    // `name` is the key the desk knows; the caption is what the trainee reads.
    const auto key = [this](const QString& name, const QString& caption = {}) {
        auto* b = new QPushButton(caption.isEmpty() ? name : caption, Panel3);
        b->setObjectName(u"Key_"_s + name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, name] {
            m_desk->keypadPress(name);
            afterAction();
        });
        return b;
    };
    // The digits plus BackSpace and Clear make twelve keys, two rows of six in layoutKeypad. A to
    // Z make 26 keys in rows of nine.
    for (const QString& d : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"0"_s})
        m_digitKeys.append(key(d));
    m_digitKeys.append(key(u"BackSpace"_s, u"← 退格"_s));
    m_digitKeys.append(key(u"Clear"_s, u"清除"_s));
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        m_letterKeys.append(key(QString(QChar(c))));
    SpeedButton1 = new QPushButton(u"關閉"_s, Panel3);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        m_desk->keypadClose();
        afterAction();
    });
}

// ---------------------------------------------------------------------------------------------
// Layout: two columns, every size a multiple of a unit that follows the window height.

void TFmTolvin::resizeEvent(QResizeEvent* e)
{
    // A resize always lays out fully. layoutForm stores the new shapes, so the next relayout()
    // finds nothing changed.
    QMainWindow::resizeEvent(e);
    layoutForm();
}

// A key of everything layoutForm depends on besides the list texts: the central widget's size, the
// operating-system setting (it sets the margin), the photo switch, the keypad's letters and
// visibility, and the shown kinds as six 0/1 characters.
QString TFmTolvin::formShape() const
{
    QString shape = QString::number(centralWidget()->width()) + u'x' + QString::number(centralWidget()->height()) + u'|'
                    + m_desk->settings().operatingSystem + u'|' + QString::number(m_ctx.state.photoOn) + u'|'
                    + QString::number(m_view.keypadLetters) + QString::number(m_view.keypadVisible) + u'|';
    for (int k = 0; k < 6; ++k)
        shape += m_desk->kindVisible(k) ? u'1' : u'0';
    return shape;
}

// Cells are joined with the ASCII unit separator and lines are ended with the record separator, so
// texts that differ only in where their cells split still give different keys.
QString TFmTolvin::listShape() const
{
    QString shape;
    for (const KioskListLine& line : m_view.lines)
        shape += line.cells.join(QChar(0x1f)) + QChar(0x1e);
    return shape;
}

void TFmTolvin::relayout()
{
    // Laying out sets every font and measures every line: done only when the window's size, what
    // shapes the form or the texts of the list changed, not at every sign.
    if (formShape() != m_formShape) {
        layoutForm();
        return;
    }
    const QString list = listShape();
    if (list == m_listShape)
        return;
    m_listShape = list;
    layoutListLines();
}

void TFmTolvin::layoutListLines()
{
    for (int i = 1; i < KioskDesk::ListLines; ++i)
        m_lineImages[size_t(i)]->setVisible(m_lineLabels[size_t(i)]->isVisibleTo(this) && m_ctx.state.photoOn
                                            && !m_view.lines[size_t(i)].text.isEmpty());
    layoutList(m_listGeometry.listWidth, m_lineLabels[0]->width(), m_listGeometry.photoWidth, m_listGeometry.u);
}

void TFmTolvin::layoutForm()
{
    // The shapes are stored first, so a relayout() that comes during or just after this pass finds
    // them current.
    m_formShape = formShape();
    m_listShape = listShape();
    const int W = centralWidget()->width();
    const int H = centralWidget()->height();
    // u is the unit of every size: a 36th of the height, never below 12 px. E.g. H=720 gives 20,
    // and H=300 gives 12.
    const double u = qMax(12.0, H / 36.0);
    const QString& os = m_desk->settings().operatingSystem;
    // The margin is 8 px under those two operating-system settings and 16 px otherwise. Each
    // column is half the width less one and a half margins: W=1000 and m=16 give colW 476, with
    // the right column starting at 508.
    const int m = (os == u"Win 10"_s || os == u"Win XP"_s) ? 8 : 16;
    const int colW = W / 2 - m - m / 2;
    const int x0 = m;
    const int x1 = W / 2 + m / 2;
    const bool photos = m_ctx.state.photoOn;

    // Left column.
    int y = m / 2;
    PanelCompany->setGeometry(x0, y, colW, int(1.6 * u));
    setPixelFont(PanelCompany, 0.9 * u);
    y += int(1.6 * u);
    PanelClass->setGeometry(x0, y, colW, int(2.0 * u));
    setPixelFont(PanelClass, 1.2 * u, true);
    y += int(2.0 * u) + 2;

    const int panel1H = int(4.8 * u);
    Panel1->setGeometry(x0, y, colW, panel1H);
    Panel1Caption->setGeometry(4, 2, colW - 8, panel1H - 4);
    setPixelFont(Panel1Caption, 1.0 * u, true);
    // There are four kind columns per row: three arrival and leave pairs and one more slot. With
    // colW 476 and u 20, kindW is 119, and the font is min(23, 19.19), which gives 19 px.
    const int kindW = colW / 4;
    const int kindH = int(2.1 * u);
    // A caption such as "簽到(123)" with its indicator fits its column.
    const double kindFont = qMin(1.15 * u, kindW / 6.2);
    for (QRadioButton* rb : m_kindButtons)
        setPixelFont(rb, kindFont, true);
    setPixelFont(RadioButton9, kindFont, true);
    setPixelFont(CheckBox1, kindFont, true);
    // Arrival columns packed from the left; leaves under their arrivals.
    int colX = 4;
    // A pair takes a column only when its arrival shows (or, for the first pair, its leave).
    // Hidden kinds leave no gap, and RadioButton9 takes the next free column.
    for (int pair = 0; pair < 3; ++pair) {
        QRadioButton* arrival = m_kindButtons[size_t(pair * 2)];
        QRadioButton* leave = m_kindButtons[size_t(pair * 2 + 1)];
        arrival->setGeometry(colX, int(0.2 * u), kindW, kindH);
        leave->setGeometry(colX, int(0.3 * u) + kindH, kindW, kindH);
        if (m_desk->kindVisible(pair * 2) || (pair == 0 && m_desk->kindVisible(1)))
            colX += kindW;
    }
    RadioButton9->setGeometry(colX, int(0.2 * u), kindW, kindH);
    // The auto box sits at the bottom right of the kinds panel, 4 px in from each side of its
    // column.
    CheckBox1->setGeometry(colW - kindW + 4, int(0.3 * u) + kindH, kindW - 8, kindH);
    y += panel1H + 2;

    Label5->setGeometry(x0 + 6, y, colW - 6, int(1.3 * u));
    setPixelFont(Label5, 0.7 * u);
    y += int(1.3 * u);

    const int ioH = int(6.5 * u);
    PanelIO->setGeometry(x0, y, colW, ioH);
    const int img1H = ioH - 8;
    const int img1W = img1H * 4 / 3;
    m_lineImages[0]->setGeometry(colW - img1W - 4, 4, img1W, img1H);
    m_lineImages[0]->setVisible(photos);
    m_lineLabels[0]->setGeometry(6, 2, colW - 12 - (photos ? img1W + 4 : 0), ioH - 4);
    // resultH, from the header down to PanelIO's bottom, is the smallest height the result panel
    // accepts below.
    const int resultTop = Label5->geometry().top();
    const int resultH = y + ioH - resultTop;
    y += ioH + 2;

    const int lineH = int(2.7 * u);
    const int imgH = lineH - 4;
    const int imgW = imgH * 4 / 3;
    const int listW = colW - 6 - (photos ? imgW + 4 : 0);
    for (int i = 1; i < KioskDesk::ListLines; ++i) {
        // A line that would reach past the window's bottom is hidden rather than cut; with u 20
        // each line is 54 px high.
        const bool fits = y + lineH <= H;
        m_lineLabels[size_t(i)]->setGeometry(x0 + 6, y, listW, lineH);
        m_lineImages[size_t(i)]->setGeometry(x0 + colW - imgW, y + 2, imgW, imgH);
        m_lineLabels[size_t(i)]->setVisible(fits);
        y += lineH;
    }
    // Saved so that layoutListLines can redo the columns without a full layout.
    m_listGeometry = {listW, photos ? imgW : 0, u};
    layoutListLines();

    // Right column.
    y = m / 2;
    if (photos) {
        // The preview is at most 10u high and never wider than the column, at 4:3: u 20 and colW
        // 476 give 266x200.
        const int vh = qMin(int(10 * u), colW * 3 / 4);
        const int vw = vh * 4 / 3;
        PanelVideo->setGeometry(x1, y, vw, vh);
        VideoCap1->setGeometry(2, 2, vw - 4, vh - 4);
        // The size box lies over the bottom of the preview and is shown only on a double click.
        ComboBox2->setGeometry(x1, y + vh - int(1.6 * u), qMin(vw, int(8 * u)), int(1.6 * u));
        y += vh + 4;
    }
    PanelVideo->setVisible(photos);

    const int btnH = int(2.4 * u);
    const int iconW = int(2.8 * u);
    // Two wide buttons, two icon buttons and the close button share the column with four 4 px
    // gaps. With colW 476 and u 20, iconW is 56 and wideW is (476-112-16)/3 = 116, and the close
    // button takes the 116 px that remain.
    const int wideW = (colW - 2 * iconW - 4 * 4) / 3;
    int bx = x1;
    for (QPushButton* b : {BitBtn2, BitBtn25}) {
        b->setGeometry(bx, y, wideW, btnH);
        setPixelFont(b, 1.0 * u, true);
        bx += wideW + 4;
    }
    for (QPushButton* b : {BitBtn11, BitBtn19}) {
        b->setGeometry(bx, y, iconW, btnH);
        b->setIconSize(QSize(int(1.5 * u), int(1.5 * u)));
        bx += iconW + 4;
    }
    BitBtnClose->setGeometry(bx, y, x1 + colW - bx, btnH);
    setPixelFont(BitBtnClose, 1.0 * u, true);
    y += btnH + 4;

    const int p2H = int(6.6 * u);
    Panel2->setGeometry(x1, y, colW, p2H);
    const int capW = int(4.2 * u);
    m_courseCaption->setGeometry(4, 4, capW, int(2.0 * u));
    ComboBox1->setGeometry(4 + capW, 4, colW - capW - 10, int(2.0 * u));
    m_timeCaption->setGeometry(4, int(2.4 * u), capW, int(3.8 * u));
    m_dateCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The time takes three fifths of what the two captions leave, and the date takes the rest less
    // 10 px: colW 476 and capW 84 give timeW 184 and dateW 114.
    const int timeW = (colW - 2 * capW) * 3 / 5;
    const int dateW = colW - 2 * capW - timeW - 10;
    LabelDispTime->setGeometry(4 + capW, int(2.4 * u), timeW, int(3.8 * u));
    m_dateCaption->setGeometry(4 + capW + timeW, int(2.4 * u), capW, int(3.8 * u));
    LabelDispDate->setGeometry(4 + 2 * capW + timeW, int(2.4 * u), dateW, int(3.8 * u));
    for (QWidget* w : {static_cast<QWidget*>(m_courseCaption), static_cast<QWidget*>(m_timeCaption),
                       static_cast<QWidget*>(m_dateCaption)})
        setPixelFont(w, 0.9 * u);
    setPixelFont(ComboBox1, 0.9 * u);
    // "HH:MM:SS" and "YYYY/MM/DD" always fit their labels.
    fitPixelFont(LabelDispTime, u"88:88:88"_s, 2.4 * u, timeW, true);
    fitPixelFont(LabelDispDate, u"8888/88/88"_s, 1.1 * u, dateW, true);
    y += p2H + 4;

    Label10->setGeometry(x1, y, colW, int(1.8 * u));
    setPixelFont(Label10, 1.0 * u, true);
    // The red strip covers the prompt exactly, so an error replaces the prompt in place.
    LabIoOk->setGeometry(Label10->geometry());
    setPixelFont(LabIoOk, 1.0 * u, true);
    y += int(1.8 * u) + 2;
    const int entryH = int(3.0 * u);
    const int okW = int(4.5 * u);
    const int padW = int(5.5 * u);
    Edit1->setGeometry(x1, y, colW - okW - padW - 8, entryH);
    setPixelFont(Edit1, 2.0 * u, true);
    BitBtn3->setGeometry(x1 + colW - okW - padW - 4, y, okW, entryH);
    BitBtn5->setGeometry(x1 + colW - padW, y, padW, entryH);
    setPixelFont(BitBtn3, 1.1 * u, true);
    setPixelFont(BitBtn5, 1.0 * u, true);
    y += entryH + 6;
    LabelReady->setGeometry(x1, y, colW, int(2.6 * u));
    // m_readyPixels is kept so that syncReadiness refits a new text from the same ceiling; with u
    // 20 and colW 476 it is min(26, 21.6), which gives 21.
    m_readyPixels = qMax(9, int(qMin(1.3 * u, colW / 22.0)));
    setPixelFont(LabelReady, m_readyPixels, true);
    KioskResultPanel::fitWrapped(LabelReady, m_readyPixels, 9);
    // At the readiness line's right end, over it.
    LabelOffline->setGeometry(x1 + colW - int(4.0 * u), y, int(4.0 * u), int(2.6 * u));
    setPixelFont(LabelOffline, 1.3 * u, true);

    y += int(2.6 * u) + 2;
    LabelKeys->setGeometry(x1, y, colW, int(1.4 * u));
    fitPixelFont(LabelKeys, keyLegend(), 0.75 * u, colW, false);

    const int badgeH = int(3.4 * u);
    // The clock badge lies over the top of the right column, and the server badge goes directly
    // below it.
    PanelClockBadge->setGeometry(x1, m / 2, colW, badgeH);
    const int answerW = int(5.0 * u);
    m_badgeText->setGeometry(6, 2, colW - 2 * answerW - 16, badgeH - 4);
    setPixelFont(m_badgeText, 0.8 * u, true);
    m_badgeKeep->setGeometry(colW - 2 * answerW - 8, int(0.6 * u), answerW, badgeH - int(1.2 * u));
    m_badgeStop->setGeometry(colW - answerW - 4, int(0.6 * u), answerW, badgeH - int(1.2 * u));
    setPixelFont(m_badgeKeep, 0.8 * u, true);
    setPixelFont(m_badgeStop, 0.8 * u, true);
    layoutServerBadge(QRect(x1, m / 2 + badgeH + 4, colW, badgeH), u);

    // The keypad is placed first, because the fallback below reads its top.
    layoutKeypad();
    // The result panel takes most of the window's width, from the list's header down to the
    // prompt, which stays in sight for the next person. Where the right column leaves no room
    // (no camera), it covers the list under the readiness line, or else the current sign.
    const int promptTop = Label10->geometry().top() - 6;
    // By default the panel spans both columns, from the header down to 6 px above the prompt. When
    // that is shorter than resultH, it moves below the readiness line, up to twice resultH high,
    // if the room above the keypad (or the window's bottom) allows; otherwise it covers only the
    // left column's header and current line.
    QRect result(x0, resultTop, W - 2 * x0, promptTop - resultTop);
    if (result.height() < resultH) {
        const int below = LabelReady->geometry().bottom() + 6;
        const int room = (Panel3->isVisible() ? Panel3->geometry().top() : H) - 4 - below;
        result = room >= resultH ? QRect(x0, below, W - 2 * x0, qMin(room, 2 * resultH))
                                 : QRect(x0, resultTop, colW, resultH);
    }
    PanelResult->setGeometry(result);
    // The result is shown again at the panel's new size.
    syncResult();
}

// The list's columns: the shown identifier, the name, the time and the kind take what their
// texts need in the current sign's type, which is made as large as lets them fit its line (but
// never below a size read from a distance: on a very small window its texts are elided); the
// course takes the rest. Header and lines share every left edge, so they stand column by column.
void TFmTolvin::layoutList(int listWidth, int currentWidth, int photoWidth, double u)
{
    // The samples set a floor for each fixed column: six digits, a three-character name, a time
    // and a kind.
    const QStringList samples{u"888888"_s, u"王大明"_s, u"88:88"_s, u"已簽到"_s};
    constexpr int Fixed = 4;
    // For one pixel size, each fixed column is as wide as the wider of its sample and every line's
    // cell (names cut to five characters), plus one average character as a gap.
    const auto widths = [&](int px) {
        QFont f = m_lineLabels[0]->font();
        f.setPixelSize(px);
        f.setBold(true);
        const KioskListRow::Measure measure(f);
        const int spare = QFontMetrics(f).averageCharWidth();
        QList<int> w;
        for (int c = 0; c < Fixed; ++c) {
            int need = measure.advance(samples.at(c));
            for (const KioskListLine& line : m_view.lines)
                if (c < line.cells.size()) // long names are elided beyond five characters
                    need = qMax(need, measure.advance((c == 1 ? line.cells.at(c).left(5) : line.cells.at(c)).trimmed()));
            w.append(need + spare);
        }
        return w;
    };
    const auto sum = [](const QList<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };
    // The largest type in which the columns fit the current sign's line; wider in larger type,
    // so found by halving rather than trying every size.
    int px = qMax(9, int(1.7 * u));
    // The search starts at 1.7u, e.g. 34 px for u 20, and searches only when the four columns
    // overflow the current line.
    QList<int> fixed = widths(px);
    if (px > 9 && sum(fixed) > currentWidth) {
        int lo = 9; // taken even when it does not fit: its texts are then elided
        int hi = px;
        // lo is the largest size known to fit (or 9), and hi is one known to overflow. From 9 and
        // 34, the first mid is 21, and the search stops when the two are adjacent.
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (sum(widths(mid)) <= currentWidth ? lo : hi) = mid;
        }
        px = lo;
        fixed = widths(px);
    }
    // The current line is never below min(1.7u, 20): with u 20, a fitted 16 px still becomes 20,
    // and its texts are then elided. The other lines use the fitted size, capped at 1.25u.
    const int currentPx = qMax(px, qMin(int(1.7 * u), MinCurrentSignPixels));
    QList<int> lefts;
    int x = 0;
    for (int c = 0; c < Fixed; ++c) {
        lefts.append(x);
        x += fixed.at(c);
    }
    lefts.append(x);
    // The course column takes the rest of each row: the row width less the four fixed columns.
    const auto withCourse = [&](int rowWidth) { return fixed + QList<int>{rowWidth - x}; };

    setPixelFont(m_lineLabels[0], currentPx, true);
    m_lineLabels[0]->setColumns(lefts, withCourse(currentWidth));
    for (int i = 1; i < KioskDesk::ListLines; ++i) {
        setPixelFont(m_lineLabels[size_t(i)], qMin(1.25 * u, double(px)), true);
        m_lineLabels[size_t(i)]->setColumns(lefts, withCourse(listWidth));
    }
    // "刷卡影像" stands over the photos of the lines.
    setPixelFont(Label5, 0.7 * u);
    // The header has one more column, for the photos, starting 4 px past the list's width.
    Label5->setColumns(lefts + QList<int>{listWidth + 4}, withCourse(listWidth) + QList<int>{photoWidth});
}

void TFmTolvin::layoutKeypad()
{
    const int W = centralWidget()->width();
    const int H = centralWidget()->height();
    const double u = qMax(12.0, H / 36.0);
    const bool letters = m_desk->keypadLetters();
    const int cols = 6;
    // Six key columns, never wider than half the window less 16 px. W 1000 and u 20 give min(484,
    // 504) = 484 and keys 79 px wide; the letters get (484-8)/9 = 52 px.
    const int width = qMin(W / 2 - 16, int(cols * 4.2 * u));
    const int keyW = (width - 8) / cols;
    // Digits and the two edit keys in two rows of six; letters below in rows of nine.
    const int letterCols = 9;
    const int letterW = (width - 8) / letterCols;
    const int letterRows = letters ? 3 : 0;
    // The panel stays below the entry row, so the prompt, its red strip and the entry remain in
    // sight; with the letter rows the keys get lower to fit.
    const int room = H - 4 - (Edit1->geometry().bottom() + 6);
    const int fullHeight = 4 + int(2.4 * u) + (2 + letterRows) * int(2.7 * u) + 8;
    // f shrinks the keys when the room below the entry row is short, never below 0.3 of full size,
    // and keys stay at least 20 px high. With u 20 and letters, the full height is 4+48+5*54+8 =
    // 330; a room of 200 gives f ≈ 0.61, keys of 32 px and a title of 29 px.
    const double f = qBound(0.3, double(room) / fullHeight, 1.0);
    const int keyH = qMax(20, int(2.7 * u * f));
    const int titleH = qMax(20, int(2.4 * u * f));
    const int height = 4 + titleH + 2 * keyH + letterRows * keyH + 8;
    // The keypad is anchored to the bottom right corner of the central widget.
    Panel3->setGeometry(W - width - 4, H - height - 4, width, height);
    m_keypadTitle->setGeometry(4, 4, width - 8 - keyW, titleH);
    setPixelFont(m_keypadTitle, qMin(1.4 * u, 0.6 * titleH), true);
    SpeedButton1->setGeometry(width - 4 - keyW, 4, keyW, titleH);
    setPixelFont(SpeedButton1, qMin(0.9 * u, 0.45 * titleH));
    for (int i = 0; i < m_digitKeys.size(); ++i) {
        QPushButton* b = m_digitKeys.at(i);
        b->setGeometry(4 + (i % cols) * keyW, 4 + titleH + (i / cols) * keyH, keyW, keyH);
        // Captions of more than one character (BackSpace and Clear) get smaller type than the
        // digits.
        setPixelFont(b, b->text().size() > 1 ? qMin(0.6 * u, 0.4 * keyH) : qMin(1.4 * u, 0.6 * keyH), true);
    }
    for (int i = 0; i < m_letterKeys.size(); ++i) {
        QPushButton* b = m_letterKeys.at(i);
        b->setGeometry(4 + (i % letterCols) * letterW, 4 + titleH + 2 * keyH + (i / letterCols) * keyH, letterW, keyH);
        setPixelFont(b, qMin(1.1 * u, 0.6 * keyH), true);
        // Letter keys are placed even while hidden, so showing them needs no new layout.
        b->setVisible(letters);
    }
}

// ---------------------------------------------------------------------------------------------
// Showing the desk's state

void TFmTolvin::FormRefresh()
{
    // The kind buttons are refreshed from a new view, without the rest of syncScreen.
    m_view = m_desk->view();
    showKinds(m_view);
}

void TFmTolvin::showKinds(const KioskView& v)
{
    for (int k = 0; k < 6; ++k) {
        QRadioButton* rb = m_kindButtons[size_t(k)];
        const KioskKindButton& kind = v.kinds[size_t(k)];
        rb->setVisible(kind.visible);
        rb->setText(kind.caption);
        rb->setChecked(kind.checked);
    }
    RadioButton9->setChecked(v.rollCallChecked);
    CheckBox1->setChecked(v.breakSwitchChecked);
    Panel1Caption->setText(v.noCourseToday ? KioskDesk::NoCourseCaption : QString());
    Panel1Caption->setVisible(v.noCourseToday);
    // Kinds that appear or disappear change formShape, so relayout() then lays the form out again.
    relayout();
}

void TFmTolvin::refreshCounts()
{
    // The counts in the kind captions are recounted first, then shown.
    m_desk->countToday();
    FormRefresh();
}

void TFmTolvin::syncList(const KioskView& v)
{
    // A line shows the frame the desk holds for its sign: the file just written is not read
    // back. Each picture is scaled once per size and moves down with its line; a new sign scales
    // only its own frame.
    QHash<QString, QPixmap> kept;
    for (int i = 0; i < KioskDesk::ListLines; ++i) {
        const KioskListLine& line = v.lines[size_t(i)];
        // The hint (the stored identifier, maybe a national ID) stays in the desk, off screen.
        m_lineLabels[size_t(i)]->setCells(line.cells, line.text, line.color);
        QLabel* image = m_lineImages[size_t(i)];
        // A retake rewrites the file: its time is part of the key.
        QString picture;
        // The key is the frame's cache key, or the photo path with the file's modification time,
        // plus the label's size, e.g. "frame:42|162x122".
        if (!line.frame.isNull())
            picture = u"frame:"_s + QString::number(line.frame.cacheKey());
        else if (!line.photo.isEmpty())
            picture = line.photo + u'|' + QString::number(QFileInfo(line.photo).lastModified().toMSecsSinceEpoch());
        const QString stamp = picture.isEmpty() ? QString()
                                                : picture + u'|' + QString::number(image->width()) + u'x'
                                                      + QString::number(image->height());
        // kept gathers only this pass's pictures, taken from the old cache or scaled anew, and
        // then replaces m_photoCache, so pictures no longer shown are dropped; lines with the same
        // stamp share one scaling.
        if (!stamp.isEmpty() && !kept.contains(stamp)) {
            QPixmap pm = m_photoCache.value(stamp);
            if (pm.isNull())
                pm = line.frame.isNull() ? photoPixmap(line.photo, image->size()) : thumbnail(line.frame, image->size());
            kept.insert(stamp, pm);
        }
        // The pixmap changes only when the stamp changed, or when a line without a picture still
        // shows an old one. The value for an empty stamp is a null pixmap, which clears the label.
        if (image->property("photoStamp").toString() != stamp || (stamp.isEmpty() && !image->pixmap().isNull())) {
            image->setPixmap(kept.value(stamp));
            image->setProperty("photoStamp", stamp);
        }
    }
    m_photoCache = kept;
}

void TFmTolvin::syncScreen()
{
    // The view is taken first, because showKinds, syncList and any relayout read m_view.
    m_view = m_desk->view();
    const KioskView& v = m_view;
    setWindowTitle(v.windowCaption);
    PanelCompany->setText(v.companyName);
    PanelClass->setText(v.panelClass);
    Label5->setCells(v.headerColumns + QStringList{u"刷卡影像"_s}, QString(), QColor(0x55, 0x55, 0x55));
    BitBtn25->setEnabled(v.traineeButtonEnabled);

    // With signals blocked, setting the box never calls chooseCourse. The desk's text is added
    // when missing, and an empty text leaves nothing selected.
    ComboBox1->blockSignals(true);
    const QString course = v.courseBoxText;
    if (!course.isEmpty() && ComboBox1->findText(course) < 0)
        ComboBox1->addItem(course);
    ComboBox1->setCurrentIndex(course.isEmpty() ? -1 : ComboBox1->findText(course));
    ComboBox1->blockSignals(false);

    LabIoOk->setText(v.errorText);
    // The technical text behind a plain instruction is for the operator.
    LabIoOk->setToolTip(v.errorDetail);
    LabIoOk->setVisible(v.errorVisible);
    // The strip is raised over the prompt it shares its place with.
    if (v.errorVisible)
        LabIoOk->raise();

    m_keypadTitle->setText(v.keypadTitle);
    Panel3->setVisible(v.keypadVisible);
    if (v.keypadVisible)
        Panel3->raise();

    // The one-second timer follows the view and is started or stopped only on a change.
    if (v.timerEnabled && !Timer1->isActive())
        Timer1->start();
    else if (!v.timerEnabled && Timer1->isActive())
        Timer1->stop();

    // showKinds comes before syncList because its relayout may resize the image labels, whose
    // sizes are part of the picture stamps.
    showKinds(v);
    syncList(v);
    showTime();
    syncResult(v);
    syncBadge();
    syncServerBadge(v);
    syncReadiness(v);
}

void TFmTolvin::syncReadiness(const KioskView& v)
{
    const bool ready = v.ready;
    QPalette p = LabelReady->palette();
    p.setColor(QPalette::Window, ready ? QColor(0xdf, 0xf2, 0xdf) : QColor(0xc0, 0x18, 0x18));
    p.setColor(QPalette::WindowText, ready ? QColor(0x10, 0x50, 0x10) : QColor(Qt::white));
    LabelReady->setPalette(p);
    const QString text = v.readiness;
    // The text is refitted only when it changes, since fitting measures it many times; layoutForm
    // refits after a resize.
    if (LabelReady->text() != text) {
        LabelReady->setText(text);
        KioskResultPanel::fitWrapped(LabelReady, m_readyPixels, 9);
    }
    LabelReady->setToolTip(text);
    // The offline mark is raised over the right end of the readiness line.
    LabelOffline->setVisible(v.offline);
    if (v.offline)
        LabelOffline->raise();
}

// The operator runs a keyboard-only kiosk with F1-F6 (the kind buttons), F7 ("自動"), F8
// (today's course) and F9/F10 (the clock badge's two answers); the trainee's entry keeps the
// focus. A small legend on the kiosk names them.
QString TFmTolvin::keyLegend()
{
    return u"F1–F6 種類　F7 自動　F8 今日課程　F9 "_s + ClockCheck::KeepRemindingCaption() + u"　F10 "_s +
           ClockCheck::StopRemindingCaption();
}

void TFmTolvin::buildShortcuts()
{
    for (int k = 0; k < 6; ++k) {
        auto* key = new QShortcut(QKeySequence(Qt::Key(Qt::Key_F1 + k)), this);
        connect(key, &QShortcut::activated, this, [this, k] {
            // Only visible kind buttons respond, so F1 to F6 cannot choose a kind that the course
            // hides; F1 is key "0".
            if (m_kindButtons[size_t(k)]->isVisible())
                m_kindButtons[size_t(k)]->click();
        });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_F7), this), &QShortcut::activated, this, [this] { CheckBox1->click(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, &TFmTolvin::openCourseBox);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, [this] {
        if (PanelClockBadge->isVisible())
            answerBadge(false);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        // F10 answers only while the badge offers its stop answer.
        if (PanelClockBadge->isVisible() && m_badgeStop->isVisible())
            answerBadge(true);
    });
}

void TFmTolvin::refillCourseBox()
{
    // Refilled with signals blocked, so the refill calls no chooseCourse. The current item is the
    // desk's text, or none when that text is not in the list.
    ComboBox1->blockSignals(true);
    ComboBox1->clear();
    ComboBox1->addItems(m_desk->courseLines());
    ComboBox1->setCurrentIndex(ComboBox1->findText(m_desk->courseBoxText()));
    ComboBox1->blockSignals(false);
}

void TFmTolvin::openCourseBox()
{
    refillCourseBox();
    ComboBox1->showPopup();
}

void TFmTolvin::syncResult()
{
    syncResult(m_view);
}

void TFmTolvin::syncResult(const KioskView& v)
{
    const SignResult& r = v.result;
    PanelResult->setVisible(r.shown());
    if (!r.shown()) {
        // The timer stops with the panel, so a timeout left pending cannot clear a later result.
        m_resultTimer->stop();
        return;
    }
    PanelResult->showResult(r, v.choices);
    // Raised over the list lines and the current sign, which it covers.
    PanelResult->raise();
}

void TFmTolvin::syncBadge()
{
    const ClockCheck* check = m_desk->clockCheck();
    // The badge shows only when there is a clock check and its badge has lines, one line per row
    // of the text.
    const bool shown = check && !check->badge().isEmpty();
    PanelClockBadge->setVisible(shown);
    if (!shown)
        return;
    m_badgeText->setText(check->badge().join(u'\n'));
    m_badgeStop->setVisible(check->badgeOffersStop());
    PanelClockBadge->raise();
}

// Why the networked database cannot be reached, for the operator: a badge like the clock's,
// never a dialog, never in the trainee's way.
void TFmTolvin::buildServerBadge()
{
    // A sibling of the clock badge with a copy of its palette, so both look alike. layoutForm
    // places it right below the clock badge.
    PanelServerBadge = new QFrame(PanelClockBadge->parentWidget());
    PanelServerBadge->setObjectName(u"PanelServerBadge"_s);
    PanelServerBadge->setAutoFillBackground(true);
    PanelServerBadge->setPalette(PanelClockBadge->palette());
    PanelServerBadge->hide();
    m_serverBadgeText = new QLabel(PanelServerBadge);
    m_serverBadgeText->setObjectName(u"ServerBadgeText"_s);
    m_serverBadgeText->setWordWrap(true);
}

void TFmTolvin::layoutServerBadge(const QRect& place, double u)
{
    PanelServerBadge->setGeometry(place);
    m_serverBadgeText->setGeometry(6, 2, place.width() - 12, place.height() - 4);
    setPixelFont(m_serverBadgeText, 0.7 * u, true);
}

void TFmTolvin::syncServerBadge(const KioskView& v)
{
    PanelServerBadge->setVisible(!v.serverBadge.isEmpty());
    if (v.serverBadge.isEmpty())
        return;
    m_serverBadgeText->setText(v.serverBadge);
    PanelServerBadge->setToolTip(v.serverBadge);
    PanelServerBadge->raise();
}

void TFmTolvin::answerBadge(bool stopReminding)
{
    // The answer goes to the clock check, if there is one, and the badge is then shown again or
    // hidden.
    if (ClockCheck* check = m_desk->clockCheck())
        check->badgeAnswered(stopReminding);
    syncBadge();
    // The trainee's entry keeps the keyboard.
    Edit1->setFocus();
}

void TFmTolvin::afterAction()
{
    // The kiosk is active again: the help-editing flag that a help screen raised ends here.
    m_ctx.state.helpEditing = false;
    syncScreen();
    // The timer gets resultSeconds, doubled for a chooser: 3 seconds gives 3000 ms for a plain
    // result and 6000 ms with names.
    const KioskView& v = m_view;
    // The chooser gets twice the time, to read the names; it ends with the panel.
    if (v.result.shown())
        m_resultTimer->start(v.resultSeconds * (v.choices.isEmpty() ? 1 : 2) * 1000);
    // Speaking is keyed on the result's serial, so a refresh of the same result is not spoken
    // again. The speaker is made only when spoken confirmation is first needed.
    if (v.resultSerial != m_spokenSerial) {
        m_spokenSerial = v.resultSerial;
        if (v.spokenConfirmation) {
            if (!m_speaker)
                m_speaker = std::make_unique<QtSpeaker>();
            m_speaker->say(v.spokenText);
        }
    }
    // Focus goes back to the entry only when the view says the keyboard is the input.
    if (v.ioKeyboard)
        Edit1->setFocus();
}

void TFmTolvin::showTime()
{
    const QDateTime now = m_ctx.clock.now();
    // The date and time formats come from fixed settings, not the system locale.
    LabelDispDate->setText(now.date().toString(Tolvin::FixedDateSettings.shortDateFormat));
    LabelDispTime->setText(now.time().toString(Tolvin::FixedDateSettings.timeFormat));
}

void TFmTolvin::showFrame()
{
    // When photos are off the preview is hidden, and frames are neither converted nor scaled.
    if (!PanelVideo->isVisible())
        return;
    const QImage frame = m_desk->camera().currentFrame();
    if (frame.isNull())
        return;
    // A camera may hand the same picture again: scaled and painted once.
    const QString shown = QString::number(frame.cacheKey()) + u'|' + QString::number(VideoCap1->width()) + u'x'
                          + QString::number(VideoCap1->height());
    // The key combines the frame's cache key with the label's size, so a resized label scales the
    // same frame again.
    if (shown == m_shownFrame)
        return;
    m_shownFrame = shown;
    // Fast scaling is used here, because the preview is repainted with every frame.
    VideoCap1->setPixmap(QPixmap::fromImage(frame.scaled(VideoCap1->size(), Qt::KeepAspectRatio)));
}

// ---------------------------------------------------------------------------------------------
// Events

void TFmTolvin::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only the first show schedules the activation, so a later show does not run it again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The first activation runs once the window is on screen, so its messages have a parent.
    QTimer::singleShot(0, this, &TFmTolvin::FormActivate);
}

void TFmTolvin::FormActivate()
{
    // Guarded against reentry: the desk's activation may show messages or call syncScreen, and a
    // nested call returns at once.
    if (m_inActivation)
        return;
    m_inActivation = true;
    const bool goOn = m_desk->FormActivate(onShowConversion, [this] { syncScreen(); });
    m_inActivation = false;
    if (!goOn) {
        // No camera while photos are the evidence of every sign: the program ends.
        m_closeAllowed = true;
        close();
        // exit(1) makes the event loop return status 1.
        QCoreApplication::exit(1);
        return;
    }
    // The size list is filled once, the first time the camera is active, with the saved size
    // selected.
    if (m_desk->cameraActivated() && ComboBox2->count() == 0) {
        ComboBox2->addItems(VideoSizeTexts(m_desk->camera()));
        ComboBox2->setCurrentText(m_ctx.settings.read(Keys::VideoSize));
    }
    syncScreen();
    if (m_view.ioKeyboard)
        Edit1->setFocus();
}

void TFmTolvin::confirmEntry(bool byEnter)
{
    // After the button the box keeps the text the desk returns, so a partial entry can go on;
    // after Enter, or with 10 or more characters, the box is emptied.
    const QString text = m_desk->entryConfirmed(Edit1->text());
    // A whole national ID does not stay in the box for the next person to read.
    Edit1->setText(byEnter || text.size() >= 10 ? QString() : text);
    afterAction();
}

bool TFmTolvin::adminAllowed()
{
    // Without a password prompt, every administrative action is allowed.
    return !onAskPassword || onAskPassword();
}

void TFmTolvin::workshopButton()
{
    // Nothing happens without a setup screen or when the password is refused. After the screen the
    // desk is told, and the kiosk is activated again.
    if (!onOpenSetup || !adminAllowed())
        return;
    m_ctx.state.kioskStart = false;
    onOpenSetup();
    m_desk->workshopScreenClosed();
    FormActivate();
    afterAction();
}

void TFmTolvin::systemButton()
{
    // The system screen is told whether a system password is set.
    if (onOpenSystemManager)
        onOpenSystemManager(!m_ctx.settings.read(Keys::SystemPass).isEmpty());
    FormActivate();
    // Settings are read again only once a workshop has been chosen.
    if (m_desk->workshopChosen())
        m_desk->GetSetting();
    afterAction();
}

void TFmTolvin::tick()
{
    showTime();
    // Each second the time is shown first, then the desk's timer work runs, and the screen follows
    // its new state.
    m_desk->timerTick();
    syncScreen();
}

bool TFmTolvin::eventFilter(QObject* watched, QEvent* e)
{
    // Escape is taken only while the chooser has names; otherwise it passes on to the entry box.
    if (watched == Edit1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape
        && !m_desk->popupChoices().isEmpty()) {
        m_desk->cancelChooser();
        afterAction();
        return true;
    }
    // The box is refilled on the press, before the default handling opens its list.
    if (watched == ComboBox1 && e->type() == QEvent::MouseButtonPress) {
        // Opening the list refills it with today's courses.
        refillCourseBox();
    } else if (watched == VideoCap1 && e->type() == QEvent::MouseButtonDblClick) {
        ComboBox2->setVisible(!ComboBox2->isVisible());
        if (ComboBox2->isVisible())
            ComboBox2->raise();
    } else if (watched == ComboBox2 && e->type() == QEvent::MouseButtonDblClick) {
        SaveVideoSizeSetting(m_ctx.settings, ComboBox2->currentText());
    }
    // The filter consumes nothing else, so every other event continues to its widget.
    return QMainWindow::eventFilter(watched, e);
}

void TFmTolvin::closeEvent(QCloseEvent* e)
{
    // Closing the window ends the kiosk: administration, like "結束".
    if (!m_closeAllowed && !adminAllowed()) {
        e->ignore();
        return;
    }
    // The geometry is saved, the camera is stopped only if it was activated, and the timer is
    // stopped before the window closes.
    SaveFormGeometry(m_ctx.settings, this);
    if (m_desk->cameraActivated())
        m_desk->camera().stop();
    Timer1->stop();
    QMainWindow::closeEvent(e);
}
