#include "tests/support/ui/KioskRoad.h"

#include "kiosk/ui/TFmTolvin.h"
#include "workshop/ui/TFmSetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

bool ShowKiosk(TFmTolvin* kiosk)
{
    kiosk->desk().setArguments({});
    kiosk->resize(1366, 768);
    kiosk->show();
    return QTest::qWaitForWindowExposed(kiosk);
}

bool DriveWorkshopScreen(TFmTolvin* kiosk, TFmSetup* setup, const std::function<void()>& drive)
{
    bool drove = false;
    // The screen runs modally: the drive starts once its event loop does.
    QTimer::singleShot(0, setup, [&] {
        drive();
        drove = !QTest::currentTestFailed(); // a check inside `drive` may have ended it early
    });
    QTest::mouseClick(kiosk->findChild<QPushButton*>(u"BitBtn2"_s), Qt::LeftButton);
    return drove;
}

void TypeEntry(TFmTolvin* kiosk, const QString& entry)
{
    auto* edit = kiosk->findChild<QLineEdit*>(u"Edit1"_s);
    QTest::keyClicks(edit, entry);
    QTest::keyClick(edit, Qt::Key_Return);
}
