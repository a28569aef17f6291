#include "tests/support/ScriptedPrompter.h"
#include "Fun/Settings.h"
#include "Fun/ui/FormGeometry.h"
#include "Fun/ui/GridUtil.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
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
        RestoreFormGeometry(settings, &form, FormGeometry::FmCourse);
        QCOMPARE(form.geometry(), QRect(30, 30, 949, 600));

        form.setGeometry(40, 50, 800, 500);
        SaveFormGeometry(settings, &form);
        QCOMPARE(settings.ReadSetting(u"FormSize"_s, u"fm_Course_width"_s, {}, {}), u"800"_s);
        QWidget again;
        again.setObjectName(u"fm_Course"_s);
        RestoreFormGeometry(settings, &again, FormGeometry::FmCourse);
        QCOMPARE(again.geometry(), QRect(40, 50, 800, 500));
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
        grid.setColumnHidden(1, true);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"匯出.txt"_s);
        ScriptedPrompter p;
        p.setNextAnswer(1); // "取消": the file stays
        QVERIFY(ExportGridText(&grid, u"\t"_s, file, true, p));
        QCOMPARE(p.lastText(), u"2 筆資料匯出 檔名為"_s + file + u" 要開啟嗎? "_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
                 u"身分證字號\t姓名\r\nA123456789\t王小明\r\nB223456789\tO'Brien\r\n"_s);
    }

    void exportToUnwritablePlaceReports()
    {
        QStandardItemModel model(0, 1);
        QTableView grid;
        grid.setModel(&model);
        ScriptedPrompter p;
        QVERIFY(!ExportGridText(&grid, u","_s, u"/nonexistent-folder/x.csv"_s, false, p));
        QCOMPARE(p.shown().size(), 1);
    }
};

TOLVIN_TEST(TestFunUi)
#include "tst_funui.moc"
