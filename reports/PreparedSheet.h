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
#include <QStringList>
#include <functional>

class QPaintDevice;

class QPainter;

class PreparedSheet final
{
public:
    struct Item {
        QRectF mm;
        QString text;
        QImage image; // a picture cell when not null; `text` is then a mark set over it
        bool framed = true;
        QString fontFamily;
        double fontSize = 9;
        double charSpacing = 0;
        Qt::Alignment align = Qt::AlignCenter;
    };

    // A picture cell whose file could not be loaded.
    struct MissingPicture {
        int row = -1; // index of the master row; -1 outside the master band
        QString cell;
        QString file;
        QString reason;
    };

    QSizeF pageSize{210, 297};
    QList<QList<Item>> pages;
    QList<MissingPicture> missingPictures;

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

    // How a text is set in a cell: the size, the lines and whether its end was cut off.
    struct FittedText {
        double size = 9;
        QStringList lines;
        bool elided = false;
    };
    // Smallest size a long text is set in; below it a text is broken into lines, and only what
    // still does not fit is cut with a visible "…".
    static constexpr double ReadableFontSize = 5;
    // Fits `text` of `family` at `size` points into `box` (in the dots of `device`): one line,
    // smaller down to the readable size; then broken into lines within the box; then cut.
    static FittedText FitText(const QString& text, const QString& family, double size, const QSizeF& box,
                              QPaintDevice* device);

    // The installed face that stands for a font name of the sheets ("標楷體" is the Kai face).
    static QString fontFamily(const QString& name);
};
