#pragma once
// One row of the kiosk's sign list, or its header: a text per column, each placed at the
// column's left edge and width, so the header and every line stand column by column. A text
// that does not fit its column is elided; the row's tool tip then holds the whole line.
// The row paints its texts itself from laid-out text shared by every row: at a swipe the lines
// move down one row, and a line already shown in that type is not shaped again.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>
#include <QStaticText>
#include <QStringList>
#include <memory>

class KioskListRow final : public QFrame
{
    Q_OBJECT
public:
    KioskListRow(const QString& name, int columns, QWidget* parent);

    // Left edges and widths of the columns, in the row's coordinates.
    void setColumns(const QList<int>& lefts, const QList<int>& widths);
    // The column texts and the whole line they come from (empty for a header).
    void setCells(const QStringList& cells, const QString& line = QString(), const QColor& color = QColor());

    QString text() const { return m_line; }
    int columnCount() const { return int(m_rects.size()); }
    // The text a column shows (elided when it does not fit) and its place in the row; a column
    // of no width shows nothing.
    QString cellText(int column) const { return m_shown.at(column); }
    QRect cellRect(int column) const { return m_rects.at(column); }

    // Texts measured and laid out in one type, each once: kept for every row.
    class Measure
    {
    public:
        explicit Measure(const QFont& font);
        int advance(const QString& text) const;
        // `text`, elided when it is wider than `width`.
        QString fitted(const QString& text, int width) const;
        QStaticText laidOut(const QString& text) const;

        struct Texts;

    private:
        QFont m_font;
        std::shared_ptr<Texts> m_texts;
    };

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void showCells();

    QList<QRect> m_rects;
    QStringList m_shown;
    QStringList m_texts;
    QString m_line;
};
