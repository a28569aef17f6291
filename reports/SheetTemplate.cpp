/*
 * Turns a sheet template into a PreparedSheet. Cells are kept in the order they were added, with a
 * name index. prepare() works on a copy of the template and fills each page in turn: the title on
 * the first page, a column header per page column, master rows flowing down each column and then
 * across, and last the footer with its page number. Picture cells are decoded through a cache that
 * lasts one run and fall back to a substitute when a file fails.
 */
#include "reports/SheetTemplate.h"

#include "reports/PreparedSheet.h"

#include <QImageReader>
#include <QPageSize>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The enum's order (title, column header, master, footer) indexes m_heights, whose defaults follow
// the same order.
int bandIndex(SheetCell::Band band)
{
    return int(band);
}

// Loads pictures at their cell size once per file and size, so a placeholder used in hundreds
// of cells is decoded (and later embedded) once. A file that failed is not read again.
class PictureCache
{
public:
    QImage picture(const QString& file, const QSizeF& mm, QString* error)
    {
        // Pixel box at PictureDpi: a 50 mm wide cell gives 50 / 25.4 × 200 = 393.7, rounded to
        // 394. A zero-size cell still gets 1 pixel.
        const QSize box(qMax(1, int(std::lround(mm.width() / 25.4 * SheetTemplate::PictureDpi))),
                        qMax(1, int(std::lround(mm.height() / 25.4 * SheetTemplate::PictureDpi))));
        // One entry per file and pixel size, e.g. "a.jpg|394x236" for a 50 × 30 mm cell, so each
        // file is decoded once per size.
        const QString key = file + u'|' + QString::number(box.width()) + u'x' + QString::number(box.height());
        const auto found = m_images.constFind(key);
        if (found != m_images.constEnd()) {
            // A cached failure is a null image; its reason comes from m_failures, which is keyed
            // by the file alone.
            if (found->isNull() && error)
                *error = m_failures.value(file);
            return *found;
        }
        QImageReader reader(file);
        const QSize source = reader.size();
        // When the reader cannot tell the size, the picture is decoded at full size and shrunk
        // below.
        if (source.isValid()) {
            // Decoding straight at the target size keeps large photos cheap.
            reader.setScaledSize(source.scaled(box, Qt::KeepAspectRatio));
        }
        QImage image = reader.read();
        if (image.isNull()) {
            const QString why = reader.errorString();
            m_failures.insert(file, why);
            m_images.insert(key, image);
            if (error)
                *error = why;
            return {};
        }
        // Only shrinks: a picture smaller than its box keeps its pixels.
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Every cached picture is kept as 24-bit RGB, so any alpha channel is dropped.
        image = image.convertToFormat(QImage::Format_RGB888);
        m_images.insert(key, image);
        return image;
    }

private:
    QHash<QString, QImage> m_images;
    QHash<QString, QString> m_failures;
};

PreparedSheet::Item placed(const SheetCell& c, double x, double y, const QString& pageFont)
{
    PreparedSheet::Item item;
    item.mm = c.mm.translated(x, y);
    item.text = c.text;
    item.framed = c.framed;
    item.fontFamily = PreparedSheet::fontFamily(c.fontName.isEmpty() ? pageFont : c.fontName);
    item.fontSize = c.fontSize;
    item.charSpacing = c.charSpacing;
    item.align = c.align;
    return item;
}

} // namespace

SheetTemplate::SheetTemplate() = default;

SheetCell& SheetTemplate::addText(const QString& name, SheetCell::Band band, const QRectF& mm, const QString& text,
                                  double fontSize, Qt::Alignment align)
{
    // Uniqueness is only asserted. Without asserts, a repeated name makes the index point to the
    // newer cell.
    Q_ASSERT(!m_index.contains(name));
    SheetCell c;
    c.name = name;
    c.band = band;
    c.mm = mm;
    c.text = text;
    c.fontSize = fontSize;
    c.align = align;
    m_index.insert(name, m_cells.size());
    m_cells.append(c);
    return m_cells.last();
}

SheetCell& SheetTemplate::addPicture(const QString& name, SheetCell::Band band, const QRectF& mm)
{
    SheetCell& c = addText(name, band, mm);
    c.kind = SheetCell::Kind::Picture;
    return c;
}

SheetCell* SheetTemplate::find(const QString& name)
{
    const auto i = m_index.constFind(name);
    return i == m_index.constEnd() ? nullptr : &m_cells[*i];
}

const SheetCell* SheetTemplate::find(const QString& name) const
{
    const auto i = m_index.constFind(name);
    return i == m_index.constEnd() ? nullptr : &m_cells.at(*i);
}

SheetCell& SheetTemplate::cell(const QString& name)
{
    if (SheetCell* c = find(name))
        return *c;
    Q_ASSERT_X(false, "SheetTemplate::cell", qPrintable(name));
    static SheetCell dummy;
    // The shared dummy is reset on each call, so values written into it by an earlier bad call do
    // not carry over.
    dummy = SheetCell{};
    return dummy;
}

void SheetTemplate::setFont(const QString& name, const QString& fontName, double size)
{
    SheetCell& c = cell(name);
    c.fontName = fontName;
    c.fontSize = size;
}

double SheetTemplate::bandHeight(SheetCell::Band band) const
{
    return m_heights[bandIndex(band)];
}

void SheetTemplate::setBandHeight(SheetCell::Band band, double mm)
{
    m_heights[bandIndex(band)] = mm;
}

QSizeF SheetTemplate::pageSize() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Portrait ? a4 : a4.transposed();
}

void SheetTemplate::prepare(PreparedSheet& out, const Progress& progress) const
{
    out = PreparedSheet{};
    out.pageSize = pageSize();
    const double left = m_margins.left();
    const double top = m_margins.top();
    // With the default margins on A4 portrait: 210 − 7 − 7 = 196 mm, and two page columns would be
    // 98 mm each.
    const double width = out.pageSize.width() - m_margins.left() - m_margins.right();
    const double bottom = out.pageSize.height() - m_margins.bottom();
    const double titleH = bandHeight(SheetCell::Band::Title);
    const double headerH = bandHeight(SheetCell::Band::ColumnHeader);
    // The 0.5 mm floor keeps the rows-per-column division below from dividing by zero.
    const double rowH = qMax(0.5, bandHeight(SheetCell::Band::MasterData));
    const double footerH = bandHeight(SheetCell::Band::PageFooter);
    const double columnW = width / m_columns;

    SheetTemplate work = *this; // the rule changes cells per row; this template stays as set
    PictureCache pictures;
    const QString fallback = m_fallbackPicture.trimmed();

    // A picture that cannot be loaded is listed and replaced by the fallback with the mark, so
    // one lost photo never costs the whole sheet.
    const auto loadPicture = [&](PreparedSheet::Item& item, const SheetCell& c, int row) {
        const QString file = c.text.trimmed();
        if (file.isEmpty())
            return;
        QString why;
        item.image = pictures.picture(file, c.mm.size(), &why);
        if (!item.image.isNull())
            return;
        out.missingPictures.append({row, c.name, file, why});
        if (file == fallback)
            return; // the fallback itself is missing: the cell stays empty, there is no photo to mark
        if (!fallback.isEmpty())
            item.image = pictures.picture(fallback, c.mm.size(), nullptr);
        item.text = m_missingMark;
    };

    auto placeBand = [&](QList<PreparedSheet::Item>& page, SheetCell::Band band, double x, double y, int row) {
        for (const SheetCell& c : std::as_const(work.m_cells)) {
            if (c.band != band || !c.visible)
                continue;
            PreparedSheet::Item item = placed(c, x, y, work.m_pageFont);
            if (c.kind == SheetCell::Kind::Picture) {
                // A picture cell's text is its file name, which must not be painted.
                item.text.clear();
                loadPicture(item, c, row);
            }
            page.append(item);
        }
    };

    const qsizetype total = m_rows.size();
    qsizetype next = 0;
    int pageNo = 0;
    // do/while: a template with no rows still gives one page with the title, a header and the
    // footer.
    do {
        ++pageNo;
        QList<PreparedSheet::Item> page;
        double y = top;
        if (pageNo == 1) {
            placeBand(page, SheetCell::Band::Title, left, y, -1);
            y += titleH;
        }
        const double rowsTop = y + headerH;
        // With the default heights on A4 portrait, the first page has rowsTop 10 + 38 + 5 = 53 and
        // (287 − 6 − 53) / 12 = 19 rows per column; later pages fit 22. The 1e-6 keeps an exact
        // fit from rounding down.
        const int perColumn = qMax(1, int((bottom - footerH - rowsTop + 1e-6) / rowH));
        for (int col = 0; col < m_columns; ++col) {
            // An extra column starts only while rows remain, so no bare column header is placed;
            // the first column always gets one.
            if (col > 0 && next >= total)
                break;
            const double x = left + col * columnW;
            placeBand(page, SheetCell::Band::ColumnHeader, x, y, -1);
            for (int r = 0; r < perColumn && next < total; ++r, ++next) {
                // The rule changes the copy, and a change lasts into later rows unless the rule
                // sets that cell again.
                work.applyRowRule(m_rows.at(next));
                placeBand(page, SheetCell::Band::MasterData, x, rowsTop + r * rowH, int(next));
                if (progress)
                    progress(int(next + 1), int(total));
            }
        }
        // The footer's page number is known now.
        const qsizetype footerFrom = page.size();
        placeBand(page, SheetCell::Band::PageFooter, left, bottom - footerH, -1);
        // Only the footer's items are searched, so "[Page#]" in other bands stays as written.
        for (qsizetype i = footerFrom; i < page.size(); ++i)
            page[i].text.replace(PageNumberField.toString(), QString::number(pageNo));
        out.pages.append(page);
    } while (next < total);
}
