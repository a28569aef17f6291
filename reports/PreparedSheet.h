#pragma once
// A sheet laid out into pages: what the preview shows and the PDF holds. Each page is a list of
// placed cells in millimetres from the paper's top-left corner; pictures are already scaled to
// their cells. Painting works on any device whose resolution is the `dpi` passed, so fonts given
// in points come out the same on the screen and on paper.

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

class PreparedSheet final
{
public:
    struct Item {
        QRectF mm;
        QString text;
        QImage image; // a picture cell when not null
        bool framed = true;
        QString fontFamily;
        double fontSize = 9;
        double charSpacing = 0;
        Qt::Alignment align = Qt::AlignCenter;
    };

    QSizeF pageSize{210, 297};
    QList<QList<Item>> pages;

    int pageCount() const { return int(pages.size()); }

    // Paints page `page` with the paper's corner at the painter's origin; the device must have
    // `dpi` dots per inch.
    void paintPage(QPainter& painter, int page, double dpi) const;

    // The page as a picture at `dpi` (white paper).
    QImage pageImage(int page, double dpi) const;

    // Writes every page into a PDF at `path` (A4, fonts embedded, the highest PDF version Qt
    // offers), replacing an existing file only when the new one is complete.
    bool writePdf(const QString& path, QString* error = nullptr,
                  const std::function<void(int, int)>& progress = {}) const;

    // The installed face that stands for a font name of the sheets ("標楷體" is the Kai face).
    static QString fontFamily(const QString& name);
};
