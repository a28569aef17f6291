#include "kiosk/ui/KioskListRow.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

KioskListRow::KioskListRow(const QString& name, int columns, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    for (int i = 0; i < columns; ++i) {
        auto* cell = new QLabel(this);
        cell->setObjectName(name + u"_"_s + QString::number(i));
        cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // One line each: a long name is elided as a whole instead of broken mid-word.
        cell->setWordWrap(false);
        // Clicks belong to the row (the right click deletes its sign).
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_cells.append(cell);
    }
}

void KioskListRow::setColumns(const QList<int>& lefts, const QList<int>& widths)
{
    bool moved = false;
    for (int i = 0; i < m_cells.size(); ++i) {
        const int w = i < widths.size() ? qMax(0, widths.at(i)) : 0;
        const int x = i < lefts.size() ? lefts.at(i) : 0;
        QLabel* cell = m_cells.at(i);
        const QRect r(x, 0, w, height());
        if (cell->geometry() == r && cell->isVisibleTo(this) == (w > 0))
            continue;
        moved = true;
        cell->setGeometry(r);
        cell->setVisible(w > 0);
    }
    // Measuring and eliding every text again is most of a swipe's work: only when widths changed.
    if (moved)
        showCells();
}

void KioskListRow::setCells(const QStringList& cells, const QString& line, const QColor& color)
{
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

void KioskListRow::setCellAlignment(Qt::Alignment alignment)
{
    for (QLabel* cell : std::as_const(m_cells))
        cell->setAlignment(alignment);
}

void KioskListRow::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        showCells();
}

void KioskListRow::showCells()
{
    bool elided = false;
    const QFontMetrics fm(font());
    for (int i = 0; i < m_cells.size(); ++i) {
        QLabel* cell = m_cells.at(i);
        const QString text = i < m_texts.size() ? m_texts.at(i).trimmed() : QString();
        const QString shown = fm.horizontalAdvance(text) <= cell->width() ? text
                                                                          : fm.elidedText(text, Qt::ElideRight, cell->width());
        elided = elided || (shown != text && !text.isEmpty());
        cell->setText(shown);
    }
    setToolTip(elided ? (m_line.isEmpty() ? m_texts.join(u' ') : m_line) : QString());
}
