// The service operations from the screens: the workshop screen's import panel and certificate
// button, and the course screen's "課程上傳", against the agency stand-in.

#include "tests/support/Builders.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/AgencyTestBed.h"

#include "app/ui/Screens.h"
#include "webservice/AgencyClient.h"
#include "webservice/ui/WorkshopListPanel.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tfm_Course.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Number = u"11300000001"_s;

// Members are built in declaration order, so bed exists before the constructor uses bed.env.ctx.
// On destruction the screens go before the bed they depend on.
struct Gui {
    explicit Gui(const FakeCertificate& cert) : bed(cert)
    {
        screens = std::make_unique<Screens>(*bed.env.ctx);
        // The lambda records the URL in bed.opened and reports success, so no real browser starts.
        screens->agency->openBrowser = [this](const QUrl& url) {
            bed.opened.append(url);
            return true;
        };
        setup = screens->fmSetup.get();
        setup->show();
        // The setup form becomes the active window before the tests click its buttons.
        QApplication::setActiveWindow(setup);
    }
    void click(const QString& name) const
    {
        auto* b = setup->findChild<QPushButton*>(name);
        // A missing button fails the test. QVERIFY2 then returns from click only, so the test body
        // goes on.
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QPushButton* panelButton(const QString& caption) const
    {
        // Panel buttons are found by their caption text, not by object name. If no caption
        // matches, nullptr is returned.
        for (QPushButton* b : screens->workshopList->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    AgencyTestBed bed;
    std::unique_ptr<Screens> screens;
    TFmSetup* setup = nullptr;
};

} // namespace

class TestAgencyScreens : public AgencyTestCase
{
    Q_OBJECT


private slots:

    void certificateButtonOpensThePage()
    {
        Gui gui(fx.m_cert);
        gui.click(u"btnCertificate"_s);
        // The button fetches a token into the shared state. The recorded URL ends with the
        // checkPki page carrying that token.
        QVERIFY(!gui.bed.env.state.certificateToken.isEmpty());
        QCOMPARE(gui.bed.opened.size(), 1);
        QVERIFY(gui.bed.opened.first().toString().endsWith(u"/cco/sctstulist/checkPki?token="_s +
                                                          gui.bed.env.state.certificateToken));
    }

    void importWithoutCertificateAsksForIt()
    {
        Gui gui(fx.m_cert);
        gui.click(u"btnImport"_s);
        // Without a checked token the import is refused with a single prompt. The certificate page
        // opens once and the panel stays hidden.
        QCOMPARE(gui.bed.env.prompter.texts(), QStringList{u"請先 【驗自然人憑證】"_s});
        QCOMPARE(gui.bed.opened.size(), 1);
        QVERIFY(!gui.screens->workshopList->isVisible());
    }

    void importFromThePanel()
    {
        Gui gui(fx.m_cert);
        TestEnv& env = gui.bed.env;
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        gui.bed.agency->setWorkshops(QJsonArray{
            QJsonObject{{u"clssno"_s, u"11200000009"_s}, {u"clsnam"_s, u"舊講習"_s}, {u"clssdt"_s, u"1120101"_s},
                        {u"clsedt"_s, u"1120102"_s}, {u"hours"_s, u"6"_s}},
            QJsonObject{{u"clssno"_s, Number}, {u"clsnam"_s, u"職場安全"_s}, {u"clssdt"_s, u"1130501"_s},
                        {u"clsedt"_s, u"1130501"_s}, {u"hours"_s, u"3"_s},
                        {u"sctcourse"_s, QJsonArray{QJsonObject{{u"index_key"_s, Number}, {u"subject"_s, u"法規"_s},
                                                                {u"cno4"_s, u"A001"_s}, {u"datestart"_s, u"2024/05/01"_s},
                                                                {u"timestart"_s, u"09:00"_s}, {u"timeend"_s, u"12:00"_s},
                                                                {u"hours"_s, 3}, {u"teacherid"_s, u"T100000001"_s},
                                                                {u"teacher"_s, u"林講師"_s}}}}}});
        gui.bed.agency->setRoster(Number, "sno,name\nA100000001,王小明\nA100000002,李小華");
        // A token must be requested and then marked as checked before the import button shows the
        // panel.
        QVERIFY(gui.screens->agency->RequestCertificateToken(nullptr));
        gui.bed.setTokenChecked(true);

        gui.click(u"btnImport"_s);
        WorkshopListPanel* panel = gui.screens->workshopList;
        QVERIFY(panel->isVisible());
        QTableWidget* grid = panel->grid();
        // Row 0 holds the headers; rows 1 and 2 are the two listed workshops.
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 0)->text(), u"講習編號"_s);
        QCOMPARE(grid->item(0, 4)->text(), u"時數"_s);
        QCOMPARE(grid->item(0, 0)->background().color(), QColor(0xAA, 0xBA, 0x6E));
        QCOMPARE(grid->item(0, 0)->foreground().color(), QColor(Qt::white));
        QCOMPARE(grid->item(2, 1)->background().color(), QColor(0xC2, 0xC6, 0xAC));
        QCOMPARE(grid->columnWidth(1), 296);
        QVERIFY(grid->isColumnHidden(5));
        QCOMPARE(grid->item(1, 0)->text(), QString()); // ended more than a year ago
        QCOMPARE(grid->item(2, 0)->text(), Number);
        // The row shows the workshop's clssdt 1130501 as 2024/05/01.
        QCOMPARE(grid->item(2, 2)->text(), u"2024/05/01"_s);

        // The empty row is refused; the workshop's row imports.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 1)).center());
        QTest::mouseClick(gui.panelButton(u"下載"_s), Qt::LeftButton);
        QCOMPARE(env.prompter.lastText(), u"這一列沒有可匯入的講習"_s);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
        // Clicking a cell of grid row 2 makes it the chosen row.
        QCOMPARE(panel->chosenRow(), 2);
        env.prompter.setNextAnswer(0);
        QTest::mouseClick(gui.panelButton(u"下載"_s), Qt::LeftButton);
        QCOMPARE(env.prompter.lastText(), u"匯入課程編號 :11300000001 及學員 2筆"_s);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Courses where CourseId = ?"_s, {Number}).toInt(), 1);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {QString(Number + u"00"_s)}).toInt(), 1);
        // Three Booking rows: the two roster trainees plus the course's lecturer T100000001.
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ?"_s, {QString(Number + u"00"_s)}).toInt(), 3);

        // A double click on a row starts the import too; "No" leaves everything as it is.
        env.prompter.setNextAnswer(1);
        // The double click shows the confirmation prompt. The queued answer 1 declines it, so the
        // count stays at three.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
        QCOMPARE(env.prompter.lastText(), u"匯入編號: 11300000001 講習名稱:職場安全 ??"_s);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ?"_s, {QString(Number + u"00"_s)}).toInt(), 3);

        QTest::mouseClick(gui.panelButton(u"離開"_s), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }

    void courseScreenUploads()
    {
        Gui gui(fx.m_cert);
        TestEnv& env = gui.bed.env;
        WorkshopData w;
        w.courseId = Number;
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        // AddWorkshop returns the key that the workshop's course rows are filed under.
        const QString key = AddWorkshop(*env.dm, w);
        AddCourse(*env.dm, key);
        // The update sets the teacher on every Course row; here only the one just added.
        QVERIFY(env.dm->ExecSql(u"update Course set teacherID = 'T100000001'"_s));
        // Activating the form loads the saved workshop as its current record.
        gui.setup->FormActivate();
        QVERIFY(gui.setup->currentRecord().has_value());

        Tfm_Course* course = gui.screens->fmCourse.get();
        course->FormActivate(key);
        QAction* upload = course->actionFor(u"課程上傳"_s);
        QVERIFY(upload);
        upload->trigger();
        QCOMPARE(env.prompter.lastText(), u"資料成功上傳"_s);
        QCOMPARE(gui.bed.agency->courseUploads().size(), 1);
        // The upload is keyed by the workshop number, not by the course key.
        QCOMPARE(gui.bed.agency->courseUploads().first().key, Number);
    }
};

TOLVIN_TEST(TestAgencyScreens)
#include "tst_agencyscreens.moc"
