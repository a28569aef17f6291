#include "app/ui/Screens.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/kiosk/OfflineSite.h"
#include "tests/support/TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestOfflineScreen : public QObject
{
    Q_OBJECT
private slots:
    // The kiosk screen marks the offline time with "離線" and drops the mark once the queue is sent.
    void screenShowsOffline()
    {
        OwnSite site;
        REQUIRE_CLUSTER(site.server);
        QVERIFY(site.open());
        const QStringList ids = AddTrainees(*site.env.dm, site.key, 2);
        Screens screens(*site.env.ctx, KioskDevices{});
        TFmTolvin* form = screens.fmTolvin.get();
        form->desk().setArguments({});
        form->resize(1366, 768);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(QTest::qWaitFor([&] { return site.env.state.workshopReady; }));
        auto* mark = form->findChild<QLabel*>(u"LabelOffline"_s);
        auto* edit = form->findChild<QLineEdit*>(u"Edit1"_s);
        QVERIFY(mark && edit);
        QVERIFY(!mark->isVisible());
        QCOMPARE(mark->text(), u"離線"_s);

        QVERIFY2(site.server.pause(), qPrintable(site.server.error()));
        QTest::keyClicks(edit, ids[0].right(5));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(mark->isVisible());
        QCOMPARE(form->desk().result().tone, SignResult::Tone::Stored);

        QVERIFY2(site.server.resume(), qPrintable(site.server.error()));
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisible(), 30000);
        QCOMPARE(queryCount(site.env.dm->Con1(), u"select count(*) from PSIO"_s), 1);
    }
};

TOLVIN_TEST(TestOfflineScreen)
#include "tst_offlinescreen.moc"
