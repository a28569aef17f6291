/*
 * Tests the administration side: the stored form of the administrator password and the dialog that
 * checks it, the way into the system management menu, the load and save rules of SystemSettings,
 * and the TfmDBPath settings screen driven through its named widgets. Each test builds its own
 * TestEnv and reads back its settings file, prompter messages and database connections. Flows that
 * open modal windows run under a ModalDriver created before the call, which answers each new
 * window from a timer while the flow's own event loop runs. iniValue tells a key that is present
 * but empty from one that is absent, and the save tests rely on this.
 */
#include "Fun/IniFile.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "admin/AdminPassword.h"
#include "admin/SystemSettings.h"
#include "admin/ui/TFmSysManager.h"
#include "admin/ui/TFm_Help.h"
#include "admin/ui/TPasswordDlg.h"
#include "admin/ui/TfmDBPath.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Answers the modal windows a flow opens, one step per new window, from inside their event
// loops. A window without a step left is closed. Records the class of every window seen.
class ModalDriver
{
public:
    using Step = std::function<void(QWidget*)>;

    // Steps are used in order, one for each new modal window. The timer starts at once and lives
    // as long as the driver, so the driver must exist before the call that opens the windows.
    explicit ModalDriver(QList<Step> steps = {}) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        // The timer is the connection's context, so polling ends when the driver is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }

    // Class names of the modal windows answered, in the order they appeared; tests compare this
    // list with the windows a flow should open.
    QStringList seen;

private:
    void poll()
    {
        // Only the top modal window is examined. A window handled before is skipped, even when it
        // becomes active again after a nested window closes.
        QWidget* w = QApplication::activeModalWidget();
        if (!w || m_handled.contains(w))
            return;
        m_handled.append(w);
        seen.append(QString::fromLatin1(w->metaObject()->className()));
        // With no step left, the window is simply closed, so an unexpected window cannot hang the
        // test.
        const Step step = m_steps.isEmpty() ? Step([](QWidget* x) { x->close(); }) : m_steps.takeFirst();
        // Queued, so a step that opens another modal window does not run inside this timer.
        QTimer::singleShot(0, w, [step, w] { step(w); });
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled; // a window that gets active again is not answered twice
    QList<Step> m_steps;
};

// Looks the button up by object name among all descendants and clicks it. A missing button records
// a failure that names it.
void click(QWidget* parent, const QString& button)
{
    auto* b = parent->findChild<QPushButton*>(button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types into the password dialog and presses a button.
ModalDriver::Step answerPassword(const QString& typed, const QString& button)
{
    // typed and button are copied into the step, so the step can run after the caller's values are
    // gone.
    return [typed, button](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>(u"Password"_s), typed);
        click(w, button);
    };
}

// The two fallbacks tell the cases apart: <empty> for a key that is present with no value, and
// <missing> for a key that is absent. Tests use them to check what a save did or did not write.
QString iniValue(TestEnv& env, const SettingKey& key)
{
    return env.settings->ReadSetting(key.section.toString(), key.key.toString(), u"<empty>"_s, u"<missing>"_s);
}

} // namespace

// The administrator password and the way into the administration menu.
class TestAdminPassword : public QObject
{
    Q_OBJECT

private slots:
    // stored is the exact text that encode must give and decode must undo: the UTF-8 bytes in
    // Base64, with = padding and with + and / as the padding and plus-and-slash rows show. An
    // empty password is stored as empty text.
    void encoding_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << u"abc"_s << u"YWJj"_s;
        QTest::newRow("padding") << u"Tolvin9"_s << u"VG9sdmluOQ=="_s;
        QTest::newRow("utf-8") << u"管理"_s << u"566h55CG"_s;
        QTest::newRow("plus and slash") << u"密碼?>?"_s << u"5a+G56K8Pz4/"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void encoding()
    {
        QFETCH(QString, password);
        QFETCH(QString, stored);
        QCOMPARE(AdminPassword::encode(password), stored);
        // Both directions are checked on the same row, so the table also proves the round trip.
        QCOMPARE(AdminPassword::decode(stored), password);
    }

    // The comparison is exact: case and a trailing blank matter, and an empty entry does not match
    // the stored password.
    void check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << u"Secret9"_s << true;
        QTest::newRow("other case") << u"secret9"_s << false;
        QTest::newRow("trailing blank") << u"Secret9 "_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void check()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString stored = AdminPassword::encode(u"Secret9"_s);
        QCOMPARE(AdminPassword::check(typed, stored) == AdminPassword::Result::Accepted, accepted);
    }

    // A long password kept in a hand-edited file with its Base64 broken into lines still matches.
    void longPasswordAcrossLines()
    {
        // 70 ASCII bytes plus two characters of three UTF-8 bytes each make 76 bytes. These encode
        // to 104 Base64 characters, so splitting at 76 leaves 28 for the second part.
        const QString password = QString(70, u'p') + u"管理"_s;
        const QString encoded = AdminPassword::encode(password);
        QVERIFY(!encoded.contains(u'\n'));
        // The blank splits the text where a line break would fall, and both check and decode must
        // skip it.
        const QString wrapped = encoded.left(76) + u' ' + encoded.mid(76);
        QCOMPARE(AdminPassword::check(password, wrapped), AdminPassword::Result::Accepted);
        QCOMPARE(AdminPassword::decode(wrapped), password);
    }

    void dialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // result is the dialog's AdminPassword::Result stored as an int, so that QFETCH can take
        // it.
        QTest::newRow("accepted") << u"Secret9"_s << u"OKBtn"_s << int(AdminPassword::Result::Accepted);
        QTest::newRow("refused") << u"Secret"_s << u"OKBtn"_s << int(AdminPassword::Result::Refused);
        QTest::newRow("empty refused") << QString() << u"OKBtn"_s << int(AdminPassword::Result::Refused);
        QTest::newRow("cancelled") << u"Secret9"_s << u"CancelBtn"_s << int(AdminPassword::Result::Cancelled);
    }

    // The dialog closes with its result and never shows a message.
    void dialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(int, result);
        TestEnv env;
        env.settings->write(Keys::SystemPass, AdminPassword::encode(u"Secret9"_s));
        TPasswordDlg dlg(*env.ctx);
        dlg.reset();
        dlg.show();
        // The field must hide what is typed.
        QCOMPARE(dlg.Password()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dlg.Password(), typed);
        SaveShot(&dlg, u"password_dlg"_s);
        click(&dlg, button);
        // Both OK and Cancel close the dialog. The outcome is read from result(), not from a
        // message.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(int(dlg.result()), result);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    void runSystemManager_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("askPassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("windows");
        const QString pass = AdminPassword::encode(u"Secret9"_s);
        const QString dlg = u"TPasswordDlg"_s;
        const QString menu = u"TFmSysManager"_s;
        // windows lists the modal windows the flow must open, in order. With no password stored,
        // the menu opens without asking. A wrong or cancelled entry stops after the dialog and
        // shows no message. With askPassword false, the menu opens even though a password is
        // stored.
        QTest::newRow("no password") << QString() << true << QString() << QString() << QStringList{menu};
        QTest::newRow("accepted") << pass << true << u"Secret9"_s << u"OKBtn"_s << QStringList{dlg, menu};
        QTest::newRow("refused") << pass << true << u"secret9"_s << u"OKBtn"_s << QStringList{dlg};
        QTest::newRow("cancelled") << pass << true << u"Secret9"_s << u"CancelBtn"_s << QStringList{dlg};
        QTest::newRow("workshop screen") << pass << false << QString() << QString() << QStringList{menu};
    }

    void runSystemManager()
    {
        QFETCH(QString, stored);
        QFETCH(bool, askPassword);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QStringList, windows);
        TestEnv env;
        env.settings->write(Keys::SystemPass, stored);
        QList<ModalDriver::Step> steps;
        // A step is added only when the dialog is expected. The menu has no step of its own, so
        // the driver closes it.
        if (!button.isEmpty())
            steps.append(answerPassword(typed, button));
        ModalDriver driver(steps);
        // The call blocks inside the windows' own event loops until the driver has closed each
        // one.
        RunSystemManager(*env.ctx, nullptr, askPassword);
        QCOMPARE(driver.seen, windows);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // The menu opens the settings screen, keeps its geometry and closes with "結束".
    void menuOpensSettings()
    {
        TestEnv env;
        // Both steps run while RunSystemManager is blocked. Clicking SysSetup opens the settings
        // screen modally inside the first step, the second step leaves that screen, and only then
        // is SysClose clicked.
        ModalDriver driver({
            [](QWidget* menu) {
                QCOMPARE(menu->windowTitle(), u"系統管理作業"_s);
                QCOMPARE(menu->findChild<QPushButton*>(u"SysSetup"_s)->toolTip(), u"權限9才有系統設定權限"_s);
                QVERIFY(!menu->findChild<QPushButton*>(u"SysSetup"_s)->text().isEmpty());
                SaveShot(menu, u"sys_manager"_s);
                click(menu, u"SysSetup"_s);
                click(menu, u"SysClose"_s);
            },
            [](QWidget* settings) { click(settings, u"LeaveBtn"_s); },
        });
        RunSystemManager(*env.ctx, nullptr, false);
        QCOMPARE(driver.seen, (QStringList{u"TFmSysManager"_s, u"TfmDBPath"_s}));
        // Its default width, fitted into the (smaller) test screen.
        const int width = qMin(FormGeometry::FmSysManager.width, QGuiApplication::primaryScreen()->availableGeometry().width());
        // The width stored under FormSize must equal that fitted value.
        QCOMPARE(env.settings->ReadSetting(u"FormSize"_s, u"FmSysManager_width"_s, {}, {}), QString::number(width));
    }
};

// Loading and saving the settings screen's values.
class TestSystemSettings : public QObject
{
    Q_OBJECT

private slots:
    void loadDefaults()
    {
        TestEnv env;
        // With no settings file, every value comes from the defaults.
        QFile::remove(env.settings->path());
        SystemSettings logic(*env.ctx);
        const SystemSettings::Values v = logic.load();
        QCOMPARE(v.companyName, QString());
        QCOMPARE(v.commissionNo, u"X001"_s);
        QCOMPARE(v.computerNo, u"00"_s);
        QCOMPARE(v.password, QString());
        // The default folders are expected to equal what ResolveDataRootPath makes of the C: drive
        // paths, so the check holds on any platform.
        QCOMPARE(v.dataBasePath, ResolveDataRootPath(u"C:\\TolvinDAP"));
        QCOMPARE(v.backupPath, ResolveDataRootPath(u"C:\\TolvinDAP\\Backup"));
        QCOMPARE(v.lifelongPath, ResolveDataRootPath(u"C:\\TolvinDAP\\CSV"));
        QCOMPARE(v.imagePath, ResolveDataRootPath(u"C:\\TolvinDAP\\查核資料檔案"));
        QCOMPARE(v.courseIdLength, u"11"_s);
        QCOMPARE((QStringList{v.signInLead, v.signOutGrace, v.breakLimit, v.autoSwitch}),
                 (QStringList{u"60"_s, u"60"_s, u"60"_s, u"15"_s}));
        QCOMPARE(v.rollCallMinutes, u"30"_s);
        QCOMPARE(v.lateEarlyMinutes, u"15"_s);
        QCOMPARE(v.minutesPerHour, u"45"_s);
        QCOMPARE(v.slotTimes, (QStringList{u"0930"_s, u"1200"_s, u"1330"_s, u"1730"_s, u"1830"_s, u"2100"_s}));
        QVERIFY(v.ioKeyboard);
        QVERIFY(v.ioScreen);
        QCOMPARE(v.idInputKind, u"身分證字號"_s);
        QCOMPARE(v.idDisplayKind, u"姓名"_s);
        QVERIFY(v.manualSuccessSound);
        QCOMPARE(v.photoQuality, u"15"_s);
        QCOMPARE(v.cameraIndex, u"0"_s);
        QCOMPARE(v.operatingSystem, u"Win 10"_s);
        QCOMPARE(v.photoFolderRule, u"課程編號"_s);
        QCOMPARE((QStringList{v.cardComPort, v.cardBaudRate, v.cardDataLength, v.cardContentKind, v.cardDeviceName}),
                 (QStringList{u"COM3"_s, u"9600"_s, u"10"_s, u"卡片序號"_s, u"\\Device\\Serial"_s}));
        // Loading writes nothing.
        QVERIFY(!QFile::exists(env.settings->path()));
    }

    // The template keys follow the first character of the commission number.
    void templateKeysFollowCommissionLetter()
    {
        TestEnv env;
        // The sample database holds a row whose key ends in the letter Y, with the value 20. With
        // commission number Y123 that row is loaded, while minutes per hour has no such row and
        // keeps its default of 45.
        QVERIFY(ExecSqlQuiet(u"insert into sys_ini (SystemName, ini1, ini2, ini3) values ('Tolvin', 'Base', ?, '20')"_s,
                             env.dm->ConSample(), {u"遲到早退分鐘認定Y"_s}));
        env.settings->write(Keys::CommissionNo, u"Y123"_s);
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        QCOMPARE(v.lateEarlyMinutes, u"20"_s);
        QCOMPARE(v.minutesPerHour, u"45"_s);
    }

    // Whatever was stored, a save writes the four fixed values.
    void saveForcesValues()
    {
        TestEnv env;
        // The stored values are the opposites of the four fixed ones, plus a card check value that
        // a save must empty.
        env.settings->write(Keys::PhotoOnSign, u"False"_s);
        env.settings->write(Keys::IORS232, u"True"_s);
        env.settings->write(Keys::PhotoFolderRule, u"年月"_s);
        env.settings->write(Keys::IdStoreKind, u"會員編號"_s);
        env.settings->write(Keys::CardCheckData, u"old"_s);
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        // The values passed to save also differ from the fixed ones, so the fixed values must come
        // from save itself.
        v.ioRS232 = true;
        v.photoFolderRule = u"年月"_s;
        QVERIFY(logic.save(v));
        QCOMPARE(iniValue(env, Keys::PhotoOnSign), u"True"_s);
        QCOMPARE(iniValue(env, Keys::IORS232), u"False"_s);
        QCOMPARE(iniValue(env, Keys::PhotoFolderRule), u"課程編號"_s);
        QCOMPARE(iniValue(env, Keys::IdStoreKind), u"身分證字號"_s);
        // The card check keys are written present but empty, while the COM port keeps its value.
        for (const SettingKey& key : {Keys::CardCheckStart, Keys::CardCheckData, Keys::CardDataStart, Keys::CardDataBits,
                                      Keys::CardOutputLength, Keys::CardSegmentCount})
            QCOMPARE(iniValue(env, key), u"<empty>"_s);
        QCOMPARE(iniValue(env, Keys::CardComPort), u"COM3"_s);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // Saving what was loaded with one change writes that key alone: neither the screen's
    // defaults nor the fixed values of a full save.
    void saveOnlyChanged()
    {
        TestEnv env;
        env.settings->write(Keys::PhotoOnSign, u"False"_s);
        SystemSettings logic(*env.ctx);
        // loaded is passed as the baseline. The expectations below show that only values differing
        // from it are written.
        const SystemSettings::Values loaded = logic.load();
        SystemSettings::Values v = loaded;
        // An unchanged save writes nothing, so ComputerNo, absent from the file, stays absent.
        QVERIFY(logic.save(v, &loaded));
        QCOMPARE(iniValue(env, Keys::ComputerNo), u"<missing>"_s);
        v.computerNo = u"07"_s;
        QVERIFY(logic.save(v, &loaded));
        QCOMPARE(iniValue(env, Keys::ComputerNo), u"07"_s);
        for (const SettingKey& key : {Keys::IdDisplayKind, Keys::IdStoreKind, Keys::SignInLeadMinutes,
                                      Keys::SignOutGraceMinutes, Keys::IORS232, Keys::NtpServer})
            QCOMPARE(iniValue(env, key), u"<missing>"_s);
        // The stored False is not replaced by the True that a full save forces.
        QCOMPARE(iniValue(env, Keys::PhotoOnSign), u"False"_s);
        QVERIFY(env.prompter.shown().isEmpty());
    }

    // Keys land in the screen's order in a fresh file.
    void saveOrder()
    {
        TestEnv env;
        // The save starts from no file, so the order seen is the order in which save writes.
        QFile::remove(env.settings->path());
        SystemSettings logic(*env.ctx);
        QVERIFY(logic.save(logic.load()));
        const IniFile file(env.settings->path());
        // The card keys go into their own section after Base, and the keys in both sections follow
        // the screen's order.
        QCOMPARE(file.sections(), (QStringList{u"Base"_s, u"感應卡"_s}));
        QCOMPARE(file.keys(u"Base"_s),
                 (QStringList{u"Company Name"_s, u"委託代訓編號"_s, u"ComputerNo"_s, u"system pass"_s,
                              u"DataBaseLocationPath"_s, u"存放終身學習資料路徑"_s, u"BackupLocationPath"_s,
                              u"ImageFileLocationPath"_s, u"影像子目錄分類依據"_s, u"課程編號長度"_s,
                              u"上課前幾分鐘開始簽到"_s, u"下課後幾分鐘內可簽退"_s, u"課間休息分鐘限制"_s,
                              u"課間自動課程班別切換限制"_s, u"班別時間設定"_s, u"點名簽到期限(分)"_s, u"IOKeyboard"_s,
                              u"IOScreen"_s, u"簽到退識別儲存種類"_s, u"簽到退識別輸入種類"_s, u"簽到退識別顯示種類"_s,
                              u"手動成功音效"_s, u"IORS232"_s, u"簽到拍照"_s, u"影像拍照檔案壓縮比例"_s,
                              u"攝影裝置編號"_s, u"作業系統"_s, u"連線網址"_s, u"版更網址"_s, u"useNetDB"_s,
                              u"NetDBConnection"_s, u"校時伺服器"_s, u"全螢幕"_s, u"語音確認"_s, u"結果顯示秒數"_s}));
        QCOMPARE(file.keys(u"感應卡"_s),
                 (QStringList{u"Com Port"_s, u"BoudRate"_s, u"感應卡資料長度"_s, u"檢核起始位置"_s, u"檢核資料"_s,
                              u"資料起始位置"_s, u"資料位元數"_s, u"轉出資料長度"_s, u"感應卡資料分段數"_s,
                              u"感應卡內容種類"_s, u"註冊機碼名稱"_s}));
    }

    void slotPadding_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("stored");
        // Each of the six times is cut or filled with trailing zeros to four characters, and the
        // six are joined. 9 becomes 9000, an empty field 0000, 13 becomes 1300, 173 becomes 1730
        // and 093015 becomes 0930, giving 24 characters.
        QTest::newRow("one digit") << QStringList{u"9"_s, u"1200"_s, u"1330"_s, u"1730"_s, u"1830"_s, u"2100"_s}
                                   << u"900012001330173018302100"_s;
        QTest::newRow("empty and short") << QStringList{u"0930"_s, QString(), u"13"_s, u"173"_s, u"1830"_s, u"2100"_s}
                                         << u"093000001300173018302100"_s;
        QTest::newRow("too long") << QStringList{u"093015"_s, u"1200"_s, u"1330"_s, u"1730"_s, u"1830"_s, u"2100"_s}
                                  << u"093012001330173018302100"_s;
    }

    void slotPadding()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, stored);
        TestEnv env;
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        v.slotTimes = fields;
        QVERIFY(logic.save(v));
        QCOMPARE(iniValue(env, Keys::ClassSlotTimes), stored);
        // The kiosk's own slot times are not touched.
        QCOMPARE(iniValue(env, Keys::KioskClassSlotTimes), u"<missing>"_s);
    }

    // The computer number must be exactly two characters long; one, three or none are refused.
    void computerNoCheck_data()
    {
        QTest::addColumn<QString>("computerNo");
        QTest::addColumn<bool>("saved");
        QTest::newRow("two") << u"03"_s << true;
        QTest::newRow("one") << u"3"_s << false;
        QTest::newRow("three") << u"003"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void computerNoCheck()
    {
        QFETCH(QString, computerNo);
        QFETCH(bool, saved);
        TestEnv env;
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        v.computerNo = computerNo;
        v.companyName = u"訓練中心"_s;
        QCOMPARE(logic.save(v), saved);
        if (saved) {
            QVERIFY(env.prompter.shown().isEmpty());
            QCOMPARE(iniValue(env, Keys::ComputerNo), computerNo);
        } else {
            // A refused save shows the one length message and writes nothing, not even the changed
            // company name.
            QCOMPARE(env.prompter.texts(), QStringList{u"電腦編號長度只能2碼"_s});
            QCOMPARE(iniValue(env, Keys::CompanyName), u"<missing>"_s);
        }
    }

    // decoded is what load puts in the password value.
    void passwordCarriedThrough_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("set") << AdminPassword::encode(u"管理員pw"_s) << u"管理員pw"_s;
        QTest::newRow("not set") << QString() << QString();
        // A text that is not Base64 is kept as it is rather than re-encoded into another one.
        QTest::newRow("hand-written") << u"abc"_s << AdminPassword::decode(u"abc"_s);
    }

    void passwordCarriedThrough()
    {
        QFETCH(QString, stored);
        QFETCH(QString, decoded);
        TestEnv env;
        env.settings->write(Keys::SystemPass, stored);
        SystemSettings logic(*env.ctx);
        const SystemSettings::Values v = logic.load();
        QCOMPARE(v.password, decoded);
        QVERIFY(logic.save(v));
        // After a load and an unchanged save, the stored text is identical in all three rows.
        QCOMPARE(env.settings->read(Keys::SystemPass), stored);
    }

    void drive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("result");
        // withDrive replaces the path's drive with the given one, trimmed of blanks, and keeps the
        // rest: C:\TolvinDAP\Backup with " D: " becomes D:\TolvinDAP\Backup.
        QTest::newRow("root") << u"C:\\TolvinDAP"_s << u"E:"_s << u"E:\\TolvinDAP"_s;
        QTest::newRow("sub-folder, drive with blank") << u"C:\\TolvinDAP\\Backup"_s << u" D: "_s << u"D:\\TolvinDAP\\Backup"_s;
    }

    void drive()
    {
        QFETCH(QString, path);
        QFETCH(QString, drive);
        QFETCH(QString, result);
        QCOMPARE(SystemSettings::withDrive(path, drive), result);
        SystemSettings::Values v;
        v.dataBasePath = v.backupPath = v.lifelongPath = v.imagePath = path;
        // applyDrive changes all four folder paths in the same way.
        SystemSettings::applyDrive(v, drive);
        QCOMPARE((QStringList{v.dataBasePath, v.backupPath, v.lifelongPath, v.imagePath}), QStringList(4, result));
    }

    // Creates what is missing, never overwrites a database, and does not write the settings.
    void createFoldersAndDatabase()
    {
        TestEnv env(false);
        // ORGDB.mdb from env.paths is the source that must be copied into the new database folder.
        QFile org(env.paths->file(u"ORGDB.mdb"_s));
        QVERIFY(org.open(QIODevice::WriteOnly));
        org.write("org");
        org.close();
        // The database path in the settings file before the call; the check at the end shows that
        // creating the folders does not save the settings.
        const QString iniBefore = iniValue(env, Keys::DataBaseLocationPath);

        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        const QString root = env.root() + u"/new/place"_s;
        // The database folder is given with native separators and the others with forward slashes,
        // so both forms must work.
        v.dataBasePath = QDir::toNativeSeparators(root + u"/db"_s);
        v.backupPath = root + u"/Backup"_s;
        v.lifelongPath = root + u"/CSV"_s;
        v.imagePath = root + u"/查核資料檔案"_s;
        QVERIFY(logic.createFoldersAndDatabase(v));
        QCOMPARE(env.prompter.texts(), QStringList{u"目錄新增完畢"_s});
        for (const QString& folder : {v.dataBasePath, v.backupPath, v.lifelongPath, v.imagePath})
            QVERIFY2(QDir(QDir::fromNativeSeparators(folder)).exists(), qPrintable(folder));
        const QString working = root + u"/db/SignIO.mdb"_s;
        // The working database is a copy of the template, checked by size.
        QCOMPARE(QFileInfo(working).size(), QFileInfo(env.paths->templateFile()).size());
        QFile copied(root + u"/db/ORGDB.mdb"_s);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("org"));
        QCOMPARE(iniValue(env, Keys::DataBaseLocationPath), iniBefore);

        // A second run keeps the existing files.
        QFile w(working);
        // The working database now holds 4 bytes of other content, and the ORGDB.mdb source is
        // removed. A second run must neither overwrite the working database nor remove the copy of
        // ORGDB.mdb already made.
        QVERIFY(w.open(QIODevice::WriteOnly));
        w.write("kept");
        w.close();
        QVERIFY(QFile::remove(env.paths->file(u"ORGDB.mdb"_s)));
        QVERIFY(logic.createFoldersAndDatabase(v));
        QCOMPARE(QFileInfo(working).size(), 4);
        QVERIFY(QFileInfo::exists(root + u"/db/ORGDB.mdb"_s));
    }

    // A folder that cannot be made is reported, not announced as created.
    void createFolderFailureReported()
    {
        TestEnv env(false);
        // A plain file named file blocks making the folder file/db beneath it.
        QFile blocker(env.root() + u"/file"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SystemSettings logic(*env.ctx);
        SystemSettings::Values v = logic.load();
        v.dataBasePath = env.root() + u"/file/db"_s;
        QVERIFY(!logic.createFoldersAndDatabase(v));
        // Exactly one message is shown, and it is not the completion message.
        QCOMPARE(env.prompter.shown().size(), 1);
        QVERIFY(env.prompter.lastText() != u"目錄新增完畢"_s);
    }

    void templateScript()
    {
        TestEnv env;
        SystemSettings logic(*env.ctx);
        // Four statements separated by semicolons; the third is not SQL.
        const QString script = u"create table T1 (a int); insert into T1 values (1); bogus words; insert into T1 values (2)"_s;
        // Without the help-editing flag nothing runs, so T1 is not even created.
        QVERIFY(!logic.runTemplateScript(script));
        QVERIFY(!TableExistsOn(u"T1"_s, env.dm->ConSample()));

        env.state.helpEditing = true;
        QVERIFY(!logic.runTemplateScript(script));
        // With the flag, each statement runs on its own on the sample database. The failing
        // statement is reported and passed over, both inserts still land, and the result is still
        // false.
        QCOMPARE(QueryScalarOn(u"select count(*) from T1"_s, env.dm->ConSample()).toInt(), 2);
        // The message quotes the statement as split, leading blank included.
        QCOMPARE(env.prompter.texts(), QStringList{u" bogus words執行失敗"_s});
        // The working database does not get the table.
        QVERIFY(!env.dm->TableExists(u"T1"_s));
    }
};

// The settings screen driven through its widgets.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

private:
    // qFatal stops the whole run when a control is missing, since every later step would use it. T
    // is the widget type, QLineEdit by default.
    template <typename T = QLineEdit>
    static T* field(QWidget& w, const QString& name)
    {
        T* f = w.findChild<T*>(name);
        if (!f)
            qFatal("no control %s", qPrintable(name));
        return f;
    }

private slots:
    void mainPath()
    {
        TestEnv env;
        env.settings->write(Keys::CompanyName, u"舊名稱"_s);
        env.settings->write(Keys::SystemPass, AdminPassword::encode(u"pw"_s));
        TfmDBPath w(*env.ctx);
        w.show();
        QCOMPARE(w.windowTitle(), u"系統設定"_s);
        // The screen shows the stored company name and defaults for unset keys. The lead minutes
        // and database path cannot be edited, and the password field is hidden.
        QCOMPARE(field(w, u"CompanyName"_s)->text(), u"舊名稱"_s);
        QCOMPARE(field(w, u"ComputerNo"_s)->text(), u"00"_s);
        QCOMPARE(field(w, u"SignInLead"_s)->text(), u"60"_s);
        QVERIFY(field(w, u"SignInLead"_s)->isReadOnly());
        QVERIFY(field(w, u"DataBaseLocationPath"_s)->isReadOnly());
        QCOMPARE(field(w, u"DataBaseLocationPath"_s)->text(), iniValue(env, Keys::DataBaseLocationPath));
        QCOMPARE(field<QComboBox>(w, u"IdDisplayKind"_s)->currentText(), u"姓名"_s);
        QVERIFY(!field(w, u"SystemPass"_s)->isVisible());

        field(w, u"CompanyName"_s)->clear();
        QTest::keyClicks(field(w, u"CompanyName"_s), u"Center A"_s);
        field(w, u"ComputerNo"_s)->clear();
        // A single digit fails the two-character check.
        QTest::keyClicks(field(w, u"ComputerNo"_s), u"7"_s);
        field<QComboBox>(w, u"IdDisplayKind"_s)->setCurrentText(u"無"_s);
        click(&w, u"SaveBtn"_s);
        // The save stops at the check: one message, focus back on the computer number, and the
        // company name still old.
        QCOMPARE(env.prompter.texts(), QStringList{u"電腦編號長度只能2碼"_s});
        QCOMPARE(w.focusWidget(), field(w, u"ComputerNo"_s));
        QCOMPARE(iniValue(env, Keys::CompanyName), u"舊名稱"_s);

        // The typed digit is added after the 7 already in the field, giving 72.
        QTest::keyClicks(field(w, u"ComputerNo"_s), u"2"_s);
        click(&w, u"SaveBtn"_s);
        // Still one message, because the successful save shows none, and the screen stays open.
        QCOMPARE(env.prompter.shown().size(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(iniValue(env, Keys::CompanyName), u"Center A"_s);
        QCOMPARE(iniValue(env, Keys::ComputerNo), u"72"_s);
        QCOMPARE(iniValue(env, Keys::IdDisplayKind), u"無"_s);
        // Only what was changed is written: the screen's defaults stay off the file.
        QCOMPARE(iniValue(env, Keys::SignInLeadMinutes), u"<missing>"_s);
        QCOMPARE(iniValue(env, Keys::SignOutGraceMinutes), u"<missing>"_s);
        QCOMPARE(iniValue(env, Keys::PhotoOnSign), u"<missing>"_s);
        QCOMPARE(AdminPassword::decode(env.settings->read(Keys::SystemPass)), u"pw"_s);

        // The kiosk's own settings.
        QCOMPARE(field(w, u"NtpServer"_s)->text(), Keys::NtpServer.defaultValue.toString());
        // The kiosk fields show their key defaults. After the next save the changed fields are
        // written, with True for checked boxes, while unchanged defaults stay off the file.
        QCOMPARE(field(w, u"ResultPanelSeconds"_s)->text(), u"5"_s);
        field(w, u"NtpServer"_s)->setText(u"127.0.0.1"_s);
        field<QCheckBox>(w, u"KioskFullScreen"_s)->setChecked(true);
        field<QCheckBox>(w, u"SpokenConfirmation"_s)->setChecked(true);
        field(w, u"ResultPanelSeconds"_s)->setText(u"8"_s);
        click(&w, u"SaveBtn"_s);
        QCOMPARE(iniValue(env, Keys::NtpServer), u"127.0.0.1"_s);
        QCOMPARE(iniValue(env, Keys::KioskFullScreen), u"True"_s);
        QCOMPARE(iniValue(env, Keys::SpokenConfirmation), u"True"_s);
        QCOMPARE(iniValue(env, Keys::ResultPanelSeconds), u"8"_s);
        QCOMPARE(iniValue(env, Keys::SignInLeadMinutes), u"<missing>"_s);

        // A picture of the page goes to TOLVIN_SHOTS when set.
        QVERIFY(!SaveShot(&w, u"fm_dbpath"_s).isNull());

        click(&w, u"LeaveBtn"_s);
        QVERIFY(!w.isVisible());
    }

    // The networked database's connection text: tested with its button, stored without a
    // password, and "useNetDB" follows the check box.
    void netDbConnection()
    {
        TestEnv env;
        env.settings->write(Keys::UseNetDB, u"False"_s);
        TfmDBPath w(*env.ctx);
        w.show();
        auto* text = field(w, u"NetDBConnection"_s);
        auto* use = field<QCheckBox>(w, u"UseNetDB"_s);
        QVERIFY(!use->isChecked());

        // A socket path that does not exist makes the test connection fail, with the connect
        // message followed by the reason.
        text->setText(u"host=/nonexistent-tolvin-socket dbname=x user=y"_s);
        click(&w, u"TestNetDB"_s);
        QVERIFY2(env.prompter.lastText().startsWith(u"無法連線網路資料庫，請檢查伺服器與連線字串："_s),
                 qPrintable(env.prompter.lastText()));

        use->setChecked(true);
        // A connection text with password= is refused at save. The message says where the password
        // belongs, and neither useNetDB nor the secret is written.
        text->setText(u"host=db1 dbname=tolvin user=kiosk password=secret"_s);
        click(&w, u"SaveBtn"_s);
        QCOMPARE(env.prompter.lastText(), u"連線字串不可含密碼：請將密碼放在 .pgpass 檔（或 PGPASSFILE 指定的檔案）"_s);
        QCOMPARE(iniValue(env, Keys::UseNetDB), u"False"_s);
        QVERIFY(!env.settings->read(Keys::NetDBConnection).contains(u"secret"_s));

        // The test server's connection text is used when one is configured. Otherwise a text
        // without a password is used, and it is saved without a connection test.
        const QString server = PgServer::connectionText();
        text->setText(server.isEmpty() ? u"host=db1 dbname=tolvin user=kiosk"_s : server);
        if (!server.isEmpty()) {
            env.prompter.clear();
            click(&w, u"TestNetDB"_s);
            QCOMPARE(env.prompter.texts(), QStringList{u"網路資料庫連線成功"_s});
        }
        click(&w, u"SaveBtn"_s);
        QCOMPARE(iniValue(env, Keys::UseNetDB), u"True"_s);
        // The text is stored exactly as typed.
        QCOMPARE(iniValue(env, Keys::NetDBConnection), text->text());
    }

    // Folder buttons and the drive list change the fields only; "儲存設定" writes them.
    void foldersChangeFieldsOnly()
    {
        TestEnv env;
        env.settings->write(Keys::BackupLocationPath, u"C:\\TolvinDAP\\Backup"_s);
        TfmDBPath w(*env.ctx);
        const QString chosen = env.root() + u"/chosen"_s;
        // The folder dialog is replaced by a function that returns chosen, so the button works
        // without opening a window.
        w.setFolderChooser([chosen](QWidget*, const QString&) { return chosen; });
        w.show();
        auto* drive = field<QComboBox>(w, u"DriveList"_s);
#ifdef Q_OS_WIN
        QVERIFY(drive->isVisible());
#else
        QVERIFY(!drive->isVisible());
#endif
        // The drive list is visible only on Windows, but setting its text works either way.
        // Choosing E: changes the backup field's drive from C: to E: at once.
        drive->setCurrentText(u"E:"_s);
        QCOMPARE(field(w, u"BackupLocationPath"_s)->text(), u"E:\\TolvinDAP\\Backup"_s);

        click(&w, u"DataBaseLocationPathBtn"_s);
        QCOMPARE(field(w, u"DataBaseLocationPath"_s)->text(), QDir::toNativeSeparators(chosen));
        // Choosing a folder changes only the field, and the file keeps its old values until the
        // save.
        QVERIFY(iniValue(env, Keys::DataBaseLocationPath) != QDir::toNativeSeparators(chosen));
        QCOMPARE(iniValue(env, Keys::BackupLocationPath), u"C:\\TolvinDAP\\Backup"_s);

        click(&w, u"SaveBtn"_s);
        QCOMPARE(iniValue(env, Keys::DataBaseLocationPath), QDir::toNativeSeparators(chosen));
        QCOMPARE(iniValue(env, Keys::BackupLocationPath), u"E:\\TolvinDAP\\Backup"_s);
    }

    // The statement page follows the help-editing flag, which the help button raises.
    void statementPageFollowsHelpFlag()
    {
        TestEnv env;
        TfmDBPath w(*env.ctx);
        w.show();
        auto* pages = field<QTabWidget>(w, u"PageControl1"_s);
        // Without the help-editing flag, the statement page at index 1 is hidden.
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(pages->tabText(0), u"一般設定"_s);
        QVERIFY(!pages->isTabVisible(1));

        // The help window opens modally from HelpBtn. Its step checks that the SaveSystem button
        // is shown, then closes the window.
        ModalDriver driver({[](QWidget* help) {
            QVERIFY(help->findChild<QPushButton*>(u"SaveSystem"_s)->isVisible());
            help->close();
        }});
        click(&w, u"HelpBtn"_s);
        QCOMPARE(driver.seen, QStringList{u"TFm_Help"_s});
        // The help button records the screen's help id and the current tab's text.
        QCOMPARE(env.state.helpId, u"系統設定"_s);
        QCOMPARE(env.dm->vString, u"一般設定"_s);
        QVERIFY(pages->isTabVisible(1));

        pages->setCurrentIndex(1);
        // Statements typed on the page run on the sample database.
        QTest::keyClicks(field<QPlainTextEdit>(w, u"StatementMemo"_s), u"create table T2 (a int)"_s);
        click(&w, u"RunStatements"_s);
        QVERIFY(TableExistsOn(u"T2"_s, env.dm->ConSample()));

        // Reopened after the kiosk cleared the flag: the page is gone again.
        env.state.helpEditing = false;
        TfmDBPath again(*env.ctx);
        again.show();
        QVERIFY(!field<QTabWidget>(again, u"PageControl1"_s)->isTabVisible(1));
    }

    void createFoldersButton()
    {
        // The button creates the folders and the database from the screen's values, after which
        // the working database exists at the path TestEnv gives.
        TestEnv env(false);
        TfmDBPath w(*env.ctx);
        w.show();
        click(&w, u"CreateFolders"_s);
        QCOMPARE(env.prompter.texts(), QStringList{u"目錄新增完畢"_s});
        QVERIFY(QFileInfo::exists(env.workingDbPath()));
    }
};

TOLVIN_TEST(TestAdminPassword)
TOLVIN_TEST(TestSystemSettings)
TOLVIN_TEST(TestSettingsScreen)
#include "tst_admin.moc"
