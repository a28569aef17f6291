#include "reports/PreparedSheet.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr double MinFontSize = 4;   // points; smaller text would not be legible on paper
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
        if (!item.image.isNull()) {
            const QSizeF fitted = QSizeF(item.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, item.image);
        } else if (!item.text.isEmpty()) {
            const QRectF inner = box.adjusted(TextPadding * dotsPerMm, 0, -TextPadding * dotsPerMm, 0);
            painter.setPen(Qt::black);
            if (item.charSpacing != 0) {
                drawSpaced(painter, item, inner, item.charSpacing * dpi / 72.0);
                if (item.framed) {
                    painter.setPen(frame);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                }
                continue;
            }
            double size = item.fontSize;
            QFont font = itemFont(item, size);
            // A long name or remark is set smaller rather than cut off.
            const double wide = QFontMetricsF(font, painter.device()).horizontalAdvance(item.text);
            if (wide > inner.width() && wide > 0) {
                size = qMax(MinFontSize, size * inner.width() / wide * 0.98);
                font = itemFont(item, size);
            }
            painter.setFont(font);
            painter.drawText(inner, int(item.align) | Qt::TextSingleLine, item.text);
        }
        if (item.framed) {
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
    }
    painter.restore();
}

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
