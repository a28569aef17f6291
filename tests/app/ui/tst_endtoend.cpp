#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "app/ui/Screens.h"
#include "kiosk/ui/KioskListRow.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/KioskRoad.h"
#include "workshop/ui/TFmSetup.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// The road of one sign through the real screens: a workshop created on the workshop screen,
// started from there, and a trainee signing in on the kiosk by keyboard.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void workshopCreatedThenSignedIn()
    {
        TestEnv env;
        env.settings->writeBool(Keys::IOKeyboard, true);
        env.settings->writeBool(Keys::IOScreen, true);
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 5)));
        FakeSoundPlayer sound;
        FakeCamera camera{QStringList{FakeCamera::DefaultDeviceName()}, &env.clock};
        FakePhotoStore photos;
        Screens screens(*env.ctx, KioskDevices{&camera, &sound, &photos, nullptr, nullptr});
        TFmTolvin* kiosk = screens.fmTolvin.get();
        QVERIFY(ShowKiosk(kiosk));

        TFmSetup* setup = screens.fmSetup.get();
        QVERIFY(DriveWorkshopScreen(kiosk, setup, [&] {
            QVERIFY(setup->isVisible());
            auto* bar = setup->findChild<QToolBar*>(u"ToolBar1"_s);
            QTest::mouseClick(bar->widgetForAction(setup->findChild<QAction*>(u"actInsert"_s)), Qt::LeftButton);
            auto* name = setup->findChild<QLineEdit*>(u"Course"_s);
            name->setText(u"職場安全講習"_s);
            setup->findChild<QLineEdit*>(u"DateStart"_s)->setText(u"2024/05/01"_s);
            QTest::mouseClick(bar->widgetForAction(setup->findChild<QAction*>(u"actPost"_s)), Qt::LeftButton);
            const QString key = env.state.currentWorkshopKey;
            QVERIFY(!key.isEmpty());
            // The class period and the roster (their own screens are tested on their own).
            AddCourse(*env.dm, key, CourseData{});
            AddPerson(*env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
            setup->findChild<QTabWidget*>(u"PageControl1"_s)->setCurrentIndex(1);
            QTest::mouseClick(setup->findChild<QPushButton*>(u"btnStart"_s), Qt::LeftButton);
        }));
        QVERIFY2(env.state.kioskStart, qPrintable(env.prompter.texts().join(u" | "_s)));
        QTRY_VERIFY(env.state.workshopReady);
        QCOMPARE(kiosk->findChild<QLabel*>(u"PanelClass"_s)->text(), u"講習：職場安全講習"_s);

        TypeEntry(kiosk, u"56789"_s);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO where IOTYPE = '0' and IODATE = '1130501'"_s).toInt(), 1);
        QCOMPARE(kiosk->findChild<KioskListRow*>(u"LabIO1"_s)->cellText(1), u"王小明"_s);
        QCOMPARE(sound.played, QStringList{u"TolvinOK.wav"_s});
    }
};

TOLVIN_TEST(TestEndToEnd)
#include "tst_endtoend.moc"
