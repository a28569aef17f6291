/*
 * Checks the form helpers. A window's geometry is saved to and restored from the settings file,
 * keyed by object name. A window is fitted into a screen area. A table view's visible columns are
 * exported to a text file, with the prompt shown afterwards.
 */
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "Fun/ui/GridUtil.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestFunUi : public QObject
{
    Q_OBJECT
private slots:
    void geometryRoundTrip()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"Tolvin.ini"_s));
        QWidget form;
        form.setObjectName(u"fm_Course"_s);
        // Nothing is saved yet, so the FmCourse default applies.
        RestoreFormGeometry(settings, &form, FormGeometry::FmCourse);
        // The default, fitted into the screen (the test screen is smaller than the default).
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(form.geometry()));
        // The default 949 by 600 is cut to the screen in each direction separately.
        QCOMPARE(form.size(), QSize(949, 600).boundedTo(screen.size()));

        form.setGeometry(40, 50, 700, 500);
        SaveFormGeometry(settings, &form);
        // Values go under the section "FormSize", with keys formed from the object name plus a
        // suffix. A form restores only what was saved under its own object name.
        QCOMPARE(settings.ReadSetting(u"FormSize"_s, u"fm_Course_width"_s, {}, {}), u"700"_s);
        QWidget again;
        again.setObjectName(u"fm_Course"_s);
        RestoreFormGeometry(settings, &again, FormGeometry::FmCourse);
        QCOMPARE(again.geometry(), QRect(40, 50, 700, 500));
    }

    // A window kept on a larger screen, or wider by default than a small one, is made to fit.
    void fitToArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        const QRect small(0, 0, 1024, 768);
        QTest::newRow("fits") << small << QRect(10, 20, 500, 400) << QSize() << QRect(10, 20, 500, 400);
        // 1150 is cut to 1024 and x moves to 0. 99 + 690 = 789 passes the bottom at 768, so y
        // moves up to 768 - 690 = 78.
        QTest::newRow("too wide and low") << small << QRect(10, 99, 1150, 690) << QSize() << QRect(0, 78, 1024, 690);
        // Larger than the area in both directions, so the window takes exactly the area.
        QTest::newRow("from a large screen") << small << QRect(10, 99, 1920, 1080) << QSize() << small;
        // 900 + 400 = 1300 passes 1024, so x moves to 1024 - 400 = 624 and the size is kept.
        QTest::newRow("off to the right") << small << QRect(900, 100, 400, 300) << QSize() << QRect(624, 100, 400, 300);
        // The area starts at y 40, so a window at y 0 is pushed down to 40.
        QTest::newRow("panel on top") << QRect(0, 40, 1024, 728) << QRect(0, 0, 800, 600) << QSize()
                                      << QRect(0, 40, 800, 600);
        // The minimum width of 1100 wins over the area's 1024. The window keeps 1100, moves to x
        // 0, and stays wider than the area.
        QTest::newRow("needs more than the area") << small << QRect(50, 0, 1200, 500) << QSize(1100, 300)
                                                  << QRect(0, 0, 1100, 500);
    }

    void fitToArea()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, kept);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QWidget form;
        if (minimum.isValid())
            form.setMinimumSize(minimum);
        form.setGeometry(kept);
        FitFormToArea(&form, area);
        QCOMPARE(form.geometry(), expected);
    }

    void exportSkipsHiddenColumns()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({u"身分證字號"_s, u"RID"_s, u"姓名"_s});
        model.setItem(0, 0, new QStandardItem(u"A123456789"_s));
        model.setItem(0, 1, new QStandardItem(u"1"_s));
        model.setItem(0, 2, new QStandardItem(u"王小明"_s));
        model.setItem(1, 0, new QStandardItem(u"B223456789"_s));
        model.setItem(1, 1, new QStandardItem(u"2"_s));
        model.setItem(1, 2, new QStandardItem(u"O'Brien"_s));
        QTableView grid;
        grid.setModel(&model);
        // The hidden RID column must be absent from both the header and the rows.
        grid.setColumnHidden(1, true);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"匯出.txt"_s);
        ScriptedPrompter p;
        p.setNextAnswer(1); // "取消": the file stays
        QVERIFY(ExportGridText(&grid, u"\t"_s, file, true, p));
        QCOMPARE(p.lastText(), u"2 筆資料匯出 檔名為"_s + file + u" 要開啟嗎? "_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // mid(3) drops the first three bytes, which come ahead of the header. Cells are joined by
        // the given separator, rows end in CRLF, and the apostrophe is written unchanged.
        QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
                 u"身分證字號\t姓名\r\nA123456789\t王小明\r\nB223456789\tO'Brien\r\n"_s);
    }

    void exportToUnwritablePlaceReports()
    {
        QStandardItemModel model(0, 1);
        QTableView grid;
        grid.setModel(&model);
        ScriptedPrompter p;
        // The folder does not exist, so the export fails, and it reports this through exactly one
        // prompt.
        QVERIFY(!ExportGridText(&grid, u","_s, u"/nonexistent-folder/x.csv"_s, false, p));
        QCOMPARE(p.shown().size(), 1);
    }
};

TOLVIN_TEST(TestFunUi)
#include "tst_funui.moc"
