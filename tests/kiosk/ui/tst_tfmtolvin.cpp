#include "Fun/Settings.h"
#include "app/ui/Screens.h"
#include "Fun/Database.h"
#include "Fun/SqlDialect.h"
#include "stores/SignStore.h"
#include "admin/AdminPassword.h"
#include "admin/ui/TPasswordDlg.h"
#include "app/ui/IdleReturn.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/ui/KioskListRow.h"
#include "kiosk/ui/KioskResultPanel.h"
#include "kiosk/ui/TFmTolvin.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/KioskRoad.h"
#include "tests/support/ui/ScreenShot.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The kiosk screen on a workshop held today with three trainees, photos on with the drawn camera.
// A column text shown whole or, where its column is too narrow, elided at its end.
bool ShownAs(const QString& shown, const QString& whole)
{
    return shown == whole || (shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)));
}

// Types `text` and Return the way a keyboard at the door delivers them: to an open pop-up when
// there is one, else to the widget with the focus.
void TypeAtDoor(QWidget* fallback, const QString& text)
{
    const auto target = [fallback]() -> QWidget* {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* focus = QApplication::focusWidget())
            return focus;
        return fallback;
    };
    for (const QChar c : text)
        QTest::keyClick(target(), c.toLatin1());
    QTest::keyClick(target(), Qt::Key_Return);
}

// The label's whole text, wrapped, inside the label: nothing cut, nothing elided.
bool FitsWhole(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const QRect need = QFontMetrics(label->font())
                           .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, label->text());
    return label->text() == label->toolTip() && !label->text().contains(QChar(0x2026)) && need.height() <= room.height()
           && need.width() <= room.width();
}

struct Kiosk {
    // `jpegPhotos`: photos written as files under the test data folder instead of only noted.
    // `withClock`: a time server that does not answer.
    explicit Kiosk(bool jpegPhotos = false, bool withClock = false)
    {
        env.settings->writeBool(Keys::PhotoOnSign, true);
        env.settings->write(Keys::CompanyName, u"範例訓練中心"_s);
        const QString key = AddWorkshop(*env.dm);
        AddCourse(*env.dm, key);
        AddPerson(*env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
        AddPerson(*env.dm, key, {u"B223456789"_s, u"陳大文"_s, u"100002"_s, {}, u"學員"_s});
        AddPerson(*env.dm, key, {u"C100012345"_s, u"林一"_s, u"100003"_s, {}, u"學員"_s});
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        PhotoStore* store = &photos;
        if (jpegPhotos) {
            jpeg = std::make_unique<JpegPhotoStore>(*env.settings);
            store = jpeg.get();
        }
        screens = std::make_unique<Screens>(*env.ctx, KioskDevices{&camera, &sound, store, withClock ? &timeServer : nullptr,
                                                                   withClock ? &setter : nullptr});
        form = screens->fmTolvin.get();
        form->desk().setArguments({});
    }
    template <typename T> T* get(const QString& name) { return form->findChild<T*>(name); }
    KioskListRow* row(int n) { return get<KioskListRow>(u"LabIO"_s + QString::number(n)); }
    // The whole line of list row `n` (1 = the current sign).
    QString line(int n) { return row(n)->text(); }
    // What row `n` shows, column by column.
    QStringList shown(int n)
    {
        QStringList cells;
        for (int c = 0; c < row(n)->columnCount(); ++c)
            cells.append(row(n)->cellText(c));
        return cells;
    }
    bool open(const QSize& size = QSize(1366, 768))
    {
        form->resize(size);
        form->show();
        return QTest::qWaitForWindowExposed(form) && QTest::qWaitFor([this] { return env.state.workshopReady; });
    }
    void shot(const QString& name)
    {
        SaveShot(form, name);
    }

    TestEnv env;
    FakeSoundPlayer sound;
    FakeCamera camera{QStringList{FakeCamera::DefaultDeviceName()}, &env.clock};
    FakePhotoStore photos;
    FakeTimeServer timeServer;
    RecordingClockSetter setter{&env.clock};
    std::unique_ptr<JpegPhotoStore> jpeg;
    std::unique_ptr<Screens> screens;
    TFmTolvin* form = nullptr;
};

} // namespace

class TestTFmTolvin : public QObject
{
    Q_OBJECT
private slots:
    void startShowsTheWorkshop()
    {
        Kiosk k;
        QVERIFY(k.open());
        QCOMPARE(k.get<QLabel>(u"PanelClass"_s)->text(), u"講習：測試講習"_s);
        QCOMPARE(k.get<QLabel>(u"PanelCompany"_s)->text(), u"範例訓練中心"_s);
        QVERIFY(k.form->windowTitle().startsWith(u"講習教育 簽到退作業  版本：翠庭部委託辦理訓練講習班客製版  "_s));
        QCOMPARE(k.get<QComboBox>(u"ComboBox1"_s)->currentText(), u"A001:法規概論(09:00)"_s);
        QVERIFY(k.get<QRadioButton>(u"RadioButton1"_s)->isVisible());
        QVERIFY(k.get<QRadioButton>(u"RadioButton2"_s)->isVisible());
        QVERIFY(!k.get<QRadioButton>(u"RadioButton3"_s)->isVisible());
        QVERIFY(!k.get<QRadioButton>(u"RadioButton9"_s)->isVisible());
        QVERIFY(k.get<QFrame>(u"PanelVideo"_s)->isVisible());
        QVERIFY(k.get<QLabel>(u"Image1"_s)->isVisible());
        QCOMPARE(k.get<QLabel>(u"LabelDispDate"_s)->text(), u"2024/05/01"_s);
        QCOMPARE(k.get<QLabel>(u"Label10"_s)->text(), u"鍵盤或螢幕輸入身分證末5碼"_s);
        QVERIFY(k.env.prompter.texts().isEmpty());
    }

    // Type an entry, press Enter: the list line, the counter and the sound.
    void typedEntry()
    {
        Kiosk k;
        QVERIFY(k.open());
        auto* signIn = k.get<QRadioButton>(u"RadioButton1"_s);
        QTest::mouseClick(signIn, Qt::LeftButton);
        QVERIFY(signIn->isChecked());
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.line(1), u"100003 林一 09:00簽到  "_s);
        QCOMPARE(signIn->text(), u"簽到(1)"_s);
        QCOMPARE(k.sound.played, QStringList{u"TolvinOK.wav"_s});
        QVERIFY(edit->text().isEmpty());
        QVERIFY(k.form->desk().waitForPhotos(5000));
        QCOMPARE(k.photos.saved.size(), 1);

        // Again a minute later: already signed, the earlier time, the duplicate sound.
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 1)));
        QTest::keyClicks(edit, u"12345"_s);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn3"_s), Qt::LeftButton);
        QCOMPARE(k.line(1), u"100003 林一09:00 已簽到"_s);
        QCOMPARE(k.line(2), u"100003 林一 09:00簽到  "_s);
        // On screen the lines stand in the header's columns.
        QCOMPARE(k.shown(1).mid(0, 4), (QStringList{u"100003"_s, u"林一"_s, u"09:00"_s, u"已簽到"_s}));
        QCOMPARE(k.shown(2).mid(0, 4), (QStringList{u"100003"_s, u"林一"_s, u"09:00"_s, u"簽到"_s}));
        // The course takes the room that is left: whole, its beginning, or nothing beside a photo.
        QVERIFY(ShownAs(k.shown(2).at(4), u"A001:法規概論(09:00)"_s));
        QVERIFY(!k.shown(2).at(4).isEmpty());
        QCOMPARE(edit->text(), u"12345"_s); // the confirm button leaves the text
        QCOMPARE(k.sound.played.last(), u"TolvinDup.wav"_s);
        QCOMPARE(signIn->text(), u"簽到(1)"_s);

        // Unknown tail: the red strip and the error sound.
        edit->clear();
        TypeEntry(k.form, u"99999"_s);
        auto* strip = k.get<QLabel>(u"LabIoOk"_s);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->text(), u"(99999)無此身分證字號"_s);
        QCOMPARE(strip->geometry().top(), k.get<QLabel>(u"Label10"_s)->geometry().top());
        QCOMPARE(k.sound.played.last(), u"TolvinError.wav"_s);
        k.shot(u"kiosk-1366x768"_s);
    }

    // The current line shows the sign's photo; a retake within five minutes shows the new one.
    void linePhoto()
    {
        Kiosk k(true);
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        auto* image1 = k.get<QLabel>(u"Image1"_s);
        const QImage first = image1->pixmap().toImage();
        QVERIFY(!first.isNull());
        QVERIFY(!k.get<QLabel>(u"Image2"_s)->isVisible());

        QTest::qWait(20); // the rewritten file gets a later time stamp
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 4, 59)));
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.line(1), u"100003 林一09:00 已簽到"_s);
        const QImage retaken = image1->pixmap().toImage();
        QVERIFY(!retaken.isNull());
        QVERIFY(retaken != first);
        // The earlier line holds the same file.
        QVERIFY(!k.get<QLabel>(u"Image2"_s)->pixmap().isNull());
        k.shot(u"kiosk-photo"_s);
    }

    void keypadEntry()
    {
        Kiosk k;
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn5"_s), Qt::LeftButton);
        auto* pad = k.get<QFrame>(u"Panel3"_s);
        QVERIFY(pad->isVisible());
        QVERIFY(!k.get<QPushButton>(u"Key_A"_s)->isVisible());
        auto* title = k.get<QLabel>(u"PanelKeyTitle"_s);
        QCOMPARE(title->text(), u"螢幕輸入"_s);
        for (const QString& key : {u"1"_s, u"2"_s, u"3"_s})
            QTest::mouseClick(k.get<QPushButton>(u"Key_"_s + key), Qt::LeftButton);
        QCOMPARE(title->text(), u"123"_s);
        QTest::mouseClick(k.get<QPushButton>(u"Key_BackSpace"_s), Qt::LeftButton);
        QCOMPARE(title->text(), u"12"_s);
        for (const QString& key : {u"3"_s, u"4"_s, u"5"_s})
            QTest::mouseClick(k.get<QPushButton>(u"Key_"_s + key), Qt::LeftButton);
        QCOMPARE(title->text(), u"螢幕輸入"_s);
        QCOMPARE(k.line(1), u"100003 林一 09:00簽到  "_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select IOWay from PSIO"_s).toString(), u"SC"_s);
        QCOMPARE(k.sound.played, QStringList{u"TolvinOK.wav"_s});
        k.shot(u"kiosk-keypad"_s);
        QTest::mouseClick(k.get<QPushButton>(u"SpeedButton1"_s), Qt::LeftButton);
        QVERIFY(!pad->isVisible());
    }

    // Two trainees share the tail: the chooser on the result panel; a digit and Enter, or a tap
    // on a name, records that person; Escape cancels.
    void nameList()
    {
        Kiosk k;
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        edit->setFocus();
        TypeEntry(k.form, u"56789"_s);
        auto* chooser = k.get<QFrame>(u"PopupMenu2"_s);
        QVERIFY(chooser->isVisible());
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->text(), u"請選擇您的姓名"_s);
        QCOMPARE(k.get<QLabel>(u"ResultIcon"_s)->accessibleName(), u"?"_s);
        QCOMPARE(k.get<QPushButton>(u"popup2N01"_s)->text(), u"1  王小明  100001"_s);
        QCOMPARE(k.get<QPushButton>(u"popup2N02"_s)->text(), u"2  陳大文  100002"_s);
        QVERIFY(!k.get<QPushButton>(u"popup2N03"_s)->isVisible());
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 0);
        // The entry keeps the keyboard: the chooser takes no focus.
        QVERIFY(edit->hasFocus());
        QVERIFY(!QApplication::activePopupWidget());
        k.shot(u"kiosk-name-chooser"_s);
        TypeEntry(k.form, u"2"_s);
        QCOMPARE(k.line(1), u"100002 陳大文 09:00簽到  "_s);
        QVERIFY(!chooser->isVisible());

        // A tap on a name.
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 1)));
        TypeEntry(k.form, u"56789"_s);
        QTest::mouseClick(k.get<QPushButton>(u"popup2N01"_s), Qt::LeftButton);
        QCOMPARE(k.line(1), u"100001 王小明 09:01簽到  "_s);

        // Escape cancels: nothing recorded.
        TypeEntry(k.form, u"56789"_s);
        QVERIFY(chooser->isVisible());
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!chooser->isVisible());
        QVERIFY(!k.get<QFrame>(u"PanelResult"_s)->isVisible());
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
    }

    // A chooser left open takes no key of the next person: his tail signs him and nobody else;
    // after the panel's seconds the chooser is gone and a lone digit chooses nobody.
    void abandonedChooser()
    {
        Kiosk k;
        k.env.settings->writeInt(Keys::ResultPanelSeconds, 1);
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        edit->setFocus();
        TypeAtDoor(edit, u"56789"_s);
        QTRY_VERIFY(k.get<QWidget>(u"PopupMenu2"_s)->isVisible());
        TypeAtDoor(edit, u"12345"_s);
        QTRY_COMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        QCOMPARE(k.env.dm->QueryScalar(u"select IDNO from PSIO"_s).toString(), u"100003"_s);
        QCOMPARE(k.line(1), u"100003 林一 09:00簽到  "_s);
        QVERIFY(!k.get<QWidget>(u"PopupMenu2"_s)->isVisible());

        // Walked away from the chooser: it ends with the panel, recording nothing.
        edit->clear();
        TypeAtDoor(edit, u"56789"_s);
        QTRY_VERIFY(k.get<QWidget>(u"PopupMenu2"_s)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!k.get<QWidget>(u"PopupMenu2"_s)->isVisible(), 5000);
        edit->clear();
        TypeAtDoor(edit, u"2"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
    }

    // Lines appear only where they fit; everything scales with the window.
    void layout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("minimum") << QSize(618, 513);
    }
    void layout()
    {
        QFETCH(QSize, size);
        Kiosk k;
        QVERIFY(k.open(size));
        const QWidget* central = k.form->centralWidget();
        int shown = 0;
        for (int i = 2; i <= 9; ++i) {
            auto* line = k.row(i);
            if (!line->isVisibleTo(k.form))
                continue;
            ++shown;
            QVERIFY(line->geometry().bottom() < central->height());
        }
        QVERIFY(shown >= 2);
        for (const QString& name : {u"Edit1"_s, u"BitBtn3"_s, u"BitBtn5"_s, u"BitBtnClose"_s, u"LabelDispTime"_s}) {
            auto* w = k.get<QWidget>(name);
            QVERIFY2(central->rect().contains(w->geometry()), qPrintable(name));
        }
        // Readable from a distance: the current sign and the entry in large type.
        const int minPixels = size.height() >= 1000 ? 40 : 20;
        QVERIFY(k.row(1)->font().pixelSize() >= minPixels);
        QVERIFY(k.get<QLineEdit>(u"Edit1"_s)->font().pixelSize() >= minPixels);
        QCOMPARE(k.form->minimumSize(), QSize(618, 513));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        for (const QString& id : {u"12345"_s, u"B223456789"_s, u"A123456789"_s}) {
            QTest::keyClicks(k.get<QLineEdit>(u"Edit1"_s), id);
            QTest::keyClick(k.get<QLineEdit>(u"Edit1"_s), Qt::Key_Return);
        }
        k.shot(u"kiosk-"_s + QString::number(size.width()) + u'x' + QString::number(size.height()));
    }

    // The keypad sits in the lower right corner below the entry row, letters or not, so the
    // red strip over the prompt stays in sight while tapping.
    void keypadBelowEntry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("letters");
        for (const QSize& size : {QSize(1920, 1080), QSize(1366, 768), QSize(618, 513)})
            for (const bool letters : {false, true})
                QTest::newRow(qPrintable(QString::number(size.width()) + (letters ? u" letters"_s : u" digits"_s)))
                    << size << letters;
    }
    void keypadBelowEntry()
    {
        QFETCH(QSize, size);
        QFETCH(bool, letters);
        Kiosk k;
        k.env.settings->writeBool(Keys::EmployeeNoHasLetters, letters);
        QVERIFY(k.open(size));
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn5"_s), Qt::LeftButton);
        auto* pad = k.get<QFrame>(u"Panel3"_s);
        QVERIFY(pad->isVisible());
        QCOMPARE(k.get<QPushButton>(u"Key_Z"_s)->isVisible(), letters);
        const QRect central = k.form->centralWidget()->rect();
        QVERIFY(central.contains(pad->geometry()));
        QCOMPARE(pad->geometry().right(), central.right() - 4);
        QCOMPARE(pad->geometry().bottom(), central.bottom() - 4);
        for (const QString& name : {u"Edit1"_s, u"BitBtn3"_s, u"BitBtn5"_s, u"LabIoOk"_s})
            QVERIFY2(!pad->geometry().intersects(k.get<QWidget>(name)->geometry()), qPrintable(name));
        // Every key lies inside the panel, big enough to hit.
        for (auto* key : pad->findChildren<QPushButton*>()) {
            if (!key->isVisibleTo(pad))
                continue;
            QVERIFY2(QRect(QPoint(), pad->size()).contains(key->geometry()), qPrintable(key->objectName()));
            QVERIFY2(key->height() >= 20, qPrintable(key->objectName()));
        }
        k.shot(u"keypad-"_s + QString::number(size.width()) + (letters ? u"-letters"_s : QString()));
    }

    // "系統管理" asks for the password only when one is set, then rereads the kiosk settings;
    // "學員" and "簽到說明" open their screens.
    void otherButtons_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("no password") << QString();
        QTest::newRow("password") << u"1234"_s;
    }
    void otherButtons()
    {
        QFETCH(QString, password);
        Kiosk k;
        k.env.settings->write(Keys::SystemPass, password);
        QVERIFY(k.open());
        QList<bool> asked;
        k.form->onOpenSystemManager = [&](bool askPassword) {
            asked.append(askPassword);
            k.env.settings->write(Keys::ComputerNo, u"07"_s);
        };
        int roster = 0;
        int help = 0;
        int passwordAsked = 0;
        // The roster is administration; the help is open to everyone.
        k.form->onAskPassword = [&] {
            ++passwordAsked;
            return true;
        };
        k.form->onOpenRoster = [&] { ++roster; };
        k.form->onOpenHelp = [&] { ++help; };
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn11"_s), Qt::LeftButton);
        QCOMPARE(asked, QList<bool>{!password.isEmpty()});
        QCOMPARE(k.form->desk().settings().computerNo, u"07"_s);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn25"_s), Qt::LeftButton);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn19"_s), Qt::LeftButton);
        QCOMPARE(roster, 1);
        QCOMPARE(help, 1);
        QCOMPARE(passwordAsked, 1);
        QCOMPARE(k.get<QPushButton>(u"BitBtn11"_s)->toolTip(), u"系統管理"_s);
        QCOMPARE(k.get<QPushButton>(u"BitBtn19"_s)->toolTip(), u"簽到說明"_s);
        QCOMPARE(k.get<QPushButton>(u"BitBtn25"_s)->toolTip(), u"學員資料"_s);
    }

    // A double click on the live picture shows the resolution box; choosing an item sets the
    // size at once, a double click on the box keeps it for the next start.
    void resolutionBox()
    {
        Kiosk k;
        QVERIFY(k.open());
        auto* box = k.get<QComboBox>(u"ComboBox2"_s);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->toolTip(), u"選定後於本combobox再按DoubleClick,再重新執行程式"_s);
        QTest::mouseDClick(k.get<QLabel>(u"VideoCap1"_s), Qt::LeftButton);
        QVERIFY(box->isVisible());
        QCOMPARE(box->count(), k.camera.sizes().size());
        QCOMPARE(box->itemText(0), u"320x240"_s);
        emit box->activated(0);
        QCOMPARE(k.camera.size(), QSize(320, 240));
        box->setCurrentIndex(0);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &dbl);
        QCOMPARE(k.env.settings->read(Keys::VideoSize), u"320x240"_s);
        QTest::mouseDClick(k.get<QLabel>(u"VideoCap1"_s), Qt::LeftButton);
        QVERIFY(!box->isVisible());
    }

    // A kind button clicked outside its window is unchecked again with its fixed message.
    void kindOutsideWindow_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("checked");
        QTest::newRow("sign-in early") << QTime(8, 59) << u"RadioButton1"_s << u"上課前60分鐘內始得簽到!"_s << false;
        QTest::newRow("sign-out late") << QTime(12, 1) << u"RadioButton2"_s << u"下課已逾60分鐘不得簽退!"_s << false;
        QTest::newRow("sign-out in time") << QTime(11, 0) << u"RadioButton2"_s << QString() << true;
    }
    void kindOutsideWindow()
    {
        QFETCH(QTime, at);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(bool, checked);
        Kiosk k;
        QVERIFY(k.open());
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), at));
        auto* rb = k.get<QRadioButton>(button);
        QTest::mouseClick(rb, Qt::LeftButton);
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.form->desk().result().title, message);
        QCOMPARE(k.get<QFrame>(u"PanelResult"_s)->isVisible(), !message.isEmpty());
        QCOMPARE(rb->isChecked(), checked);
        QCOMPARE(k.form->desk().checkedKind(), checked ? rb->toolTip() : QString());
    }

    // Opening today's-course box lists today's courses; choosing one makes it the course signed
    // for, recounts, and leaves every kind button unchecked.
    void courseBox()
    {
        Kiosk k;
        CourseData afternoon;
        afternoon.cno4 = u"B001"_s;
        afternoon.start = u"13:00"_s;
        afternoon.end = u"16:00"_s;
        AddCourse(*k.env.dm, u"1130000000100"_s, afternoon);
        AddSign(*k.env.dm, u"11300000001B00113:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        QVERIFY(k.open());
        auto* box = k.get<QComboBox>(u"ComboBox1"_s);
        QCOMPARE(box->currentText(), u"A001:法規概論(09:00)"_s);
        QTest::mousePress(box, Qt::LeftButton);
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), u"B001:法規概論(13:00)"_s);
        emit box->activated(1);
        QCOMPARE(k.env.state.selectedCourseCode, u"B00113:00"_s);
        QCOMPARE(k.env.state.courseSignKey, u"11300000001B00113:00"_s);
        QCOMPARE(k.get<QRadioButton>(u"RadioButton1"_s)->text(), u"簽到(1)"_s);
        for (int i = 1; i <= 6; ++i)
            QVERIFY(!k.get<QRadioButton>(u"RadioButton"_s + QString::number(i))->isChecked());
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"尚未 選擇簽到或簽退 "_s);
        QVERIFY(k.env.prompter.texts().isEmpty());
    }

    // "講習選定": the workshop screen's choice is taken up; closing it without a choice drops the
    // workshop and the automatic choice runs again.
    void workshopButton()
    {
        Kiosk k;
        WorkshopData other;
        other.courseId = u"11300000002"_s;
        other.name = u"第二講習"_s;
        const QString second = AddWorkshop(*k.env.dm, other);
        CourseData c;
        c.cno4 = u"B001"_s;
        AddCourse(*k.env.dm, second, c);
        QVERIFY(k.open());
        QCOMPARE(k.env.state.servedWorkshopKey, u"1130000000100"_s);

        int opened = 0;
        k.form->onOpenSetup = [&] {
            ++opened;
            QVERIFY(!k.env.state.kioskStart); // cleared before the screen opens
            k.env.state.currentWorkshopKey = second;
            k.env.state.kioskStart = true;
        };
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn2"_s), Qt::LeftButton);
        QCOMPARE(opened, 1);
        QCOMPARE(k.env.state.servedWorkshopKey, second);
        QCOMPARE(k.get<QLabel>(u"PanelClass"_s)->text(), u"講習：第二講習"_s);
        QCOMPARE(k.env.state.courseSignKey, u"11300000002B00109:00"_s);

        // Closed without "開始簽到退": with two workshops today and no lead, the first is chosen.
        k.form->onOpenSetup = [&] { ++opened; };
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn2"_s), Qt::LeftButton);
        QCOMPARE(opened, 2);
        QCOMPARE(k.env.state.servedWorkshopKey, u"1130000000100"_s);
        QVERIFY(k.env.state.autoChosen);
    }

    // Back from the roster or the help screen the kiosk's start sequence runs again: settings
    // are reread.
    void activationAfterModalScreens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("簽到說明") << u"BitBtn19"_s;
        QTest::newRow("學員") << u"BitBtn25"_s;
        QTest::newRow("系統管理") << u"BitBtn11"_s;
    }
    void activationAfterModalScreens()
    {
        QFETCH(QString, button);
        Kiosk k;
        QVERIFY(k.open());
        const auto changeSettings = [&] { k.env.settings->write(Keys::CompanyName, u"新的機構名稱"_s); };
        k.form->onOpenHelp = changeSettings;
        k.form->onOpenRoster = changeSettings;
        k.form->onOpenSystemManager = [&](bool) { changeSettings(); };
        QVERIFY(k.form->desk().settings().companyName != u"新的機構名稱"_s);
        QTest::mouseClick(k.get<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(k.form->desk().settings().companyName, u"新的機構名稱"_s);
    }

    // A help screen opened behind one of the kiosk's buttons raises the help-editing flag; back
    // on the kiosk it is cleared again.
    void helpEditingEndsOnReturn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("簽到說明") << u"BitBtn19"_s;
        QTest::newRow("系統管理") << u"BitBtn11"_s;
        QTest::newRow("學員") << u"BitBtn25"_s;
        QTest::newRow("講習選定") << u"BitBtn2"_s;
    }
    void helpEditingEndsOnReturn()
    {
        QFETCH(QString, button);
        Kiosk k;
        QVERIFY(k.open());
        bool raised = false;
        const auto openHelp = [&] {
            k.env.state.helpEditing = true;
            raised = true;
        };
        k.form->onOpenHelp = openHelp;
        k.form->onOpenSystemManager = [&](bool) { openHelp(); };
        k.form->onOpenRoster = openHelp;
        k.form->onOpenSetup = openHelp;
        QTest::mouseClick(k.get<QPushButton>(button), Qt::LeftButton);
        QVERIFY(raised);
        QVERIFY(!k.env.state.helpEditing);
    }

    // No workshop today: the selection prompt, no timer, and a typed entry is refused.
    void noWorkshop()
    {
        Kiosk k;
        QVERIFY(ExecSqlQuiet(u"delete from Courses"_s, FixtureDb(*k.env.dm)));
        k.form->resize(1366, 768);
        k.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(k.form));
        QTRY_COMPARE(k.get<QLabel>(u"PanelClass"_s)->text(), u"講習：進入講習選定點選講習"_s);
        QVERIFY(!k.env.state.workshopReady);
        QVERIFY(!k.get<QTimer>(u"Timer1"_s)->isActive());
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"尚未  講習選定"_s);
        QCOMPARE(k.get<QLabel>(u"LabelReady"_s)->toolTip(), u"未就緒：尚未選定講習"_s);
        QVERIFY(k.get<QFrame>(u"PanelResult"_s)->isVisible());
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 0);
    }

    // A right click on a shown sign asks for the administration password, then asks, then
    // deletes the sign; the line stays on screen. Without the password nothing is deleted.
    void deleteByRightClick_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("Yes") << u"secret"_s << 0 << 0;
        QTest::newRow("No") << u"secret"_s << 1 << 1;
        QTest::newRow("wrong password") << u"guess"_s << 0 << 1;
        QTest::newRow("cancelled") << QString() << 0 << 1;
    }
    void deleteByRightClick()
    {
        QFETCH(QString, password);
        QFETCH(int, answer);
        QFETCH(int, left);
        Kiosk k;
        k.env.settings->write(Keys::SystemPass, AdminPassword::encode(u"secret"_s));
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        k.env.prompter.clear();
        k.env.prompter.setNextAnswer(answer);
        bool asked = false;
        WhenModal<TPasswordDlg>([&asked, password](TPasswordDlg* dlg) {
            asked = true;
            if (password.isEmpty()) {
                dlg->reject();
                return;
            }
            dlg->Password()->setText(password);
            QTest::mouseClick(dlg->findChild<QPushButton*>(u"OKBtn"_s), Qt::LeftButton);
        });
        RightClick(k.row(1));
        QVERIFY(asked);
        const bool given = password == u"secret"_s;
        QCOMPARE(k.env.prompter.texts(),
                 given ? QStringList{u"100003 林一 09:00簽到  \n紀錄是否確定刪除?"_s} : QStringList());
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), left);
        QCOMPARE(k.line(1), u"100003 林一 09:00簽到  "_s);
        QCOMPARE(k.get<QRadioButton>(u"RadioButton1"_s)->text(), u"簽到(1)"_s);
    }

    // Another connection holds the write lock: a short wait, the red panel, no dialog, and the
    // next swipe after the lock is gone is stored.
    void busyDatabase()
    {
        Kiosk k;
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        auto* panel = k.get<QFrame>(u"PanelResult"_s);
        {
            QString error;
            QVERIFY2(k.env.workingAddress().open(u"otherKiosk"_s, &error), qPrintable(error));
            QSqlDatabase other = QSqlDatabase::database(u"otherKiosk"_s);
            QSqlQuery q(other);
            QVERIFY(q.exec(BeginWriteStatement(other)));
            QVERIFY(LockKeyForTransaction(other, SignStore::PersonDayKey(u"100003"_s, u"1130501"_s)));
            TypeEntry(k.form, u"12345"_s);
            QVERIFY(panel->isVisible());
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xc0, 0x18, 0x18));
            QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"本次刷卡未存檔，請再刷一次"_s);
            QVERIFY(k.env.prompter.texts().isEmpty());
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 0);
            k.shot(u"kiosk-busy-red"_s);
            QVERIFY(q.exec(u"ROLLBACK"_s));
        }
        CloseConnection(u"otherKiosk"_s);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0x1b, 0x7f, 0x2a));
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"林一  簽到"_s);
        k.shot(u"kiosk-green"_s);
    }

    // Each refusal shows on the panel with its exact text and clears itself after the set time.
    void refusalClears_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("length") << u"1234"_s << u"輸入資料有問題"_s;
        QTest::newRow("unknown") << u"99999"_s << u"(99999)無此身分證字號"_s;
        QTest::newRow("unknown full ID") << u"Z999999999"_s << u"(*****99999)無此身分證字號"_s;
    }
    void refusalClears()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        Kiosk k;
        k.env.settings->writeInt(Keys::ResultPanelSeconds, 1);
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, entry);
        auto* panel = k.get<QFrame>(u"PanelResult"_s);
        QVERIFY(panel->isVisible());
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), text);
        QVERIFY(k.env.prompter.texts().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 3000);
        QVERIFY(!k.form->desk().result().shown());
    }

    // A repeat is amber with the first time.
    void repeatIsAmber()
    {
        Kiosk k;
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 3)));
        TypeEntry(k.form, u"12345"_s);
        auto* panel = k.get<QFrame>(u"PanelResult"_s);
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xf2, 0xa9, 0x00));
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"林一  已簽到 09:00"_s);
        QCOMPARE(k.get<QLabel>(u"ResultDetail"_s)->toolTip(), u"*****12345  09:00  簽到  A001:法規概論(09:00)"_s);
        k.shot(u"kiosk-repeat-amber"_s);
    }

    // The clock reminder is a badge: a trainee's entry typed while it is up is recorded, the
    // badge stays, the entry keeps the keyboard; its buttons answer it with the mouse.
    void clockBadge()
    {
        Kiosk k(false, true);
        QElapsedTimer started;
        started.start();
        QVERIFY(k.open());
        auto* badge = k.get<QFrame>(u"PanelClockBadge"_s);
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(k.get<QLabel>(u"ClockBadgeText"_s)->text(), u"提醒你! 刷卡紀錄會註記 尚未網路校時喔! "_s);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(k.env.prompter.texts().isEmpty());
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        edit->setFocus();
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        QCOMPARE(k.env.dm->QueryScalar(u"select NTP from PSIO"_s).toString(), u"N"_s);
        QVERIFY(badge->isVisible());
        k.shot(u"kiosk-clock-badge"_s);
        QCOMPARE(k.get<QPushButton>(u"ClockBadgeKeep"_s)->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(k.get<QPushButton>(u"ClockBadgeStop"_s), Qt::LeftButton);
        QVERIFY(!badge->isVisible());
        QVERIFY(!k.env.state.ntpReminder);
        QVERIFY(edit->hasFocus());
    }

    // The clock badge answered from the keyboard: F9 "知道了!", F10 "別再提了"; a legend names
    // the function keys.
    void clockBadgeFromKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("stillReminding");
        QTest::newRow("F9") << int(Qt::Key_F9) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << false;
    }
    void clockBadgeFromKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, stillReminding);
        Kiosk k(false, true);
        k.env.settings->writeBool(Keys::IOKeyboard, true);
        QVERIFY(k.open());
        auto* badge = k.get<QFrame>(u"PanelClockBadge"_s);
        QTRY_VERIFY(badge->isVisible());
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key(key));
        QVERIFY(!badge->isVisible());
        QCOMPARE(k.env.state.ntpReminder, stillReminding);
        QVERIFY(edit->hasFocus());
        auto* legend = k.get<QLabel>(u"LabelKeys"_s);
        QVERIFY(legend->isVisible());
        for (const QString& part : {u"F7 自動"_s, u"F8 今日課程"_s, u"F9 知道了!"_s, u"F10 別再提了"_s})
            QVERIFY2(legend->text().contains(part), qPrintable(legend->text()));
        QVERIFY(legend->fontMetrics().horizontalAdvance(legend->text()) <= legend->width());
    }

    // With an administration password the kiosk is locked: "講習選定", "學員", "結束" and
    // closing the window ask for it first; refused, nothing opens and the kiosk stays.
    void lockedKiosk()
    {
        Kiosk k;
        k.env.settings->write(Keys::SystemPass, AdminPassword::encode(u"1234"_s));
        QVERIFY(k.open());
        int asked = 0;
        bool given = false;
        k.form->onAskPassword = [&] {
            ++asked;
            return given;
        };
        int setup = 0;
        int roster = 0;
        k.form->onOpenSetup = [&] { ++setup; };
        k.form->onOpenRoster = [&] { ++roster; };
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn2"_s), Qt::LeftButton);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn25"_s), Qt::LeftButton);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtnClose"_s), Qt::LeftButton);
        k.form->close();
        QCOMPARE(asked, 4);
        QCOMPARE(setup, 0);
        QCOMPARE(roster, 0);
        QVERIFY(k.form->isVisible());
        QVERIFY(k.env.dm->Con1().isOpen());

        given = true;
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn25"_s), Qt::LeftButton);
        QTest::mouseClick(k.get<QPushButton>(u"BitBtn2"_s), Qt::LeftButton);
        QCOMPARE(roster, 1);
        QCOMPARE(setup, 1);
        k.form->close();
        QVERIFY(!k.form->isVisible());
    }

    // Administration screens left open go back to the kiosk after the idle time; input keeps
    // them open. Nested and modal ones too.
    void idleReturn()
    {
        QWidget kiosk;
        kiosk.show();
        IdleReturn idle(&kiosk, 400);
        QDialog admin;
        admin.show();
        QDialog nested(&admin);
        nested.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nested));
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(150);
            QTest::keyClick(&nested, Qt::Key_Shift);
        }
        QVERIFY(admin.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!admin.isVisible() && !nested.isVisible(), 3000);
        QVERIFY(kiosk.isVisible());

        // A modal screen opened by a click; a stand-in ends it if the return never comes.
        QDialog modal;
        int result = -1;
        QTest::mouseClick(&kiosk, Qt::LeftButton);
        QTimer::singleShot(0, &modal, [&] { result = modal.exec(); });
        QTimer::singleShot(3000, &modal, [&] { modal.done(7); });
        QTRY_VERIFY_WITH_TIMEOUT(result != -1, 5000);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(kiosk.isVisible());

        // Off: nothing closes.
        idle.setIdleMs(0);
        admin.show();
        QTest::qWait(700);
        QVERIFY(admin.isVisible());
    }

    // No widget ever shows a whole national ID: signs by tail and by full ID, refusals, a roster
    // row without the stored identifier, and the name chooser of a shared tail.
    void noFullIdOnScreen()
    {
        Kiosk k;
        AddPerson(*k.env.dm, u"1130000000100"_s, {u"E200056789"_s, u"王小明"_s, u"100005"_s, {}, u"學員"_s});
        AddPerson(*k.env.dm, u"1130000000100"_s, {u"F200077777"_s, u"無編號"_s, QString(), {}, u"學員"_s});
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        const QStringList ids{u"A123456789"_s, u"B223456789"_s, u"C100012345"_s, u"E200056789"_s,
                              u"F200077777"_s, u"Z999999999"_s};
        const auto check = [&](const char* step) {
            for (QWidget* w : k.form->findChildren<QWidget*>()) {
                QStringList texts{w->toolTip()};
                if (auto* l = qobject_cast<QLabel*>(w))
                    texts << l->text();
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    texts << e->text();
                if (auto* b = qobject_cast<QAbstractButton*>(w))
                    texts << b->text();
                for (QAction* a : w->actions())
                    texts << a->text() << a->toolTip();
                for (const QString& t : texts)
                    for (const QString& id : ids)
                        QVERIFY2(!t.contains(id), qPrintable(QString::fromLatin1(step) + u": "_s + t));
            }
        };
        for (const QString& entry : {u"12345"_s, u"B223456789"_s, u"Z999999999"_s, u"77777"_s}) {
            edit->clear();
            QTest::keyClicks(edit, entry);
            QTest::mouseClick(k.get<QPushButton>(u"BitBtn3"_s), Qt::LeftButton); // leaves the text
            check(qPrintable(entry));
        }
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"(*****77777)名冊缺員工編號"_s);
        edit->clear();
        TypeEntry(k.form, u"56789"_s);
        QVERIFY(k.get<QFrame>(u"PopupMenu2"_s)->isVisible());
        check("chooser");
    }

    // The readiness line tells what a swipe records, or why it would be refused.
    void readinessLine()
    {
        Kiosk k;
        QVERIFY(k.open());
        auto* ready = k.get<QLabel>(u"LabelReady"_s);
        QVERIFY(ready->isVisible());
        QCOMPARE(ready->toolTip(), u"就緒：簽到  A001:法規概論(09:00)  測試講習"_s);
        QCOMPARE(ready->palette().color(QPalette::Window), QColor(0xdf, 0xf2, 0xdf));
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(12, 30)));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton2"_s), Qt::LeftButton); // outside its window
        QCOMPARE(ready->toolTip(), u"未就緒：目前不在簽到退時段，請選擇簽到或簽退"_s);
        QCOMPARE(ready->palette().color(QPalette::Window), QColor(0xc0, 0x18, 0x18));
    }

    // A long readiness line on a 1024x768 screen wraps and shrinks: the workshop's name at its
    // end stays whole.
    void readinessLineFitsSmallScreen()
    {
        Kiosk k;
        RunSql(*k.env.dm, u"update Courses set Course = ?"_s, {u"職場安全衛生教育訓練講習"_s});
        QVERIFY(k.open(QSize(980, 710)));
        auto* ready = k.get<QLabel>(u"LabelReady"_s);
        QCOMPARE(ready->toolTip(), u"就緒：簽到  A001:法規概論(09:00)  職場安全衛生教育訓練講習"_s);
        QVERIFY2(FitsWhole(ready), qPrintable(ready->text()));
        QVERIFY(ready->font().pixelSize() >= 9);
    }

    // A keyboard-only kiosk: F1-F6 choose the kinds, F7 the break switch, F8 opens today's
    // courses; the entry keeps the keyboard for the next trainee.
    // Large type comes from the glyph cache unless the one who starts the kiosk chose a limit.
    void keyboardShortcuts()
    {
        Kiosk k;
        k.env.settings->writeBool(Keys::IOKeyboard, true);
        QVERIFY(k.open());
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_F2);
        QVERIFY(k.get<QRadioButton>(u"RadioButton2"_s)->isChecked());
        QCOMPARE(k.form->desk().checkedKind(), u"1"_s);
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(k.form->desk().checkedKind(), u"0"_s);
        QTest::keyClick(edit, Qt::Key_F3); // "午到" is not offered today
        QCOMPARE(k.form->desk().checkedKind(), u"0"_s);
        QVERIFY(edit->hasFocus());
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.line(1), u"100003 林一 09:00簽到  "_s);
        QTest::keyClick(edit, Qt::Key_F8);
        auto* box = k.get<QComboBox>(u"ComboBox1"_s);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->count(), 1);
        QTest::keyClick(box->view(), Qt::Key_Escape);
    }

    // Spoken confirmation on where no speech engine runs: signs go on, nothing is asked.
    void spokenConfirmationWithoutEngine()
    {
        Kiosk k;
        k.env.settings->writeBool(Keys::SpokenConfirmation, true);
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 1);
        QCOMPARE(k.form->desk().spokenText(), u"林一  簽到"_s);
        QVERIFY(k.env.prompter.texts().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A very long name is elided as a whole on the list; the panel shows it whole, wrapped.
    void longNameElided()
    {
        Kiosk k;
        const QString name = u"歐陽司馬上官諸葛東方皇甫令狐長孫宇文慕容鮮于閭丘司徒司空亓官"_s;
        AddPerson(*k.env.dm, u"1130000000100"_s, {u"H100054321"_s, name, u"100009"_s, {}, u"學員"_s});
        QVERIFY(k.open(QSize(1024, 768)));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"54321"_s);
        KioskListRow* line = k.row(1);
        QVERIFY(line->cellText(1).endsWith(QChar(0x2026)));
        QCOMPARE(line->toolTip(), u"100009 "_s + name + u" 09:00簽到  "_s);
        // Every column keeps its text inside its own width; the time and kind stay whole.
        for (int c = 0; c < line->columnCount(); ++c)
            QVERIFY(line->fontMetrics().horizontalAdvance(line->cellText(c)) <= line->cellRect(c).width());
        QCOMPARE(line->cellText(2), u"09:00"_s);
        QCOMPARE(line->cellText(3), u"簽到"_s);
        auto* title = k.get<QLabel>(u"ResultTitle"_s);
        QCOMPARE(title->toolTip(), name + u"  簽到"_s);
        QVERIFY(FitsWhole(title));
        k.shot(u"kiosk-long-name"_s);
    }

    // The panel's texts fit by shrinking and wrapping, never by cutting, and its second line is
    // read from two metres: green, amber, red and the chooser, each with its icon.
    // The panel's type is the largest that lets its text fit, wrapped: one pixel more would not.
    void fittedFontIsLargest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<int>("maxPx");
        QTest::addColumn<bool>("atMax");
        QTest::newRow("short, at its largest") << u"林一  簽到"_s << QSize(900, 200) << 60 << true;
        QTest::newRow("long name, shrinks") << u"歐陽司馬上官諸葛東方皇甫令狐長孫宇文慕容  簽到"_s << QSize(500, 150) << 90 << false;
        QTest::newRow("words wrap") << u"Please swipe your card again, the sign was not stored"_s << QSize(300, 120) << 80 << false;
        QTest::newRow("one long word") << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s << QSize(200, 300) << 70 << false;
    }
    void fittedFontIsLargest()
    {
        QFETCH(QString, text);
        QFETCH(QSize, room);
        QFETCH(int, maxPx);
        QFETCH(bool, atMax);
        QFont base;
        base.setBold(true);
        const auto fits = [&](int px) {
            QFont f = base;
            f.setPixelSize(px);
            const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                            Qt::AlignHCenter | Qt::TextWordWrap, text);
            return need.width() <= room.width() && need.height() <= room.height();
        };
        const QFont f = KioskResultPanel::fittedFont(base, room, text, maxPx, 9);
        const int px = f.pixelSize();
        QVERIFY(f.bold());
        QVERIFY2(fits(px), qPrintable(QString::number(px)));
        QCOMPARE(px == maxPx, atMax);
        if (px < maxPx)
            QVERIFY2(!fits(px + 1), qPrintable(QString::number(px)));
        // Asked again, the same answer.
        QCOMPARE(KioskResultPanel::fittedFont(base, room, text, maxPx, 9).pixelSize(), px);
    }

    void resultReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("minDetailPx");
        for (const QSize& size : {QSize(1024, 768), QSize(1920, 1080)}) {
            const QString at = QString::number(size.width()) + u'x' + QString::number(size.height());
            // Readable from 2 m: about 1 cm high, 28 px on a 1024x768 screen, 36 on 1920x1080.
            const int px = size.height() > 800 ? 36 : 28;
            QTest::newRow(qPrintable(at + u" green"_s)) << size << u"43210"_s << u"✓"_s << u"王志明  簽到"_s << px;
            QTest::newRow(qPrintable(at + u" amber"_s)) << size << u"43210 43210"_s << u"!"_s
                                                         << u"王志明  已簽到 06:37"_s << px;
            QTest::newRow(qPrintable(at + u" red"_s)) << size << u"00099"_s << u"✗"_s << u"(00099)無此身分證字號"_s << px;
            QTest::newRow(qPrintable(at + u" chooser"_s)) << size << u"56789"_s << u"?"_s << u"請選擇您的姓名"_s << 20;
        }
    }
    void resultReadable()
    {
        QFETCH(QSize, size);
        QFETCH(QString, entry);
        QFETCH(QString, glyph);
        QFETCH(QString, title);
        QFETCH(int, minDetailPx);
        Kiosk k;
        AddPerson(*k.env.dm, u"1130000000100"_s, {u"G100043210"_s, u"王志明"_s, u"100010"_s, {}, u"學員"_s});
        k.env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(6, 37)));
        RunSql(*k.env.dm, u"update Course set TimeStart = '06:30'"_s);
        QVERIFY(k.open(size));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        QVERIFY(k.form->desk().ready());
        for (const QString& e : entry.split(u' '))
            TypeEntry(k.form, e);
        auto* panel = k.get<QFrame>(u"PanelResult"_s);
        QVERIFY(panel->isVisible());
        auto* titleLabel = k.get<QLabel>(u"ResultTitle"_s);
        auto* detail = k.get<QLabel>(u"ResultDetail"_s);
        QCOMPARE(titleLabel->toolTip(), title);
        QVERIFY2(FitsWhole(titleLabel), qPrintable(titleLabel->text()));
        QVERIFY2(FitsWhole(detail), qPrintable(detail->text()));
        QVERIFY(!detail->text().isEmpty());
        QVERIFY2(detail->font().pixelSize() >= minDetailPx, qPrintable(QString::number(detail->font().pixelSize())));
        // The name and the key word largest.
        QVERIFY(titleLabel->font().pixelSize() >= detail->font().pixelSize());
        // Most of the window's width; the prompt and the entry stay in sight.
        QVERIFY2(panel->width() >= size.width() * 3 / 4, qPrintable(QString::number(panel->width())));
        QVERIFY(!panel->geometry().intersects(k.get<QLineEdit>(u"Edit1"_s)->geometry()));
        QVERIFY(!panel->geometry().intersects(k.get<QLabel>(u"Label10"_s)->geometry()));
        if (glyph == u"✗"_s)
            QCOMPARE(detail->text(), u"請洽櫃台"_s);
        // An icon as well as the colour.
        auto* icon = k.get<QLabel>(u"ResultIcon"_s);
        QVERIFY(icon);
        QCOMPARE(icon->accessibleName(), glyph);
        QVERIFY(!icon->pixmap().isNull());
        k.shot(u"result-"_s + QString::number(size.width()) + u'-' + QString::fromUtf8(QTest::currentDataTag()).section(u' ', 1));
    }

    // F7 outside a break: the panel says when the switch works, no dialog waits, and the
    // previous person's green result is gone.
    void breakSwitchKeyOutsideBreak()
    {
        Kiosk k;
        AddCourse(*k.env.dm, u"1130000000100"_s, Period(u"2024/05/01"_s, u"12:10"_s, u"16:00"_s, u"B001"_s));
        k.env.settings->writeBool(Keys::IOKeyboard, true);
        QVERIFY(k.open());
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        auto* edit = k.get<QLineEdit>(u"Edit1"_s);
        TypeEntry(k.form, u"12345"_s);
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"林一  簽到"_s);
        QTest::keyClick(edit, Qt::Key_F7);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(k.env.prompter.texts().isEmpty());
        QVERIFY(k.get<QFrame>(u"PanelResult"_s)->isVisible());
        QCOMPARE(k.get<QLabel>(u"ResultTitle"_s)->toolTip(), u"時間區間(12:00～12:10) 才會有自動 功能"_s);
        // The next trainee's entry is recorded as usual.
        TypeEntry(k.form, u"B223456789"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
    }

    // 1024x768 up to 1920x1080: the clock is never cut and the main parts do not overlap.
    void layoutSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void layoutSizes()
    {
        QFETCH(QSize, size);
        Kiosk k;
        QVERIFY(k.open(size));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        TypeEntry(k.form, u"12345"_s);
        for (const char* name : {"LabelDispTime", "LabelDispDate"}) {
            auto* l = k.get<QLabel>(QString::fromLatin1(name));
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), name);
        }
        // Parts that lie side by side in the window (overlays and the keypad excluded).
        QList<QWidget*> parts;
        for (const char* name : {"PanelCompany", "PanelClass", "Panel1", "PanelIO", "PanelVideo", "BitBtn2",
                                 "BitBtn25", "BitBtn11", "BitBtn19", "BitBtnClose", "Panel2", "Label10", "Edit1",
                                 "BitBtn3", "BitBtn5", "LabelReady"})
            parts.append(k.get<QWidget>(QString::fromLatin1(name)));
        for (int i = 2; i <= 9; ++i)
            if (k.row(i)->isVisible())
                parts.append(k.row(i));
        const QRect window = k.form->centralWidget()->rect();
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(window.contains(parts[i]->geometry()), qPrintable(parts[i]->objectName()));
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(parts[i]->objectName() + u" / "_s + parts[j]->objectName()));
        }
        k.shot(u"kiosk-"_s + QString::number(size.width()) + u'x' + QString::number(size.height()));
    }

    // The list's header stands column by column over its lines: every caption starts where its
    // column starts in each line, the columns before the course are as wide in the header as in
    // the lines, and "刷卡影像" stands over the photos.
    void headerAlignedWithLines_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("showKind");
        QTest::addColumn<QString>("shownId");
        for (const QSize& size : {QSize(1024, 768), QSize(1920, 1080)}) {
            const QString name = QString::number(size.width()) + u'x' + QString::number(size.height());
            QTest::newRow(qPrintable(name + u" 員工編號"_s)) << size << u"員工編號"_s << u"100003"_s;
            QTest::newRow(qPrintable(name + u" 身分證字號"_s)) << size << u"身分證字號"_s << u"12345"_s;
        }
    }
    void headerAlignedWithLines()
    {
        QFETCH(QSize, size);
        QFETCH(QString, showKind);
        QFETCH(QString, shownId);
        Kiosk k;
        k.env.settings->write(Keys::IdDisplayKind, showKind);
        QVERIFY(k.open(size));
        QTest::mouseClick(k.get<QRadioButton>(u"RadioButton1"_s), Qt::LeftButton);
        for (const QString& id : {u"12345"_s, u"B223456789"_s, u"A123456789"_s}) {
            TypeEntry(k.form, id);
        }
        QCOMPARE(k.shown(3).mid(0, 4), (QStringList{shownId, u"林一"_s, u"09:00"_s, u"簽到"_s}));
        QVERIFY(ShownAs(k.shown(3).at(4), u"A001:法規概論(09:00)"_s));
        auto* header = k.get<KioskListRow>(u"Label5"_s);
        QStringList captions;
        for (int c = 0; c < header->columnCount(); ++c)
            captions.append(header->cellText(c));
        QCOMPARE(captions, (QStringList{showKind, u"姓名"_s, u"時間"_s, u"種類"_s, u"課程"_s, u"刷卡影像"_s}));
        QWidget* central = k.form->centralWidget();
        const auto place = [central](QWidget* w) { return QRect(w->mapTo(central, QPoint()), w->size()); };
        const auto cellPlace = [central](KioskListRow* row, int c) {
            const QRect r = row->cellRect(c);
            return QRect(row->mapTo(central, r.topLeft()), r.size());
        };
        for (int i = 1; i <= 3; ++i) {
            KioskListRow* line = k.row(i);
            QVERIFY(line->isVisible());
            QCOMPARE(line->columnCount(), 5);
            for (int c = 0; c < 5; ++c) {
                const QRect h = cellPlace(header, c);
                const QRect r = cellPlace(line, c);
                QVERIFY2(h.left() == r.left(), qPrintable(u"line %1 column %2: %3 / %4"_s.arg(i).arg(c).arg(h.left()).arg(r.left())));
                if (c < 4)
                    QCOMPARE(r.width(), h.width());
                // Nothing of the identifier, time and kind is cut, in the current sign's large type too.
                if (c != 1 && c != 4)
                    QCOMPARE(line->cellText(c), k.shown(i).at(c));
                QVERIFY(line->fontMetrics().horizontalAdvance(line->cellText(c)) <= r.width());
                QVERIFY(r.right() < place(line).right() + 1);
            }
        }
        QCOMPARE(cellPlace(header, 5).left(), place(k.get<QLabel>(u"Image2"_s)).left());
        // The current sign is never in smaller type than the lines below it.
        QVERIFY(k.row(1)->font().pixelSize() >= k.row(2)->font().pixelSize());
        QVERIFY(k.row(1)->font().pixelSize() >= 20);
        k.shot(u"kiosk-columns-"_s + QString::number(size.width()) + u'-' + showKind);
    }

    // The margins follow the setting "作業系統": 8 pixels on "Win 10" and "Win XP", 16 otherwise.
    void marginsFollowOperatingSystem_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("margin");
        QTest::newRow("Win 10") << u"Win 10"_s << 8;
        QTest::newRow("Win XP") << u"Win XP"_s << 8;
        QTest::newRow("Win 7") << u"Win 7"_s << 16;
    }
    void marginsFollowOperatingSystem()
    {
        QFETCH(QString, system);
        QFETCH(int, margin);
        Kiosk k;
        k.env.settings->write(Keys::OperatingSystem, system);
        QVERIFY(k.open(QSize(1366, 768)));
        QCOMPARE(k.get<QLabel>(u"PanelCompany"_s)->geometry().left(), margin);
        QCOMPARE(k.form->desk().settings().operatingSystem, system);
    }

    // "結束": the geometry is kept for the next start, the camera stops, the database closes.
    void closeButton()
    {
        Kiosk k;
        QVERIFY(k.open(QSize(1000, 700)));
        QVERIFY(k.camera.isActive());
        QTest::mouseClick(k.get<QPushButton>(u"BitBtnClose"_s), Qt::LeftButton);
        QVERIFY(!k.form->isVisible());
        QVERIFY(!k.camera.isActive());
        QVERIFY(!k.env.dm->Con1().isOpen());
        const QString section = Keys::FormSize.toString();
        QCOMPARE(k.env.settings->ReadSetting(section, u"FmTolvin_width"_s, QString(), QString()), u"1000"_s);
        QCOMPARE(k.env.settings->ReadSetting(section, u"FmTolvin_height"_s, QString(), QString()), u"700"_s);
    }

    // No course today: the kind buttons go and the caption says so.
    void noCourseToday()
    {
        Kiosk k;
        QVERIFY(ExecSqlQuiet(u"delete from Course"_s, FixtureDb(*k.env.dm)));
        QVERIFY(ExecSqlQuiet(u"update Courses set SignType = '000000'"_s, FixtureDb(*k.env.dm)));
        QVERIFY(k.open());
        QVERIFY(!k.get<QRadioButton>(u"RadioButton1"_s)->isVisible());
        QCOMPARE(k.get<QLabel>(u"Panel1Caption"_s)->text(), u"本日無課程明細資料 或重選今日課程"_s);
    }
};

TOLVIN_TEST(TestTFmTolvin)
#include "tst_tfmtolvin.moc"
