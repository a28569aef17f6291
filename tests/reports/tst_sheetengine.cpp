#include "reports/PreparedSheet.h"
#include "reports/SheetTemplate.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Band = SheetCell::Band;

// A template with one framed text cell per band and a row rule that prints the row's "n".
SheetTemplate numberedSheet(int rows, int columns)
{
    SheetTemplate t;
    t.setPageColumns(columns);
    t.addText(u"Title"_s, Band::Title, {0, 0, 196, 10}, u"標題"_s, 14);
    t.addText(u"Head"_s, Band::ColumnHeader, {0, 0, 30, 5}, u"序號"_s);
    t.addText(u"Number"_s, Band::MasterData, {0, 0, 30, 12});
    t.addText(u"Footer"_s, Band::PageFooter, {0, 1, 196, 5}, u"Page:[Page#]"_s);
    QList<SheetTemplate::Row> data;
    for (int i = 1; i <= rows; ++i)
        data.append({{u"n"_s, QString::number(i)}});
    t.setRows(data);
    t.setRowRule([](SheetTemplate& s, const SheetTemplate::Row& row) { s.setText(u"Number"_s, row.value(u"n"_s)); });
    return t;
}

QList<PreparedSheet::Item> itemsWithText(const PreparedSheet& p, int page, const QString& text)
{
    QList<PreparedSheet::Item> out;
    for (const PreparedSheet::Item& item : p.pages.at(page))
        if (item.text == text)
            out.append(item);
    return out;
}

} // namespace

class TestSheetEngine : public QObject
{
    Q_OBJECT
private slots:
    void rowsFlowDownColumnsThenPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("pages");
        // Page 1: 277 - 38 title - 5 header - 6 footer = 228 mm, 19 rows of 12 mm per column;
        // later pages 266 mm, 22 rows.
        QTest::newRow("one page") << 19 << 1 << 1;
        QTest::newRow("one more row") << 20 << 1 << 2;
        QTest::newRow("three pages") << 50 << 1 << 3;
        QTest::newRow("three columns") << 57 << 3 << 1;
        QTest::newRow("three columns, next page") << 58 << 3 << 2;
        QTest::newRow("no rows still one page") << 0 << 2 << 1;
    }
    void rowsFlowDownColumnsThenPages()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, pages);
        PreparedSheet p;
        numberedSheet(rows, columns).prepare(p);
        QCOMPARE(p.pageCount(), pages);
        QCOMPARE(itemsWithText(p, 0, u"標題"_s).size(), 1);
        for (int page = 1; page < pages; ++page)
            QVERIFY(itemsWithText(p, page, u"標題"_s).isEmpty()); // the title is on the first page only
        QCOMPARE(itemsWithText(p, pages - 1, u"Page:"_s + QString::number(pages)).size(), 1);
    }

    void placesRowsAndHeadersInPageColumns()
    {
        PreparedSheet p;
        numberedSheet(25, 3).prepare(p);
        const double columnW = 196.0 / 3;
        // Row 1 under the title and the column header; row 20 opens column 2.
        const auto first = itemsWithText(p, 0, u"1"_s);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.at(0).mm, QRectF(7, 10 + 38 + 5, 30, 12));
        const auto twentieth = itemsWithText(p, 0, u"20"_s);
        QCOMPARE(twentieth.size(), 1);
        QCOMPARE(twentieth.at(0).mm.left(), 7 + columnW);
        QCOMPARE(twentieth.at(0).mm.top(), 10 + 38 + 5.0);
        // A header above each column that holds rows; none above the empty third column.
        const auto heads = itemsWithText(p, 0, u"序號"_s);
        QCOMPARE(heads.size(), 2);
        QCOMPARE(heads.at(1).mm.left(), 7 + columnW);
        // The footer sits on the bottom margin.
        const auto footer = itemsWithText(p, 0, u"Page:1"_s);
        QCOMPARE(footer.size(), 1);
        QCOMPARE(footer.at(0).mm.bottom(), 297 - 10.0);
    }

    void hiddenCellsAreLeftOutAndTheTemplateKeepsItsState()
    {
        SheetTemplate t = numberedSheet(2, 1);
        t.setVisible(u"Head"_s, false);
        PreparedSheet p;
        t.prepare(p);
        QVERIFY(itemsWithText(p, 0, u"序號"_s).isEmpty());
        // The rule ran on a copy: the template's own cell is as it was set.
        QCOMPARE(t.cell(u"Number"_s).text, QString());
        QVERIFY(t.find(u"NoSuchCell"_s) == nullptr);
    }

    void picturesAreScaledToTheirCellsAndSharedPerFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"big.jpg"_s);
        QImage big(640, 480, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(big.save(file, "JPG"));
        SheetTemplate t;
        t.addPicture(u"Pic"_s, Band::MasterData, {0, 0, 16, 12});
        t.setRows({{}, {}, {}});
        t.setRowRule([file](SheetTemplate& s, const SheetTemplate::Row&) { s.setText(u"Pic"_s, file); });
        PreparedSheet p;
        t.prepare(p);
        QList<QImage> images;
        for (const PreparedSheet::Item& item : p.pages.at(0))
            if (!item.image.isNull())
                images.append(item.image);
        QCOMPARE(images.size(), 3);
        // 16 x 12 mm at the picture resolution, not the 640 x 480 source.
        const QSize size = images.at(0).size();
        QVERIFY2(size.width() <= 126 && size.height() <= 94 && size.width() >= 124, qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height())));
        QCOMPARE(images.at(1).cacheKey(), images.at(0).cacheKey());
    }

    // A picture that cannot be loaded (gone, a text file named .jpg, its folder gone) never stops
    // the sheet: the cell shows the fallback picture with the mark, and the prepared sheet lists
    // it with its row. A missing fallback leaves its own cells empty and is listed as well.
    void aPictureThatCannotBeLoadedIsMarkedAndListed_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<bool>("withFallback");
        QTest::newRow("deleted photo") << u"gone.jpg"_s << true;
        QTest::newRow("text saved as .jpg") << u"text.jpg"_s << true;
        QTest::newRow("folder gone") << u"nofolder/p.jpg"_s << true;
        QTest::newRow("fallback gone too") << u"gone.jpg"_s << false;
    }
    void aPictureThatCannotBeLoadedIsMarkedAndListed()
    {
        QFETCH(QString, photo);
        QFETCH(bool, withFallback);
        QTemporaryDir dir;
        QImage good(64, 48, QImage::Format_RGB32);
        good.fill(Qt::darkGreen);
        QVERIFY(good.save(dir.filePath(u"good.jpg"_s), "JPG"));
        QImage grey(64, 48, QImage::Format_RGB32);
        grey.fill(Qt::lightGray);
        const QString fallback = dir.filePath(u"NoSign.jpg"_s);
        if (withFallback)
            QVERIFY(grey.save(fallback, "JPG"));
        QFile text(dir.filePath(u"text.jpg"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
        text.close();

        SheetTemplate t;
        t.addPicture(u"Pic"_s, Band::MasterData, {0, 0, 16, 12});
        t.setMissingPicture(fallback, u"影像遺失"_s);
        // Row 0 has a good photo, row 1 the broken one, row 2 the fallback (no photo taken).
        t.setRows({{{u"f"_s, u"good.jpg"_s}}, {{u"f"_s, photo}}, {{u"f"_s, u"NoSign.jpg"_s}}});
        const QString folder = dir.path() + u'/';
        t.setRowRule([folder](SheetTemplate& s, const SheetTemplate::Row& row) {
            s.setText(u"Pic"_s, folder + row.value(u"f"_s));
        });
        PreparedSheet p;
        t.prepare(p);
        QCOMPARE(p.pageCount(), 1);
        QList<PreparedSheet::Item> cells;
        for (const PreparedSheet::Item& item : p.pages.at(0))
            cells.append(item);
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(0).image.pixelColor(5, 5).green() > 80, true);
        QCOMPARE(cells.at(0).text, QString());
        // The broken photo: the mark, over the fallback when there is one.
        QCOMPARE(cells.at(1).text, u"影像遺失"_s);
        QCOMPARE(cells.at(1).image.isNull(), !withFallback);
        if (withFallback)
            QVERIFY(qAbs(cells.at(1).image.pixelColor(5, 5).red() - 211) < 20);
        // A cell meant to show the fallback is never marked as a lost photo.
        QCOMPARE(cells.at(2).text, QString());
        QCOMPARE(cells.at(2).image.isNull(), !withFallback);

        QStringList listed;
        for (const PreparedSheet::MissingPicture& m : p.missingPictures)
            listed.append(QString::number(m.row) + u' ' + m.cell + u' ' + QDir(dir.path()).relativeFilePath(m.file));
        QStringList expected{u"1 Pic "_s + photo};
        if (!withFallback)
            expected.append(u"2 Pic NoSign.jpg"_s);
        QCOMPARE(listed, expected);
        for (const PreparedSheet::MissingPicture& m : p.missingPictures)
            QVERIFY(!m.reason.isEmpty());

        // The marked sheet is written like any other.
        QString error;
        QVERIFY2(p.writePdf(dir.filePath(u"marked.pdf"_s), &error), qPrintable(error));
    }

    // The order of the ways to fit a text: as it is; smaller on one line down to the readable
    // size; broken into lines within the cell; cut with "…" only when even that does not fit.
    void textIsFittedShrunkWrappedThenCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("mm");
        QTest::addColumn<QString>("way"); // as-is, shrunk, wrapped, cut
        QTest::newRow("fits") << u"王小明"_s << QSizeF(18, 4) << u"as-is"_s;
        QTest::newRow("a little long") << u"王小明王小明王小明"_s << QSizeF(18, 4) << u"shrunk"_s;
        QTest::newRow("29 letters") << u"Maria Fernanda Gonzalez Lopez"_s << QSizeF(18, 4) << u"wrapped"_s;
        QTest::newRow("line break kept") << u"上午\n下午"_s << QSizeF(40, 8) << u"wrapped"_s;
        QTest::newRow("far too long") << QString(u"請攜帶身分證與筆記用具。"_s).repeated(6) << QSizeF(18, 4) << u"cut"_s;
    }
    void textIsFittedShrunkWrappedThenCut()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, mm);
        QFETCH(QString, way);
        constexpr double dpi = 600;
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QSizeF box = mm * (dpi / 25.4);
        const QString family = PreparedSheet::fontFamily(u"標楷體"_s);
        const PreparedSheet::FittedText fit = PreparedSheet::FitText(text, family, 7, box, &device);
        QVERIFY(fit.size >= PreparedSheet::ReadableFontSize);
        QFont font(family);
        font.setPointSizeF(fit.size);
        const QFontMetricsF m(font, &device);
        for (const QString& line : fit.lines)
            QVERIFY2(m.horizontalAdvance(line) <= box.width() + 0.5, qPrintable(line));
        QVERIFY(m.height() * fit.lines.size() <= box.height() + 0.5);
        QCOMPARE(fit.elided, way == u"cut"_s);
        if (way == u"as-is"_s || way == u"shrunk"_s) {
            QCOMPARE(fit.lines, QStringList{text});
            QCOMPARE(fit.size < 7, way == u"shrunk"_s);
        } else if (way == u"wrapped"_s) {
            QVERIFY(fit.lines.size() > 1);
            QCOMPARE(fit.lines.join(text.contains(u'\n') ? u"\n"_s : u" "_s), text);
        } else {
            QCOMPARE(fit.size, PreparedSheet::ReadableFontSize);
            QVERIFY(fit.lines.last().endsWith(u"…"_s));
            QVERIFY(text.startsWith(fit.lines.join(QString()).chopped(1)));
        }
    }

    void writesAPdfWithEmbeddedTextAndItsPages()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"sheet.pdf"_s);
        PreparedSheet p;
        numberedSheet(50, 1).prepare(p);
        QList<int> seen;
        QString error;
        QVERIFY2(p.writePdf(pdf, &error, [&](int done, int) { seen.append(done); }), qPrintable(error));
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(8).startsWith("%PDF-1.6"));
        QProcess text;
        text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(u"標題"_s), qPrintable(out));
        QVERIFY(out.contains(u"Page:3"_s));
        QCOMPARE(out.count(u'\f'), 3);
        QProcess info;
        info.start(u"pdffonts"_s, {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString fonts = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(fonts.contains(u"UKai"_s, Qt::CaseInsensitive), qPrintable(fonts));
        const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        for (const QString& line : lines) // every font embedded ("emb" column)
            QVERIFY2(line.mid(fonts.indexOf(u"emb"_s), 3) == u"yes"_s, qPrintable(fonts));
        // Only the glyphs used go in, not the whole face.
        QVERIFY2(QFileInfo(pdf).size() < 500 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
    }

    void aFailedWriteReportsWhy()
    {
        QTemporaryDir dir;
        PreparedSheet p;
        numberedSheet(1, 1).prepare(p);
        QString error;
        QVERIFY(!p.writePdf(dir.filePath(u"missing/sheet.pdf"_s), &error));
        QVERIFY(!error.isEmpty());
    }
};

TOLVIN_TEST(TestSheetEngine)
#include "tst_sheetengine.moc"
