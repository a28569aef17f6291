/*
 * Shows the outcome of a sign: a drawn icon, a title and a detail line in the tone's colours, and
 * up to nine numbered buttons when one of several people must be chosen. showResult stores the
 * result, sets palette and texts, fills the choice buttons and calls relayout. relayout, also run
 * on every resize, places the children by the panel's size, redraws the icon only when tone or
 * side changed and shrinks fonts until texts fit. fittedFont finds the largest pixel size by
 * halving and keeps each answer in a static cache; a choice button's click passes its index to
 * onChoose.
 */
#include "kiosk/ui/KioskResultPanel.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The buttons are made once; choices beyond nine are not shown.
constexpr int MaxChoices = 9;

QColor foreground(SignResult::Tone tone)
{
    // Dark text on the amber Repeat background, white on the others.
    return tone == SignResult::Tone::Repeat ? QColor(0x20, 0x18, 0x00) : QColor(Qt::white);
}

// The icon drawn rather than taken from a font, so it is there whatever fonts the PC has.
QPixmap iconPixmap(SignResult::Tone tone, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    // Below 8 pixels the pixmap stays transparent.
    if (side < 8)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A margin of 4%: at side 100 the disc spans 4 to 96.
    const double m = side * 0.04;
    p.drawEllipse(QRectF(m, m, side - 2 * m, side - 2 * m));
    // The mark takes the tone's background colour, so it reads as cut through the white disc;
    // Repeat uses the dark foreground instead.
    QColor mark = KioskResultPanel::background(tone);
    if (tone == SignResult::Tone::Repeat)
        mark = QColor(0x20, 0x18, 0x00);
    // The stroke is 12% of the side.
    QPen pen(mark, side * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const double s = side;
    switch (tone) {
    case SignResult::Tone::Stored: {
        p.setPen(pen);
        QPainterPath path;
        // Points are fractions of the side, so the tick scales: at 100 pixels it runs from (27,52)
        // to (44,69) to (74,33).
        path.moveTo(0.27 * s, 0.52 * s);
        path.lineTo(0.44 * s, 0.69 * s);
        path.lineTo(0.74 * s, 0.33 * s);
        p.drawPath(path);
        break;
    }
    case SignResult::Tone::Refused:
        p.setPen(pen);
        p.drawLine(QPointF(0.32 * s, 0.32 * s), QPointF(0.68 * s, 0.68 * s));
        p.drawLine(QPointF(0.68 * s, 0.32 * s), QPointF(0.32 * s, 0.68 * s));
        break;
    case SignResult::Tone::Repeat:
        p.setPen(pen);
        p.drawLine(QPointF(0.5 * s, 0.24 * s), QPointF(0.5 * s, 0.56 * s));
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        // The dot of the exclamation mark, filled rather than stroked.
        p.drawEllipse(QPointF(0.5 * s, 0.74 * s), 0.075 * s, 0.075 * s);
        break;
    case SignResult::Tone::Choose: {
        QFont f;
        f.setPixelSize(int(0.7 * s));
        f.setBold(true);
        p.setFont(f);
        p.setPen(mark);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, u"?"_s);
        break;
    }
    case SignResult::Tone::None:
        break;
    }
    return pm;
}

// The bold type of `label` at the largest size up to `px` in which its text fits, wrapped.
void fitBold(QLabel* label, int px)
{
    QFont f = label->font();
    f.setBold(true);
    // Neither the maximum nor the minimum goes below 9 pixels.
    f = KioskResultPanel::fittedFont(f, label->contentsRect().size(), label->text(), qMax(9, px), 9);
    if (f != label->font())
        label->setFont(f);
}

} // namespace

KioskResultPanel::KioskResultPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"PanelResult"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Starts hidden; showResult does not show it.
    hide();
    m_icon = new QLabel(this);
    m_icon->setObjectName(u"ResultIcon"_s);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(u"ResultTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_detail = new QLabel(this);
    m_detail->setObjectName(u"ResultDetail"_s);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_chooser = new QFrame(this);
    m_chooser->setObjectName(u"PopupMenu2"_s);
    m_chooser->hide();
    for (int i = 0; i < MaxChoices; ++i) {
        auto* b = new QPushButton(m_chooser);
        // Names run popup2N01 to popup2N09.
        b->setObjectName(u"popup2N"_s + QString::number(i + 1).rightJustified(2, u'0'));
        // Never focused: the entry box keeps the keyboard for the next person.
        b->setFocusPolicy(Qt::NoFocus);
        // The zero-based index is captured by value; nothing happens while onChoose is unset.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (onChoose)
                onChoose(i);
        });
        m_choiceButtons.append(b);
    }
}

// Text for the icon's accessible name and tool tip; the icon itself is drawn by iconPixmap.
QString KioskResultPanel::glyph(SignResult::Tone tone)
{
    switch (tone) {
    case SignResult::Tone::Stored:
        return u"✓"_s;
    case SignResult::Tone::Repeat:
        return u"!"_s;
    case SignResult::Tone::Refused:
        return u"✗"_s;
    case SignResult::Tone::Choose:
        return u"?"_s;
    case SignResult::Tone::None:
        break;
    }
    return {};
}

QColor KioskResultPanel::background(SignResult::Tone tone)
{
    switch (tone) {
    case SignResult::Tone::Repeat:
        return QColor(0xf2, 0xa9, 0x00);
    case SignResult::Tone::Refused:
        return QColor(0xc0, 0x18, 0x18);
    case SignResult::Tone::Choose:
        return QColor(0x1f, 0x4e, 0x9a);
    default:
        // Stored and None share the green.
        return QColor(0x1b, 0x7f, 0x2a);
    }
}

QFont KioskResultPanel::fittedFont(const QFont& base, const QSize& room, const QString& text, int maxPx, int minPx)
{
    // The start is never below the minimum: maxPx 5 and minPx 9 start at 9.
    const int top = qMax(minPx, maxPx);
    QFont f = base;
    f.setPixelSize(qMax(1, top));
    // A swipe fits the same texts at the same sizes again and again (the panel at each show, the
    // readiness line at each layout): each text is measured once per font and room.
    static QHash<QString, int> known;
    // Keyed by the font at the starting size, the room, the minimum and the text, so a different
    // maximum gives another entry.
    const QString key = f.key() + u'|' + QString::number(room.width()) + u'x' + QString::number(room.height()) + u'|'
                        + QString::number(minPx) + u'|' + text;
    if (const auto it = known.constFind(key); it != known.cend()) {
        f.setPixelSize(*it);
        return f;
    }
    // Measured in a box as wide as the room and practically unbounded in height; the width check
    // still catches a word too long to wrap.
    const auto fits = [&](int px) {
        f.setPixelSize(qMax(1, px));
        const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                        Qt::AlignHCenter | Qt::TextWordWrap, text);
        return need.height() <= room.height() && need.width() <= room.width();
    };
    // Wrapped text needs less room in smaller type: the largest size that fits is found by
    // halving, a handful of measurements rather than one per pixel.
    int px = top;
    // From 40 down to at least 9: when 40 fails, 24 is tried, then 32, and so on until hi and lo
    // are one apart; lo is the largest size found to fit, or the minimum.
    if (top > minPx && !fits(top)) {
        int lo = minPx; // taken even when it does not fit: the text is never cut
        int hi = top;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        px = lo;
    }
    px = qMax(1, px);
    // Past 512 entries the cache is emptied whole.
    if (known.size() > 512)
        known.clear();
    known.insert(key, px);
    f.setPixelSize(px);
    return f;
}

void KioskResultPanel::fitWrapped(QLabel* label, int maxPx, int minPx)
{
    // Unlike fitBold, the label's own weight is kept.
    const QFont f = fittedFont(label->font(), label->contentsRect().size(), label->text(), maxPx, minPx);
    if (f != label->font())
        label->setFont(f);
}

void KioskResultPanel::showResult(const SignResult& result, const QList<Identification::Choice>& choices)
{
    // Kept so relayout can redraw the icon when only the size changes.
    m_result = result;
    const QColor back = background(result.tone);
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, foreground(result.tone));
    // A new palette goes down to every child (the chooser's nine buttons too): only on a new colour.
    if (p != palette()) {
        // Title and detail are given the palette directly as well.
        setPalette(p);
        m_title->setPalette(p);
        m_detail->setPalette(p);
    }
    m_title->setText(result.title);
    m_title->setToolTip(result.title);
    m_detail->setText(result.detail);
    m_detail->setToolTip(result.detail);
    m_icon->setAccessibleName(glyph(result.tone));
    m_icon->setToolTip(glyph(result.tone));

    // Choices appear only for the Choose tone, at most nine.
    m_choiceCount = result.tone == SignResult::Tone::Choose ? int(qMin(choices.size(), qsizetype(MaxChoices))) : 0;
    for (int i = 0; i < MaxChoices; ++i) {
        QPushButton* b = m_choiceButtons.at(i);
        if (i < m_choiceCount) {
            const Identification::Choice& c = choices.at(i);
            // The second column tells people of the same name apart without their national ID.
            const QString second = c.idno.isEmpty() ? Identification::Masked(c.id) : c.idno;
            // Reads as the number, then the name, then the second column, separated by two spaces.
            b->setText(QString::number(i + 1) + u"  "_s + c.name + u"  "_s + second);
        }
        // Buttons past the count are hidden and keep their old text.
        b->setVisible(i < m_choiceCount);
    }
    m_chooser->setVisible(m_choiceCount > 0);
    relayout();
}

void KioskResultPanel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    relayout();
}

void KioskResultPanel::relayout()
{
    const int w = width();
    const int h = height();
    // The smaller of height minus 12 and a sixth of the width, at least 8: at 600 by 120 the side
    // is min(108, 100) = 100.
    const int side = qMax(8, qMin(h - 12, w / 6));
    m_icon->setGeometry(6, (h - side) / 2, side, side);
    // The pixmap is drawn again only when tone or side changed.
    if (m_iconTone != m_result.tone || m_iconSide != side) {
        m_iconTone = m_result.tone;
        m_iconSide = side;
        m_icon->setPixmap(iconPixmap(m_result.tone, side));
    }
    // The icon starts at 6, so the text begins 8 pixels to its right.
    const int x = side + 14;
    const int textW = qMax(10, w - x - 8);
    if (m_choiceCount > 0) {
        // With choices: 30% title, 20% detail, the rest buttons.
        const int titleH = h * 3 / 10;
        const int detailH = h * 2 / 10;
        const int chooserH = h - titleH - detailH - 8;
        m_title->setGeometry(x, 4, textW, titleH);
        m_chooser->setGeometry(x, 4 + titleH, textW, chooserH);
        m_detail->setGeometry(x, 4 + titleH + chooserH, textW, detailH);
        // Up to three choices take one row; 4 gives 2 rows of 2, 5 gives 2 rows of 3, 9 gives 3
        // rows of 3.
        const int rows = m_choiceCount > 3 ? (m_choiceCount + 2) / 3 : 1;
        const int cols = (m_choiceCount + rows - 1) / rows;
        const int bw = textW / cols;
        const int bh = chooserH / rows;
        QFont f = m_choiceButtons.first()->font();
        // Starts at half a button's height; px carries from button to button, so the final size is
        // the smallest any text needs and all buttons get it below.
        int px = qMax(9, int(bh * 0.5));
        for (int i = 0; i < m_choiceCount; ++i) {
            QPushButton* b = m_choiceButtons.at(i);
            b->setGeometry((i % cols) * bw + 2, (i / cols) * bh + 2, bw - 4, bh - 4);
            f.setPixelSize(px);
            f.setBold(true);
            while (px > 9 && QFontMetrics(f).horizontalAdvance(b->text()) > bw - 16)
                f.setPixelSize(--px);
        }
        for (int i = 0; i < m_choiceCount; ++i)
            m_choiceButtons.at(i)->setFont(f);
        fitBold(m_title, int(titleH * 0.6));
        fitBold(m_detail, int(detailH * 0.6));
        return;
    }
    // The title (name and key word) takes the larger part; the second line is still read from
    // two metres.
    const int titleH = (h - 8) * 3 / 5;
    const int detailH = h - 8 - titleH;
    m_title->setGeometry(x, 4, textW, titleH);
    m_detail->setGeometry(x, 4 + titleH, textW, detailH);
    fitBold(m_title, int(titleH * 0.62));
    // The detail type is capped at half its height, against 62% for the title.
    fitBold(m_detail, int(detailH * 0.5));
}
