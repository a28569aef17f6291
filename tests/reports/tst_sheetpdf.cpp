#include "reports/PreparedSheet.h"
#include "reports/SignSheet.h"
#include "tests/reports/GoldenFile.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/Shots.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using Kind = SignSheet::Kind;

namespace {

// A 640 x 480 photo with a coloured background and a face-like shape.
void drawPhoto(const QString& file, int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 60, 220));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xf0, 0xc8, 0xa0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(320, 200), 110, 130);
    p.setBrush(QColor(0x30, 0x30, 0x60));
    p.drawRoundedRect(QRectF(170, 340, 300, 160), 60, 60);
    p.end();
    image.save(file, "JPG", 80);
}

QString pdfText(const QString& pdf)
{
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

void keepForLooking(const QString& pdf)
{
    KeepShotFile(pdf);
}

} // namespace

class TestSheetPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)");
        QVERIFY(m_dir.isValid());
        m_photos = m_dir.filePath(u"photos/"_s);
        QDir().mkpath(m_photos);
        drawPhoto(m_dir.filePath(u"NoSign.jpg"_s), 0);
        for (int i = 1; i <= 4; ++i)
            drawPhoto(m_photos + u"p%1.jpg"_s.arg(i), i);
    }

    // Forty trainees, two lecturers: names, masked IDs, times and marks are in the text, and the
    // page count follows the page columns.
    void sheetsReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("pages");
        // Photo sheet, parts 1 and 2: two columns of 19 rows on page 1, 22 later: 42 rows fit.
        QTest::newRow("photo") << int(Kind::Photo) << u"111100"_s << 2;
        // Simple sheet, all parts: one column of 5 mm rows (45 on page 1).
        QTest::newRow("simple") << int(Kind::Simple) << u"111111"_s << 1;
        // Roll-call sheet, three roll calls: two columns.
        QTest::newRow("roll call") << int(Kind::RollCall) << u"110000"_s << 2;
    }
    void sheetsReadBack()
    {
        QFETCH(int, kind);
        QFETCH(QString, flags);
        QFETCH(int, pages);
        SignSheet::Header h;
        h.organiser = u"示範訓練中心"_s;
        h.workshopKey = u"1130000000100"_s;
        h.date = u"1130501(三)"_s;
        h.time = u"09:00-16:00"_s;
        h.courseName = u"職場安全概論"_s;
        h.hours = u"6"_s;
        h.place = u"第一會議室"_s;
        h.rollCallText = u"(09:30)(14:00)(19:30)"_s;
        h.rollCallFlags = u"111"_s;
        h.remarks = u"請攜帶身分證"_s;
        h.expected = 40;
        h.present = 38;
        h.absent = 2;
        h.rollCalls[0] = 37;
        QList<SheetTemplate::Row> rows;
        for (int i = 0; i < 42; ++i) {
            SheetTemplate::Row r;
            const bool lecturer = i >= 40;
            r[u"name"_s] = lecturer ? u"講師%1"_s.arg(i) : u"學員%1"_s.arg(i, 2, 10, QChar(u'0'));
            r[u"id"_s] = u"A1%1"_s.arg(23450000 + i, 8, 10, QChar(u'0'));
            r[u"jobtype"_s] = lecturer ? u"講師"_s : u"學員"_s;
            r[u"mobile"_s] = u"09123456%1"_s.arg(i, 2, 10, QChar(u'0'));
            if (i % 10 != 9) { // every tenth has no signs
                r[u"itime"_s] = i == 0 ? u"092000"_s : u"085500"_s;
                r[u"istat"_s] = i == 0 ? u"遲到"_s : QString();
                r[u"ipic"_s] = u"p1.jpg"_s;
                r[u"otime"_s] = u"120100"_s;
                r[u"opic"_s] = u"p2.jpg"_s;
                r[u"itime2"_s] = u"132500"_s;
                r[u"ipic2"_s] = u"p3.jpg"_s;
                r[u"otime2"_s] = i == 1 ? u"153000"_s : u"160200"_s;
                r[u"ostat2"_s] = i == 1 ? u"早退"_s : QString();
                r[u"opic2"_s] = u"p4.jpg"_s;
                r[u"otime3"_s] = u"203000"_s;
                r[u"ptime1"_s] = u"093100"_s;
                r[u"ppic1"_s] = u"p1.jpg"_s;
                r[u"ptime2"_s] = u"140500"_s;
                r[u"ppic2"_s] = u"p2.jpg"_s;
                r[u"ptime3"_s] = u"193300"_s;
                r[u"ppic3"_s] = u"p3.jpg"_s;
            }
            rows.append(r);
        }
        SheetTemplate t = SignSheet::build(Kind(kind), h, flags, m_photos, m_dir.filePath(u"NoSign.jpg"_s));
        t.setRows(rows);
        PreparedSheet p;
        t.prepare(p);
        QVERIFY(p.missingPictures.isEmpty());
        QString error;
        const QString pdf = m_dir.filePath(SignSheet::pdfFileName(Kind(kind), u"11300000001A00109:00"_s, h.date));
        QVERIFY2(p.writePdf(pdf, &error), qPrintable(error));
        keepForLooking(pdf);

        const QString text = pdfText(pdf);
        QCOMPARE(text.count(u'\f'), pages);
        // The title is set with spaces between its characters.
        QVERIFY2(QString(text).remove(u' ').contains(SignSheet::title(Kind(kind))), qPrintable(text.left(300)));
        for (const QString& fixed : {u"主辦單位"_s, u"示範訓練中心"_s, u"1130000000100"_s, u"1130501(三)"_s,
                                     u"第一會議室"_s, u"請攜帶身分證"_s})
            QVERIFY2(text.contains(fixed), qPrintable(fixed));
        QVERIFY(text.contains(u"學員00"_s));
        QVERIFY(text.contains(u"學員39"_s));
        QVERIFY(text.contains(u"*****50000"_s));
        QVERIFY(text.contains(u"講師50040"_s));
        QVERIFY(!text.contains(u"A123450000"_s)); // the whole ID never shows
        QVERIFY(text.contains(u"Page:%1"_s.arg(pages)));
        if (Kind(kind) == Kind::RollCall) {
            QVERIFY(text.contains(u"09:31"_s));
            QVERIFY(text.contains(u"19:33"_s));
            QVERIFY(text.contains(u"(09:30)(14:00)(19:30)"_s));
        } else {
            QVERIFY(text.contains(u"09:20"_s));
            QVERIFY(text.contains(u"遲到"_s));
            QVERIFY(text.contains(u"15:30"_s));
            QVERIFY(text.contains(u"早退"_s));
            QCOMPARE(text.contains(u"20:30"_s), flags.at(4) == u'1'); // the evening part only when shown
        }
    }

    // A long name or remark is set smaller down to a readable size, then broken into lines
    // within its cell, and only then cut, with a visible "…": no word of it stands outside its
    // cell, none is smaller than the readable size, and a cut text shows its mark.
    void longTextsStayInTheirCells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameCut");
        QTest::newRow("29 letters") << u"Maria Fernanda Gonzalez Lopez"_s << false;
        QTest::newRow("29 characters") << u"歐陽阿卜杜勒阿齊茲本穆罕默德本沙特阿勒沙特王子殿下閣下先生女士"_s.left(29) << true;
        QTest::newRow("short") << u"王小明"_s << false;
    }
    void longTextsStayInTheirCells()
    {
        QFETCH(QString, name);
        QFETCH(bool, nameCut);
        QCOMPARE(name.size(), name.startsWith(u"王"_s) ? 3 : 29);
        SignSheet::Header h;
        h.remarks = QString(u"上課請攜帶身分證與筆記用具，全程須配戴識別證。"_s).repeated(16) + u"結尾"_s;
        SheetTemplate t = SignSheet::build(Kind::Photo, h, u"111111"_s, m_photos, m_dir.filePath(u"NoSign.jpg"_s));
        t.setRows({{{u"name"_s, name}, {u"id"_s, u"A123456789"_s}, {u"jobtype"_s, u"學員"_s}}});
        PreparedSheet p;
        t.prepare(p);
        const QString pdf = m_dir.filePath(u"long.pdf"_s);
        QString error;
        QVERIFY2(p.writePdf(pdf, &error), qPrintable(error));
        const QByteArray boxes = PdfWordBoxes(pdf, &error);
        QVERIFY2(!boxes.isEmpty(), qPrintable(error));

        constexpr double pt = 72 / 25.4;
        // Cells on the paper, in points: the first row's name (left margin 7 mm, rows from
        // 10 + 38 + 5 mm, the name line 4 mm high) and the remarks (30 mm in, 32 mm down).
        const QRectF nameCell(7 * pt, 53 * pt, 18 * pt, 4 * pt);
        const QRectF remarkCell(37 * pt, 42 * pt, 166 * pt, 6 * pt);
        // pdftotext's box of a word is about as high as its font size.
        const double readable = PreparedSheet::ReadableFontSize * 0.95;
        QStringList nameWords;
        QStringList remarkWords;
        for (const QByteArray& line : boxes.split('\n')) {
            const QStringList f = QString::fromUtf8(line).split(u' ');
            if (f.size() < 5 || f.at(0) == u"page"_s)
                continue;
            const QRectF box(QPointF(f.at(0).toDouble(), f.at(1).toDouble()), QPointF(f.at(2).toDouble(), f.at(3).toDouble()));
            const QString word = f.mid(4).join(u' ');
            for (auto [cell, words] : {std::pair{nameCell, &nameWords}, std::pair{remarkCell, &remarkWords}}) {
                if (!cell.contains(box.center()))
                    continue;
                QVERIFY2(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                         qPrintable(word + u" stands outside its cell"_s));
                QVERIFY2(box.height() >= readable, qPrintable(word + u" is too small to read"_s));
                words->append(word);
            }
        }
        // Words of a language without spaces are whole lines.
        const QString shownName = nameWords.join(nameCut ? QString() : u" "_s);
        if (nameCut) {
            QVERIFY2(shownName.endsWith(u"…"_s), qPrintable(shownName));
            QVERIFY2(name.startsWith(shownName.chopped(1)), qPrintable(shownName));
            QVERIFY(shownName.size() > 10);
        } else {
            QCOMPARE(shownName, name);
        }
        const QString shownRemark = remarkWords.join(QString());
        QVERIFY2(shownRemark.endsWith(u"…"_s), qPrintable(shownRemark));
        QVERIFY2(h.remarks.startsWith(shownRemark.chopped(1)), qPrintable(shownRemark));
        QVERIFY(shownRemark.size() > 100); // wrapped onto more than one line before it was cut
    }

private:
    QTemporaryDir m_dir;
    QString m_photos;
};

TOLVIN_TEST(TestSheetPdf)
#include "tst_sheetpdf.moc"
