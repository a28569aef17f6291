#pragma once
// One row of the kiosk's sign list, or its header: a text per column, each placed at the
// column's left edge and width, so the header and every line stand column by column. A text
// that does not fit its column is elided; the row's tool tip then holds the whole line.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;

class KioskListRow final : public QFrame
{
    Q_OBJECT
public:
    KioskListRow(const QString& name, int columns, QWidget* parent);

    // Left edges and widths of the columns, in the row's coordinates.
    void setColumns(const QList<int>& lefts, const QList<int>& widths);
    // The column texts and the whole line they come from (empty for a header).
    void setCells(const QStringList& cells, const QString& line = QString(), const QColor& color = QColor());
    void setCellAlignment(Qt::Alignment alignment);

    QString text() const { return m_line; }
    int columnCount() const { return int(m_cells.size()); }
    QLabel* cell(int column) const { return m_cells.at(column); }

protected:
    void changeEvent(QEvent* e) override;

private:
    void showCells();

    QList<QLabel*> m_cells;
    QStringList m_texts;
    QString m_line;
};
