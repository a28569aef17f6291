/*
 * Shows the help for one screen key in two plain-text memos, the system text above and the site's
 * own text below, with three buttons stacked down the right edge. FormActivate stores the key in
 * ctx.state.helpId and ctx.dm.vString, loads both texts through HelpTexts::activate, places the
 * memos by whether the custom text is empty, and lets the system memo be edited only while
 * ctx.state.helpEditing is on. The save handlers read the key back from that shared state, so
 * FormActivate has to run before any save. Any text change sets m_modified, a successful save
 * clears it, and reject asks before closing while it is set.
 */
#include "admin/ui/TFm_Help.h"

#include "Fun/Dialogs.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/TDM.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// Fixed placement: the memos' heights and positions change with the custom text.
constexpr int Margin = 8;
constexpr int LabelTop = 6;
constexpr int UpperTop = 28;
constexpr int MemoWidth = 760;
// The buttons start right of the memo and one margin past it: 760 + 2 * 8 = 776, so FormWidth =
// 776 + 110 + 8 = 894.
constexpr int ButtonLeft = MemoWidth + 2 * Margin;
constexpr int ButtonWidth = 110;
constexpr int ButtonHeight = 32;
constexpr int FormWidth = ButtonLeft + ButtonWidth + Margin;
constexpr int FormHeight = 680;
constexpr int LabelHeight = 20;
} // namespace

TFm_Help::TFm_Help(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_texts(ctx)
{
    setObjectName(u"Fm_Help"_s);
    setWindowTitle(u"說明"_s);
    setFixedSize(FormWidth, FormHeight);

    m_systemLabel = new QLabel(u"系統說明"_s, this);
    m_systemMemo = new QPlainTextEdit(this);
    m_systemMemo->setObjectName(u"SystemMemo"_s);
    m_systemMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_customLabel = new QLabel(u"自定說明"_s, this);
    m_customMemo = new QPlainTextEdit(this);
    m_customMemo->setObjectName(u"CustomMemo"_s);
    m_customMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_saveSystem = new QPushButton(u"說明儲存"_s, this);
    m_saveSystem->setObjectName(u"SaveSystem"_s);
    m_saveCustom = new QPushButton(u"自定說明儲存"_s, this);
    m_saveCustom->setObjectName(u"SaveCustom"_s);
    m_close = new QPushButton(u"離開"_s, this);
    m_close->setObjectName(u"Leave"_s);
    // Each button sits one button height plus a margin below the last: y = 28, 68 and 108.
    int y = UpperTop;
    for (QPushButton* b : {m_saveSystem, m_saveCustom, m_close}) {
        b->setGeometry(ButtonLeft, y, ButtonWidth, ButtonHeight);
        // Without auto-default, none of these buttons becomes the dialog's default when it takes
        // focus.
        b->setAutoDefault(false);
        y += ButtonHeight + Margin;
    }
    m_systemLabel->setGeometry(Margin, LabelTop, MemoWidth, LabelHeight);
    // Places the memos once before any text is loaded; FormActivate places them again for the
    // loaded text.
    applyLayout(false);

    // setPlainText in FormActivate fires textChanged as well, which is why FormActivate clears
    // m_modified only after both memos are filled.
    connect(m_systemMemo, &QPlainTextEdit::textChanged, this, [this] { m_modified = true; });
    connect(m_customMemo, &QPlainTextEdit::textChanged, this, [this] { m_modified = true; });
    connect(m_saveSystem, &QPushButton::clicked, this, &TFm_Help::saveSystemClick);
    connect(m_saveCustom, &QPushButton::clicked, this, &TFm_Help::saveCustomClick);
    // QDialog's close event calls reject(), so "離開" goes through the same unsaved-text question as
    // Escape.
    connect(m_close, &QPushButton::clicked, this, &TFm_Help::close);
}

void TFm_Help::openFor(const QString& helpId, const QString& screenName)
{
    // Filling the memos before exec() means the dialog opens already showing the texts for this
    // key.
    FormActivate(helpId, screenName);
    exec();
}

void TFm_Help::FormActivate(const QString& helpId, const QString& screenName)
{
    m_ctx.state.helpId = helpId;
    m_ctx.dm.vString = screenName;
    const HelpTexts::Loaded loaded = m_texts.activate(helpId, screenName);
    m_systemMemo->setPlainText(loaded.systemText);
    m_customMemo->setPlainText(loaded.customText);
    // An empty custom text picks the other memo layout from HelpTexts::layoutFor.
    applyLayout(loaded.customText.isEmpty());

    // The custom memo stays editable in every case. Only the system memo and its save button
    // depend on help editing.
    const bool editing = m_ctx.state.helpEditing;
    m_saveSystem->setVisible(editing);
    m_systemMemo->setReadOnly(!editing);
    m_modified = false;
}

void TFm_Help::applyLayout(bool customEmpty)
{
    const HelpTexts::MemoLayout l = HelpTexts::layoutFor(customEmpty);
    m_systemMemo->setGeometry(Margin, UpperTop, MemoWidth, l.upperHeight);
    // The label ends 2 pixels above the lower memo. For example, with lowerTop 400 the label is
    // placed at y = 400 - 20 - 2 = 378.
    m_customLabel->setGeometry(Margin, l.lowerTop - LabelHeight - 2, MemoWidth, LabelHeight);
    m_customMemo->setGeometry(Margin, l.lowerTop, MemoWidth, l.lowerHeight);
}

void TFm_Help::saveSystemClick()
{
    // With no onAskPassword set, the save goes ahead without a question. A refusal returns with
    // m_modified untouched.
    if (onAskPassword && !onAskPassword())
        return;
    // A failed save was reported; the text stays marked as unsaved.
    if (m_texts.saveSystemText(m_ctx.state.helpId, m_ctx.dm.vString, m_systemMemo->toPlainText()))
        m_modified = false;
}

void TFm_Help::saveCustomClick()
{
    if (onAskPassword && !onAskPassword())
        return;
    // m_modified is also cleared when custom texts are not available, so closing does not ask
    // about a text that has nowhere to be saved.
    if (m_texts.saveCustomText(m_ctx.state.helpId, m_ctx.dm.vString, m_customMemo->toPlainText())
        || !m_texts.customAvailable())
        m_modified = false;
}

void TFm_Help::reject()
{
    // Answering No returns without calling QDialog::reject, so the dialog stays open with the
    // edits intact.
    if (m_modified && !AskYesNo(m_ctx.prompter, u"資料尚未儲存 是否確定離開 ?"_s))
        return;
    QDialog::reject();
}
