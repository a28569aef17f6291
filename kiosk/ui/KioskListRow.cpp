/*
 * Draws one list row's column texts from caches shared by every row in the same font. textsIn
 * keeps one Texts per QFont in a static hash, and Measure fills its three hashes lazily through
 * keep, so widths, elisions and prepared QStaticText are computed once per font and text.
 * setColumns and setCells update rectangles and texts and call showCells, which elides into
 * m_shown and sets the tool tip and accessible name; paintEvent draws only m_shown.
 */
#include "kiosk/ui/KioskListRow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>

using namespace Qt::StringLiterals;

namespace {

// Beyond this many texts in one type, or this many types, the kept ones are dropped whole (a new
// window size makes all of them again anyway).
constexpr qsizetype KeptTexts = 1024;
constexpr qsizetype KeptFonts = 64;

} // namespace

// What the rows measured and laid out in one type.
struct KioskListRow::Measure::Texts {
    // Pixel width of each text in this font.
    QHash<QString, int> advances;
    QHash<QString, QString> elided; // by width and text
    // Text prepared once, so painting does not shape it again.
    QHash<QString, QStaticText> laidOut;
};

namespace {

std::shared_ptr<KioskListRow::Measure::Texts> textsIn(const QFont& font)
{
    // Shared by every row and every Measure for the program's lifetime.
    static QHash<QFont, std::shared_ptr<KioskListRow::Measure::Texts>> kept;
    auto it = kept.find(font);
    if (it == kept.end()) {
        // Clearing drops the cache whole; a Measure already holding its Texts keeps it through the
        // shared pointer.
        if (kept.size() > KeptFonts)
            kept.clear();
        it = kept.insert(font, std::make_shared<KioskListRow::Measure::Texts>());
    }
    return *it;
}

template <typename T, typename Make>
T keep(QHash<QString, T>& kept, const QString& key, Make make)
{
    auto it = kept.find(key);
    if (it == kept.end()) {
        // Once more than 1024 texts are kept, the next miss empties the hash before inserting.
        if (kept.size() > KeptTexts)
            kept.clear();
        it = kept.insert(key, make());
    }
    return *it;
}

} // namespace

KioskListRow::Measure::Measure(const QFont& font) : m_font(font), m_texts(textsIn(font)) {}

int KioskListRow::Measure::advance(const QString& text) const
{
    return keep(m_texts->advances, text, [&] { return QFontMetrics(m_font).horizontalAdvance(text); });
}

QString KioskListRow::Measure::fitted(const QString& text, int width) const
{
    if (advance(text) <= width)
        return text;
    // Keyed by width and text, e.g. "120|" followed by the text, so one text elided at two widths
    // is kept twice.
    return keep(m_texts->elided, QString::number(width) + u'|' + text,
                [&] { return QFontMetrics(m_font).elidedText(text, Qt::ElideRight, width); });
}

QStaticText KioskListRow::Measure::laidOut(const QString& text) const
{
    return keep(m_texts->laidOut, text, [&] {
        QStaticText s(text);
        s.setTextFormat(Qt::PlainText);
        // Laid out with the identity transform in this font ahead of painting.
        s.prepare(QTransform(), m_font);
        return s;
    });
}

KioskListRow::KioskListRow(const QString& name, int columns, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    // Both lists take the column count once; setColumns walks m_rects, so extra lefts or widths
    // are ignored and missing ones give 0.
    m_rects.resize(columns);
    m_shown.resize(columns);
}

void KioskListRow::setColumns(const QList<int>& lefts, const QList<int>& widths)
{
    bool moved = false;
    for (int i = 0; i < m_rects.size(); ++i) {
        // A negative width becomes 0, and a zero-width column shows nothing.
        const int w = i < widths.size() ? qMax(0, widths.at(i)) : 0;
        const int x = i < lefts.size() ? lefts.at(i) : 0;
        // The height comes from the row; resizeEvent keeps it current.
        const QRect r(x, 0, w, height());
        if (m_rects.at(i) == r)
            continue;
        moved = true;
        m_rects[i] = r;
    }
    // Eliding every text again only when the widths changed.
    if (moved)
        showCells();
}

void KioskListRow::setCells(const QStringList& cells, const QString& line, const QColor& color)
{
    // The colour is applied even when the texts are unchanged; an invalid colour means black.
    const QColor shown = color.isValid() ? color : QColor(Qt::black);
    if (palette().color(QPalette::WindowText) != shown) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, shown);
        setPalette(p);
    }
    if (cells == m_texts && line == m_line)
        return;
    m_texts = cells;
    m_line = line;
    showCells();
}

void KioskListRow::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    // Widths depend on the font, so a font change elides again.
    if (e->type() == QEvent::FontChange)
        showCells();
}

void KioskListRow::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // Only heights change here, so nothing is elided again.
    for (QRect& r : m_rects)
        r.setHeight(height());
}

void KioskListRow::showCells()
{
    bool elided = false;
    const Measure measure(font());
    for (int i = 0; i < m_rects.size(); ++i) {
        const int w = m_rects.at(i).width();
        // Texts are trimmed; a column without a cell gets an empty text.
        const QString text = i < m_texts.size() ? m_texts.at(i).trimmed() : QString();
        const QString shown = w > 0 ? measure.fitted(text, w) : QString();
        // True when any non-empty text was shortened.
        elided = elided || (shown != text && !text.isEmpty());
        m_shown[i] = shown;
    }
    // The header has no line, so its cells joined by spaces serve as tool tip; no tool tip when
    // everything fits.
    setToolTip(elided ? (m_line.isEmpty() ? m_texts.join(u' ') : m_line) : QString());
    setAccessibleName(m_shown.join(u' ').trimmed());
    update();
}

void KioskListRow::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    const Measure measure(font());
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect& r = m_rects.at(i);
        if (r.width() <= 0 || m_shown.at(i).isEmpty())
            continue;
        const QStaticText s = measure.laidOut(m_shown.at(i));
        // At the column's left edge, centred in the row's height.
        p.drawStaticText(QPointF(r.left(), r.top() + qRound((r.height() - s.size().height()) / 2)), s);
    }
}
