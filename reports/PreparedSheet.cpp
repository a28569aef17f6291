/*
 * Draws a prepared sheet, pages of items placed in millimetres with text, an optional image and an
 * optional frame. paintPage turns millimetres into device dots for a given dpi and draws each
 * item. pageImage paints onto a white raster; writePdf paints onto an A4 PDF through a QSaveFile.
 * FitText chooses each text's size and line breaks: it shrinks onto one line, then wraps at
 * falling sizes, and at the floor elides. Items with character spacing skip FitText and go through
 * drawSpaced.
 */
#include "reports/PreparedSheet.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double MinFontSize = 4;   // points; spaced titles never go below it
constexpr double SizeStep = 0.25;   // points between the sizes tried for a long text
constexpr double FramePen = 0.15;   // mm
constexpr double TextPadding = 0.4; // mm between a frame and its text

QRectF toDots(const QRectF& mm, double dotsPerMm)
{
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm};
}

QFont itemFont(const PreparedSheet::Item& item, double size)
{
    QFont font(item.fontFamily);
    font.setPointSizeF(size);
    return font;
}

// Text set character by character with `spacing` dots between them (the font's own letter
// spacing is not scaled alike on every device). Shrinks the font when the line is too wide.
void drawSpaced(QPainter& painter, const PreparedSheet::Item& item, const QRectF& inner, double spacing)
{
    // Shrinks once, in proportion, with a 2% margin: 125 dots of text in a 100-dot box at 10 pt
    // becomes 10 × 100/125 × 0.98 = 7.84 pt. At MinFontSize the line may still be wider than the
    // box.
    double size = item.fontSize;
    QFont font = itemFont(item, size);
    const auto width = [&](const QFont& f) {
        const QFontMetricsF m(f, painter.device());
        double w = 0;
        for (const QChar c : item.text)
            w += m.horizontalAdvance(c);
        return w + spacing * qMax(0, int(item.text.size()) - 1);
    };
    double wide = width(font);
    if (wide > inner.width() && wide > 0) {
        size = qMax(MinFontSize, size * inner.width() / wide * 0.98);
        font = itemFont(item, size);
        wide = width(font);
    }
    const QFontMetricsF m(font, painter.device());
    double x = inner.left();
    if (item.align & Qt::AlignHCenter)
        x = inner.center().x() - wide / 2;
    else if (item.align & Qt::AlignRight)
        x = inner.right() - wide;
    // Puts the middle of the ascent-to-descent span on the box's vertical centre.
    const double baseline = inner.center().y() + (m.ascent() - m.descent()) / 2;
    painter.setFont(font);
    for (const QChar c : item.text) {
        painter.drawText(QPointF(x, baseline), QString(c));
        x += m.horizontalAdvance(c) + spacing;
    }
}

} // namespace

QString PreparedSheet::fontFamily(const QString& name)
{
    // Debian's Kai face stands for the Windows one the sheets are designed with.
    if (name.isEmpty() || name == u"標楷體"_s)
        return u"AR PL UKai TW"_s;
    return name;
}

// A page outside the range draws nothing. save/restore leaves the caller's painter state as it
// was. Each item draws its image, then its text, then its frame, so the frame sits on top.
void PreparedSheet::paintPage(QPainter& painter, int page, double dpi) const
{
    if (page < 0 || page >= pages.size())
        return;
    const double dotsPerMm = dpi / 25.4;
    QPen frame(Qt::black);
    frame.setWidthF(FramePen * dotsPerMm);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Item& item : pages.at(page)) {
        const QRectF box = toDots(item.mm, dotsPerMm);
        const QRectF inner = box.adjusted(TextPadding * dotsPerMm, 0, -TextPadding * dotsPerMm, 0);
        if (!item.image.isNull()) {
            const QSizeF fitted = QSizeF(item.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, item.image);
        }
        if (!item.text.isEmpty() && item.charSpacing != 0) {
            painter.setPen(Qt::black);
            // charSpacing is in points; multiplying by dpi / 72 gives dots, so 1 pt at 600 dpi is
            // about 8.33 dots.
            drawSpaced(painter, item, inner, item.charSpacing * dpi / 72.0);
        } else if (!item.text.isEmpty()) {
            const FittedText fit = FitText(item.text, item.fontFamily, item.fontSize, inner.size(), painter.device());
            QFont font = itemFont(item, fit.size);
            const QFontMetricsF m(font, painter.device());
            const double lineHeight = m.height();
            const double blockHeight = lineHeight * fit.lines.size();
            double y = inner.top();
            if (item.align & Qt::AlignVCenter)
                y = inner.center().y() - blockHeight / 2;
            else if (item.align & Qt::AlignBottom)
                y = inner.bottom() - blockHeight;
            const int horizontal = int(item.align & Qt::AlignHorizontal_Mask);
            if (!item.image.isNull()) {
                // A mark over a picture stands on a light ground so it reads over any photo.
                double widest = 0;
                for (const QString& line : fit.lines)
                    widest = qMax(widest, m.horizontalAdvance(line));
                // The light ground is centred on the box, half an average character wider on each
                // side than the widest line, and clipped to the item's box.
                const QRectF ground(inner.center().x() - widest / 2 - m.averageCharWidth() / 2, y,
                                    widest + m.averageCharWidth(), blockHeight);
                painter.fillRect(ground.intersected(box), QColor(255, 255, 255, 220));
            }
            painter.setPen(Qt::black);
            painter.setFont(font);
            for (const QString& line : fit.lines) {
                // TextDontClip lets a line that is still too wide run past the box instead of
                // being cut.
                painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight),
                                 horizontal | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, line);
                y += lineHeight;
            }
        }
        if (item.framed) {
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
    }
    painter.restore();
}

PreparedSheet::FittedText PreparedSheet::FitText(const QString& text, const QString& family, double size,
                                                 const QSizeF& box, QPaintDevice* device)
{
    FittedText fit;
    fit.size = size;
    fit.lines = QStringList{text};
    if (text.isEmpty() || box.width() <= 0)
        return fit;
    const auto fontOf = [&](double points) {
        QFont font(family);
        font.setPointSizeF(points);
        return font;
    };
    // The floor never exceeds the requested size, so a text already below ReadableFontSize is
    // tried only at its own size.
    const double floor = qMin(size, ReadableFontSize);
    // The lines of `text` broken within the box's width (at spaces, or between any two
    // characters where a language has no spaces).
    QString plain = text;
    // Line ends are normalised to "\n". The layout copy then swaps each for one LineSeparator, a
    // one-for-one change, so the layout's textStart and textLength index plain correctly.
    plain.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QString forLayout = plain;
    forLayout.replace(u'\n', QChar::LineSeparator);
    const auto wrap = [&](const QFont& font) {
        QTextLayout layout(forLayout, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            lines.append(plain.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    };

    // 1. One line, set smaller down to the readable floor.
    const QFontMetricsF full(fontOf(size), device);
    const double wide = full.horizontalAdvance(text);
    const bool breaks = plain.contains(u'\n');
    if (wide <= box.width() && !breaks)
        return fit;
    // Example: 10 pt text 100 dots wide in an 80-dot box tries 10 × 80/100 × 0.98 = 7.84 pt, kept
    // if that is not below the floor and the text has no line break.
    const double oneLine = size * box.width() / wide * 0.98;
    if (oneLine >= floor && !breaks) {
        fit.size = oneLine;
        return fit;
    }
    // 2. Broken into as many lines as the cell's height holds, from the cell's size down.
    for (double s = size; s >= floor - 1e-9; s -= SizeStep) {
        const QFont font = fontOf(s);
        const QStringList lines = wrap(font);
        if (QFontMetricsF(font, device).height() * lines.size() <= box.height() + 1e-6) {
            fit.size = s;
            fit.lines = lines;
            return fit;
        }
    }
    // 3. At the floor, the last line that fits ends with a visible mark.
    const QFont font = fontOf(floor);
    const QFontMetricsF m(font, device);
    const QStringList lines = wrap(font);
    // At least one line is kept even when the box is shorter than one line.
    const int kept = qMax(1, int((box.height() + 1e-6) / m.height()));
    fit.size = floor;
    fit.lines = lines.mid(0, kept);
    // The last kept line and every line after it are joined and elided to the box width. An
    // ellipsis is forced on even when elidedText returns the text whole.
    QString rest = lines.mid(kept - 1).join(u' ');
    rest.replace(u'\n', u' ');
    QString elided = m.elidedText(rest + u"\u2026"_s, Qt::ElideRight, box.width());
    if (!elided.endsWith(u'\u2026'))
        elided += u'\u2026';
    fit.lines.last() = elided;
    fit.elided = true;
    return fit;
}

// The image size is the page's millimetres times dots per millimetre, at least 1 pixel: 210 mm at
// 150 dpi gives 1240 pixels. The dots-per-metre values carry the resolution with the image.
QImage PreparedSheet::pageImage(int page, double dpi) const
{
    const double dotsPerMm = dpi / 25.4;
    QImage image(qMax(1, qRound(pageSize.width() * dotsPerMm)), qMax(1, qRound(pageSize.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page, dpi);
    return image;
}

// QSaveFile replaces the target only on commit, and a painter that cannot start cancels the write.
// The inner scope ends the painter and destroys the writer before commit, so the finished PDF is
// what gets committed. At least one page is written even when there are no pages, in which case it
// is blank.
bool PreparedSheet::writePdf(const QString& path, QString* error, const std::function<void(int, int)>& progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(u"Tolvin"_s);
        writer.setResolution(600);
        const bool landscape = pageSize.width() > pageSize.height();
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = u"PDF 無法建立"_s;
            file.cancelWriting();
            return false;
        }
        const int count = qMax(1, pageCount());
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                writer.newPage();
            // Painting at the writer's resolution of 600 dpi makes the millimetre layout match the
            // A4 page.
            paintPage(painter, i, writer.resolution());
            if (progress)
                progress(i + 1, count);
        }
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
