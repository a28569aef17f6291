// The progress panel's cancel button: while a request waits it is shown and is the only control
// that takes input; pressing it ends the request at once.

#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestBed.h"
#include "tests/webservice/AgencyTestCase.h"

#include "webservice/AgencyClient.h"
#include "webservice/ui/ExchangeProgressPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestExchangeCancel : public AgencyTestCase
{
    Q_OBJECT

private slots:
    void cancelButtonEndsAWaitingRequest()
    {
        // With the Trickle trick the agency keeps the request open, long enough for the panel to
        // appear before the request ends.
        AgencyTestBed bed(fx.m_cert);
        bed.agency->setHostile({FakeAgency::Trick::Trickle});
        QWidget screen;
        screen.resize(600, 400);
        auto* number = new QLabel(u"11300000001"_s, &screen);
        auto* other = new QPushButton(u"講習匯入"_s, &screen);
        other->move(10, 40);
        int otherClicks = 0;
        connect(other, &QPushButton::clicked, this, [&] { ++otherClicks; });
        // The panel is placed over the screen with the number label. The client's cancel is the
        // panel's canceller, so pressing the panel's button ends the client's request.
        ExchangeProgressPanel panel(&screen, number);
        bed.client->cancel = panel.canceller();
        screen.show();

        bool buttonShown = false;
        // waitingChanged(true) marks the start of a wait. The 300 ms timer fires while
        // FetchWorkshopList is still running, so it records whether the panel and button are
        // shown, then clicks the other button and the cancel button.
        connect(panel.canceller(), &HttpCancel::waitingChanged, this, [&](bool on) {
            if (!on)
                return;
            QTimer::singleShot(300, this, [&] {
                buttonShown = panel.isVisible() && panel.cancelButton()->isVisible();
                QTest::mouseClick(other, Qt::LeftButton); // swallowed while the request waits
                QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
            });
        });
        QElapsedTimer t;
        t.start();
        QJsonArray list;
        QString error;
        QVERIFY(!bed.client->FetchWorkshopList(&list, nullptr, &error));
        // Ending within 3000 ms shows that the cancel button, and not the request finishing, ended
        // the wait.
        QVERIFY2(t.elapsed() < 3000, "the cancel button did not end the request");
        QVERIFY(buttonShown);
        QCOMPARE(otherClicks, 0);
        // The cancel error names the host. Once the wait is over, the panel is hidden and the
        // other button takes clicks again.
        QCOMPARE(error, u"已取消與 127.0.0.1 的連線作業"_s);
        QVERIFY(!panel.isVisible());
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(otherClicks, 1);
    }
};

TOLVIN_TEST(TestExchangeCancel)
#include "tst_exchangecancel.moc"
