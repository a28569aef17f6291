/*
 * Drives the kiosk sign-in form while its database server is unreachable, checking the offline
 * mark and the badge that explains it. The first test pauses the server and signs one trainee by
 * the last five characters of an ID. It expects the sign to be stored with the mark shown, then
 * resumes the server and waits for the mark to clear and for exactly one PSIO row. The second test
 * writes the roster copy with one online activation, points the connection at a user the server
 * refuses, and then checks the badge text, the offline mark and the entry's focus.
 */
#include "app/ui/Screens.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/kiosk/OfflineSite.h"
#include "tests/support/PgServer.h"
#include "tests/support/ui/ScreenShot.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QFrame>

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
        // Entries are typed only after the workshop is ready, so the wait comes first.
        QVERIFY(QTest::qWaitFor([&] { return site.env.state.workshopReady; }));
        auto* mark = form->findChild<QLabel*>(u"LabelOffline"_s);
        auto* edit = form->findChild<QLineEdit*>(u"Edit1"_s);
        QVERIFY(mark && edit);
        QVERIFY(!mark->isVisible());
        QCOMPARE(mark->text(), u"離線"_s);

        // A pause failure prints the server's own error text.
        QVERIFY2(site.server.pause(), qPrintable(site.server.error()));
        QTest::keyClicks(edit, ids[0].right(5));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(mark->isVisible());
        // The tone is Stored, meaning the sign was kept rather than sent.
        QCOMPARE(form->desk().result().tone, SignResult::Tone::Stored);

        QVERIFY2(site.server.resume(), qPrintable(site.server.error()));
        // The long timeout gives the queued sign time to reach the server once it resumes.
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisible(), 30000);
        QCOMPARE(queryCount(site.env.dm->Con1(), u"select count(*) from PSIO"_s), 1);
    }

    // A kiosk the server refuses starts on its roster copy: the operator reads why on a badge,
    // in Chinese with the server's words after it; the trainee's entry keeps the keyboard.
    void screenShowsWhyOffline()
    {
        // Without a connection text there is no server to refuse the kiosk, so the test is
        // skipped.
        if (PgServer::connectionText().isEmpty())
            QSKIP("no PostgreSQL test server");
        QString error;
        const QString schema = PgServer::freshSchema(&error);
        QVERIFY2(!schema.isEmpty(), qPrintable(error));
        TestEnv env(false);
        QVERIFY(openOnServer(env, schema));
        AddCourse(*env.dm, AddWorkshop(*env.dm));
        {
            KioskDesk first(*env.ctx, KioskDevices{});
            QVERIFY(first.FormActivate()); // online: the roster copy is written
        }
        // Appending a user to the schema's connection text makes the next connection be refused.
        env.settings->write(Keys::NetDBConnection, schema + u" user=nobody_at_this_site"_s);
        Screens screens(*env.ctx, KioskDevices{});
        TFmTolvin* form = screens.fmTolvin.get();
        form->desk().setArguments({});
        form->resize(1366, 768);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* badge = form->findChild<QFrame*>(u"PanelServerBadge"_s);
        auto* text = form->findChild<QLabel*>(u"ServerBadgeText"_s);
        auto* edit = form->findChild<QLineEdit*>(u"Edit1"_s);
        QVERIFY(badge && text && edit);
        // The badge appears only after the refused connection, up to ten seconds later.
        QTRY_VERIFY_WITH_TIMEOUT(badge->isVisible(), 10000);
        QVERIFY2(text->text().startsWith(u"網路資料庫無法連線：簽到退先存在本機"_s), qPrintable(text->text()));
        QVERIFY2(text->text().contains(u"\"nobody_at_this_site\""_s), qPrintable(text->text()));
        QVERIFY(form->findChild<QLabel*>(u"LabelOffline"_s)->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        SaveShot(form, u"kiosk_server_badge"_s);
    }
};

TOLVIN_TEST(TestOfflineScreen)
#include "tst_offlinescreen.moc"
