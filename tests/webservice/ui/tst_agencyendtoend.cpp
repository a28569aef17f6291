// The demo's road through the real screens: the agency's workshop imported from the workshop
// screen's panel, started from there, one of its trainees signing in on the kiosk, the sign sent
// up as a sign-record package and with the submission, and the signs of another PC brought down
// and merged (twice, without duplicates).

#include "tests/kiosk/KioskFakes.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/KioskRoad.h"
#include "tests/webservice/AgencyTestBed.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/ZipContents.h"

#include "Fun/SettingKeys.h"
#include "app/Demo.h"
#include "app/ui/Screens.h"
#include "kiosk/ui/TFmTolvin.h"
#include "webservice/ui/WorkshopListPanel.h"
#include "workshop/ui/TFmSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAgencyEndToEnd : public AgencyTestCase
{
    Q_OBJECT
private slots:
    void importedTraineeSignsIn()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        env.settings->writeBool(Keys::IOKeyboard, true);
        env.settings->writeBool(Keys::IOScreen, true);
        // The agency's rosters carry national IDs, no employee numbers: signs are stored by ID,
        // as the settings screen saves it.
        env.settings->write(Keys::IdStoreKind, u"身分證字號"_s);
        // As in the demo: photos by workshop number, which the packages need.
        env.settings->write(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString());
        env.settings->write(Keys::ComputerNo, u"00"_s);
        const QDateTime now(QDate(2026, 5, 4), QTime(10, 0));
        env.clock.set(now);
        QString error;
        QVERIFY2(WriteDemoAgencyFixture(env.root() + u"/agency"_s, now, &error), qPrintable(error));
        const QString number = DemoAgencyCourseId(now.date());

        FakeSoundPlayer sound;
        FakeCamera camera{QStringList{FakeCamera::DefaultDeviceName()}, &env.clock};
        FakePhotoStore photos;
        Screens screens(*env.ctx, KioskDevices{&camera, &sound, &photos, nullptr, nullptr});
        screens.agency->openBrowser = [](const QUrl&) { return true; };
        QVERIFY(screens.agency->RequestCertificateToken(nullptr));
        bed.setTokenChecked(true);
        TFmTolvin* kiosk = screens.fmTolvin.get();
        QVERIFY(ShowKiosk(kiosk));

        TFmSetup* setup = screens.fmSetup.get();
        QVERIFY(DriveWorkshopScreen(kiosk, setup, [&] {
            QTest::mouseClick(setup->findChild<QPushButton*>(u"btnImport"_s), Qt::LeftButton);
            env.prompter.setNextAnswer(0); // import it
            screens.workshopList->download();   // no row chosen: the first
            QVERIFY(env.prompter.texts().contains(u"匯入課程編號 :"_s + number + u" 及學員 10筆"_s));
            // The screen lists the imported workshop at once.
            QCOMPARE(setup->currentRecord()->courseId, number);
            setup->findChild<QTabWidget*>(u"PageControl1"_s)->setCurrentIndex(1);
            QTest::mouseClick(setup->findChild<QPushButton*>(u"btnStart"_s), Qt::LeftButton);
        }));
        QVERIFY2(env.state.kioskStart, qPrintable(env.prompter.texts().join(u" | "_s)));
        QTRY_VERIFY(env.state.workshopReady);
        QCOMPARE(kiosk->findChild<QLabel*>(u"PanelClass"_s)->text(), u"講習：網站示範講習：資訊安全"_s);

        // Two courses today: the operator picks the current one in the kiosk's course box.
        auto* courses = kiosk->findChild<QComboBox*>(u"ComboBox1"_s);
        QTest::mouseClick(courses, Qt::LeftButton); // fills the box with today's courses
        courses->hidePopup();
        const int current = courses->findText(u"(09:00)"_s, Qt::MatchContains);
        QVERIFY2(current >= 0, qPrintable(courses->currentText()));
        courses->setCurrentIndex(current);
        emit courses->activated(current);

        // ... and the sign-in kind.
        auto* signIn = kiosk->findChild<QRadioButton*>(u"RadioButton1"_s);
        QVERIFY(signIn->isEnabled());
        QTest::mouseClick(signIn, Qt::LeftButton);

        // The first trainee of the demo's list signs in.
        const QString tail = u"70006"_s;
        TypeEntry(kiosk, tail);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO where IOTYPE = '0' and IODATE = '1150504' "
                                     "and substr(IDNO, 6, 5) = ?"_s,
                                     {tail})
                     .toInt(),
                 1);
        QCOMPARE(sound.played, QStringList{u"TolvinOK.wav"_s});
        const QString signer = env.dm->QueryScalar(u"select IDNO from PSIO where substr(IDNO, 6, 5) = ?"_s, {tail})
                                   .toString();

        // The sign goes up as a sign-record package: this PC's number leads its line.
        setup->findChild<QPushButton*>(u"btnUploadSigns"_s)->click();
        QVERIFY2(!bed.agency->packageUploads().isEmpty(), qPrintable(env.prompter.texts().join(u" | "_s)));
        const FakeAgency::Upload package = bed.agency->packageUploads().last();
        QCOMPARE(package.key, number);
        const QMap<QString, QByteArray> zip = ReadZipData(package.data);
        const QList<QByteArray> lines = zip.value(number + u".csv"_s).split('\n');
        QCOMPARE(lines.size(), 3); // header, the sign, nothing after the last CR LF
        QVERIFY2(lines.at(1).startsWith(QByteArray("00," + signer.toLatin1() + ",1150504,")), lines.at(1).constData());

        // ... and with the submission, whose package holds the workshop's sign list.
        env.prompter.clear();
        setup->findChild<QPushButton*>(u"btnSubmit"_s)->click();
        QVERIFY2(bed.agency->packageUploads().size() == 2, qPrintable(env.prompter.texts().join(u" | "_s)));
        const QMap<QString, QByteArray> submitted = ReadZipData(bed.agency->packageUploads().last().data);
        QVERIFY2(submitted.value(number + u".csv"_s).contains(signer.toLatin1()),
                 qPrintable(QStringList(submitted.keys()).join(u", "_s)));

        // The four signs another PC (02) uploaded come down and are merged; a second download
        // changes the same rows.
        const auto workshopSigns = [&] {
            return env.dm->QueryScalar(u"select count(*) from PSIO where INDEX_KEY like ?"_s, {QString(number + u'%')}).toInt();
        };
        for (int run = 0; run < 2; ++run) {
            env.prompter.clear();
            setup->findChild<QPushButton*>(u"btnDownloadSigns"_s)->click();
            QVERIFY2(env.prompter.texts().contains(u"總共 匯入筆數：4 筆\n"_s),
                     qPrintable(env.prompter.texts().join(u" | "_s)));
            QCOMPARE(workshopSigns(), 5);
            QCOMPARE(env.dm->QueryScalar(u"select count(*) from PSIO where DOOR = '02'"_s).toInt(), 4);
        }
    }
};

TOLVIN_TEST(TestAgencyEndToEnd)
#include "tst_agencyendtoend.moc"
