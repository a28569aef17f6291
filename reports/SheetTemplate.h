#pragma once
// A sheet template of our small report engine: named text and picture cells in four bands
// (report title on the first page, column header at the top of every page column, master data
// once per row, page footer), a page in millimetres and a number of page columns across which
// the master band flows. A per-row rule sets the master cells from the row before it is placed.
// prepare() lays the rows out into pages; pictures are loaded then, scaled to their cells.

#include "reports/SheetCell.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <functional>

class PreparedSheet;

class SheetTemplate final
{
public:
    using Row = QHash<QString, QString>;
    using RowRule = std::function<void(SheetTemplate&, const Row&)>;
    // Called with (done, total) while a long step runs.
    using Progress = std::function<void(int, int)>;

    SheetTemplate();

    // Adds a cell; the name must be new. Returns the cell for further settings.
    SheetCell& addText(const QString& name, SheetCell::Band band, const QRectF& mm, const QString& text = {},
                       double fontSize = 9, Qt::Alignment align = Qt::AlignCenter);
    SheetCell& addPicture(const QString& name, SheetCell::Band band, const QRectF& mm);

    // nullptr when there is no such object.
    SheetCell* find(const QString& name);
    const SheetCell* find(const QString& name) const;
    // The named cell; a missing name is a programming error (asserted), answered with a dummy.
    SheetCell& cell(const QString& name);

    void setText(const QString& name, const QString& text) { cell(name).text = text; }
    void setVisible(const QString& name, bool visible) { cell(name).visible = visible; }
    void setLeft(const QString& name, double left) { cell(name).setLeft(left); }
    double left(const QString& name) { return cell(name).left(); }
    void setFont(const QString& name, const QString& fontName, double size);
    void setCharSpacing(const QString& name, double points) { cell(name).charSpacing = points; }

    const QList<SheetCell>& cells() const { return m_cells; }

    double bandHeight(SheetCell::Band band) const;
    void setBandHeight(SheetCell::Band band, double mm);

    // Page: size and margins in millimetres (A4 portrait, 7/7/10/10 by default).
    QSizeF pageSize() const;
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF& mm) { m_margins = mm; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    int pageColumns() const { return m_columns; }
    void setPageColumns(int columns) { m_columns = qMax(1, columns); }
    QString pageFont() const { return m_pageFont; }
    void setPageFont(const QString& name) { m_pageFont = name; }

    // What a picture cell shows when its file cannot be loaded (missing, not a picture): the
    // fallback picture with `mark` over it. The sheet is laid out all the same; the prepared
    // sheet lists the pictures that were missing.
    void setMissingPicture(const QString& fallbackFile, const QString& mark)
    {
        m_fallbackPicture = fallbackFile;
        m_missingMark = mark;
    }

    // Script variables the row rule may read ("imagePath").
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }
    QString variable(const QString& name) const { return m_variables.value(name); }

    // Master data and the per-row rule.
    void setRows(QList<Row> rows) { m_rows = std::move(rows); }
    const QList<Row>& rows() const { return m_rows; }
    void setRowRule(RowRule rule) { m_rowRule = std::move(rule); }
    // Runs the per-row rule on this template for `row`.
    void applyRowRule(const Row& row)
    {
        if (m_rowRule)
            m_rowRule(*this, row);
    }

    // Dots per inch at which pictures are kept (their cell size at this resolution).
    static constexpr double PictureDpi = 200;
    // The footer text's page number placeholder.
    static constexpr QStringView PageNumberField = u"[Page#]";

    // Lays the rows out. The rule runs on a copy of the template, so this one keeps the state
    // set before. A picture that cannot be loaded never stops it: see setMissingPicture().
    void prepare(PreparedSheet& out, const Progress& progress = {}) const;

private:
    QList<SheetCell> m_cells;
    QHash<QString, qsizetype> m_index;
    double m_heights[4] = {38, 5, 12, 6};
    QMarginsF m_margins{7, 10, 7, 10};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_columns = 1;
    QString m_pageFont;
    QString m_fallbackPicture;
    QString m_missingMark;
    QHash<QString, QString> m_variables;
    QList<Row> m_rows;
    RowRule m_rowRule;
};
