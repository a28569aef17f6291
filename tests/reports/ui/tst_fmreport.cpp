/*
 * Drives the report screen TFmReport through its widgets. It checks captions and button visibility
 * after activation, export commands called directly, a sheet button that opens a modal preview, a
 * course picker left without a choice, and opening the screen from the workshop screen. Fixture
 * copies the placeholder picture into the program folder, adds a two-day workshop with 30
 * trainees, and makes it the current workshop for the screen to read. WhenModal callbacks handle
 * the modal dialogs, and each one here ends by closing its dialog so the click that opened it can
 * return.
 */
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/TDM.h"
#include "app/ui/Screens.h"
#include "reports/PreparedSheet.h"
#include "reports/ui/SheetPreview.h"
#include "reports/ui/TFmReport.h"
#include "tests/support/Builders.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tdialog_course.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Number = u"11300000001"_s;

struct Fixture {
    TestEnv env;
    QString key;

    Fixture()
    {
        // Copies NoSign.jpg from beside the built template into the environment's program folder.
        QFile::copy(QFileInfo(TestEnv::builtTemplatePath()).absoluteDir().filePath(u"NoSign.jpg"_s),
                    env.paths->file(u"NoSign.jpg"_s));
        WorkshopData w;
        w.courseId = Number;
        w.name = u"職場安全講習"_s;
        w.dateStart = u"2024/05/01"_s;
        w.dateEnd = u"2024/05/02"_s;
        key = AddWorkshop(*env.dm, w);
        AddTrainees(*env.dm, key, 30);
        // The screen takes its workshop from this shared state, so the key is set before any
        // screen is built.
        env.state.currentWorkshopKey = key;
    }
};

// Finds a push button by object name and stops the run if it is missing, so callers never get a
// null pointer.
QPushButton* button(QWidget* w, const QString& name)
{
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

} // namespace

class TestFmReport : public QObject
{
    Q_OBJECT
private slots:
    void activationCaptionsAndButtons_data()
    {
        QTest::addColumn<bool>("helpEditing");
        QTest::newRow("help editing off") << false;
        QTest::newRow("help editing on") << true;
    }
    void activationCaptionsAndButtons()
    {
        QFETCH(bool, helpEditing);
        Fixture f;
        f.env.state.helpEditing = helpEditing;
        TFmReport fm(*f.env.ctx);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QVERIFY(fm.windowTitle().startsWith(u"送署查核資料 版本：客製版 版本序號："_s));
        QCOMPARE(fm.findChild<QLabel*>(u"lblSubject"_s)->text(), u"科目：職場安全講習"_s);
        QCOMPARE(fm.findChild<QLabel*>(u"lblDate"_s)->text(), u"日期：2024/05/01～2024/05/02"_s);
        const QList<std::pair<QString, QString>> always = {
            {u"btnClose"_s, u"結束"_s},
            {u"btnPhotoSheet"_s, u"講習課程簽到單(照片)"_s},
            {u"btnSimpleSheet"_s, u"講習課程簽到單(簡式)"_s},
            {u"btnRollCallSheet"_s, u"講習課程簽到單(點名)"_s}};
        for (const auto& [name, caption] : always) {
            QCOMPARE(button(&fm, name)->text(), caption);
            QVERIFY(button(&fm, name)->isVisible());
        }
        QCOMPARE(button(&fm, u"btnHoursPerCourse"_s)->text(), u"學員各課程核定時數明細"_s);
        QCOMPARE(button(&fm, u"btnPermitHours"_s)->text(), u"學員講習核定時數清單"_s);
        // The two hour buttons appear only in help-editing mode.
        QCOMPARE(button(&fm, u"btnHoursPerCourse"_s)->isVisible(), helpEditing);
        QCOMPARE(button(&fm, u"btnPermitHours"_s)->isVisible(), helpEditing);
        QCOMPARE(button(&fm, u"btnSignCsv"_s)->text(), u"講習期間所有刷卡記錄"_s);
        QCOMPARE(button(&fm, u"btnCourseCsv"_s)->text(), u"講習期間所有課程記錄"_s);
        // The CSV buttons stay hidden in both modes.
        QVERIFY(!button(&fm, u"btnSignCsv"_s)->isVisible());
        QVERIFY(!button(&fm, u"btnCourseCsv"_s)->isVisible());
        QVERIFY(!fm.progressPanel()->isVisible());
        QCOMPARE(fm.findChild<QLabel*>(u"lblBusy"_s)->text(), u" 資料處理中  "_s);
        QCOMPARE(fm.size(), QSize(600, 630));
        // Activation copies the workshop's first and last days into the shared state.
        QCOMPARE(f.env.state.ReportFirstDay, u"2024/05/01"_s);
        QCOMPARE(f.env.state.ReportLastDay, u"2024/05/02"_s);
        button(&fm, u"btnClose"_s)->click();
        QVERIFY(!fm.isVisible());
        // Closing the screen stores its width under the FormSize section.
        QCOMPARE(f.env.settings->ReadSetting(u"FormSize"_s, u"FmReport_width"_s, {}, {}), u"600"_s);
    }

    // Hidden hour buttons do not stop the submission flow: the commands run without the screen.
    void commandsRunWithoutShowing()
    {
        Fixture f;
        TFmReport fm(*f.env.ctx);
        // Activates the screen directly, and the window is never shown.
        fm.FormActivate();
        int maximum = 0;
        QList<int> seen;
        connect(fm.progressBar(), &QProgressBar::valueChanged, this, [&](int v) {
            maximum = qMax(maximum, fm.progressBar()->maximum());
            seen.append(v);
            // Every move of the progress bar must happen while the panel is shown within the form.
            QVERIFY(fm.progressPanel()->isVisibleTo(&fm));
        });
        const ApprovedHoursResult hours = fm.PermitHours();
        QVERIFY2(hours.ok, qPrintable(hours.error));
        QVERIFY(QFile::exists(hours.fileName));
        const ExportResult signs = fm.SignCsv();
        QVERIFY(signs.ok && signs.written);
        const ExportResult courses = fm.CourseCsv();
        QVERIFY(courses.ok && courses.written);
        // The panel is hidden again once the commands finish.
        QVERIFY(!fm.progressPanel()->isVisibleTo(&fm));
        QVERIFY(!seen.isEmpty());
        // The status line names the last file written.
        QVERIFY(fm.statusLabel()->text().contains(Number + u"_Course.csv"_s));
    }

    // A sheet command from its button: the modal preview pages and zooms, and closing it
    // writes the PDF. Pictures of both screens go to TOLVIN_SHOTS when set.
    void sheetButtonPreviewsThenWrites()
    {
        Fixture f;
        // Adds 120 trainees to the fixture's 30.
        AddTrainees(*f.env.dm, f.key, 120);
        TFmReport fm(*f.env.ctx);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        int pages = 0;
        QString label;
        SaveShot(&fm, u"FmReport"_s);
        // Registered before the click, and runs while the preview is modal.
        WhenModal<SheetPreview>([&](SheetPreview* p) {
            SaveShot(p, u"SheetPreview"_s);
            QTest::mouseClick(p->findChild<QToolButton*>(u"btnLast"_s), Qt::LeftButton);
            pages = p->page() + 1;
            label = p->pageLabel()->text();
            const int width = p->pageView()->pixmap().width();
            QTest::mouseClick(p->findChild<QToolButton*>(u"btnZoomIn"_s), Qt::LeftButton);
            QVERIFY(p->pageView()->pixmap().width() > width);
            QTest::mouseClick(p->findChild<QToolButton*>(u"btnFirst"_s), Qt::LeftButton);
            QCOMPARE(p->page(), 0);
            QTest::keyClick(p, Qt::Key_PageDown);
            QCOMPARE(p->page(), 1);
            QTest::keyClick(p, Qt::Key_PageDown); // stays on the last page
            QCOMPARE(p->page(), 1);
            QTest::keyClick(p, Qt::Key_Home);
            QCOMPARE(p->page(), 0);
            QTest::mouseClick(p->findChild<QPushButton*>(u"btnClose"_s), Qt::LeftButton);
        });
        // Returns only once the callback has closed the preview.
        QTest::mouseClick(button(&fm, u"btnSimpleSheet"_s), Qt::LeftButton);
        QCOMPARE(pages, 2); // 150 rows; three columns of 45 rows fit on the first page
        QCOMPARE(label, u"2 / 2"_s);
        // Name as pdfFileName builds it for a simple sheet whose prefix is only the workshop
        // number.
        QVERIFY(fm.statusLabel()->text().contains(u"11300000001_1130501(三).pdf"_s));
        QVERIFY(!fm.progressPanel()->isVisible());
    }

    // A picker left without a choice writes nothing, and the status line no longer names the
    // file an earlier command wrote.
    void cancelledPickerClearsTheStatusLine()
    {
        Fixture f;
        AddCourse(*f.env.dm, f.key, {});
        TFmReport fm(*f.env.ctx);
        int picked = 0;
        // Replaces the course picker. Returning false stands for leaving it without a choice.
        fm.pickCourse = [&](QString*, QString*) {
            ++picked;
            return false;
        };
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        // A first command leaves a status line that names its file.
        QVERIFY(fm.CourseCsv().written);
        QVERIFY(fm.statusLabel()->text().startsWith(u"已寫入 "_s));
        QTest::mouseClick(button(&fm, u"btnPhotoSheet"_s), Qt::LeftButton);
        QCOMPARE(picked, 1);
        QCOMPARE(fm.statusLabel()->text(), QString());
        // Leaving the picker shows no prompt.
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    // The workshop screen's "講習課程出勤報表" opens the report screen for the workshop on screen.
    void workshopScreenOpensIt()
    {
        Fixture f;
        // Cleared, so the report screen has to get its workshop from the workshop screen.
        f.env.state.currentWorkshopKey.clear();
        Screens screens(*f.env.ctx);
        TFmSetup* setup = screens.fmSetup.get();
        setup->show();
        QVERIFY(QTest::qWaitForWindowExposed(setup));
        // The report button is reached on the second tab.
        setup->findChild<QTabWidget*>(u"PageControl1"_s)->setCurrentIndex(1);
        QString subject;
        WhenModal<TFmReport>([&](TFmReport* r) {
            subject = r->findChild<QLabel*>(u"lblSubject"_s)->text();
            // Rejecting ends the modal run, so the click returns.
            r->reject();
        });
        QTest::mouseClick(button(setup, u"btnReport"_s), Qt::LeftButton);
        QCOMPARE(subject, u"科目：職場安全講習"_s);
        // Opening the report makes the shown workshop the current one again.
        QCOMPARE(f.env.state.currentWorkshopKey, f.key);
        setup->close();
    }
};

TOLVIN_TEST(TestFmReport)
#include "tst_fmreport.moc"
