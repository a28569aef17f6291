/*
 * Drives the workshop setup screen through real mouse clicks, key presses and focus events, then
 * checks its widgets, the rows stored in the Courses and Booking tables, the shared state and the
 * texts the prompter recorded. Each slot builds a Fixture, which creates Screens from the TestEnv
 * context and shows the setup screen. Its helpers find children by object name, press toolbar
 * actions and buttons, and type into line edits or editable combo boxes. Data is seeded with
 * AddWorkshop, AddCourse and AddSign before show(), because showing the screen runs its first
 * search. Prompts are answered in advance with setNextAnswer, where 0 accepts and 1 refuses.
 */
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "admin/ui/TFm_Help.h"
#include "app/ui/Screens.h"
#include "kiosk/KioskTexts.h"
#include "records/ui/TfmInitiative.h"
#include "records/ui/TfmPSIO_Booking.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/TFmSetup.h"
#include "workshop/ui/Tfm_Course.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Fills only the number, name and dates of a workshop and leaves every other field at its default;
// an empty dateEnd or dateBet stays empty in the stored row.
WorkshopData ws(const QString& courseId, const QString& name, const QString& dateStart,
                const QString& dateEnd = {}, const QString& dateBet = {})
{
    WorkshopData data;
    data.courseId = courseId;
    data.name = name;
    data.dateStart = dateStart;
    data.dateEnd = dateEnd;
    data.dateBet = dateBet;
    return data;
}

// The screen with its test environment, shown.
struct Fixture {
    // Declared before screens, so it is destroyed after them and the screens never outlive the
    // database, settings and state they were built on.
    TestEnv env;
    // Built in the constructor rather than in show(), so a test can seed data, change settings or
    // reach a screen before the setup screen appears.
    std::unique_ptr<Screens> screens;
    // Null until show() runs, or until a test assigns it directly as runModalReturnsOnStart does.
    TFmSetup* w = nullptr;

    Fixture() { screens = std::make_unique<Screens>(*env.ctx); }
    // Making the screen the active window lets key clicks and focus changes reach its edits the
    // way a user's would.
    void show()
    {
        w = screens->fmSetup.get();
        w->show();
        QApplication::setActiveWindow(w);
    }

    // Aborts the whole run with qFatal instead of failing one check, because every caller
    // dereferences the result straight away.
    template<typename T>
    T* find(const QString& name) const
    {
        T* widget = w->findChild<T*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    // Clicks the action's button on ToolBar1 instead of triggering the action, so the enabled
    // state and the toolbar wiring are exercised too; a disabled action is reported and the click
    // is skipped.
    void act(const QString& name) const
    {
        auto* action = find<QAction>(name);
        QVERIFY2(action->isEnabled(), qPrintable(name));
        QTest::mouseClick(find<QToolBar>(u"ToolBar1"_s)->widgetForAction(action), Qt::LeftButton);
    }
    void click(const QString& name) const { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Accepts a line edit or an editable combo box, whose inner line edit receives the text.
    // Select-all plus Backspace clears the old value first, so typing an empty string leaves the
    // field empty.
    void type(const QString& name, const QString& text) const
    {
        QWidget* target = w->findChild<QWidget*>(name);
        if (auto* box = qobject_cast<QComboBox*>(target))
            target = box->lineEdit();
        auto* edit = qobject_cast<QLineEdit*>(target);
        QVERIFY2(edit, qPrintable(name));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Plain key clicks are used only when every character is below 128; a single character at
        // 128 or above sends the whole text down the other path.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin) {
            QTest::keyClicks(edit, text);
        } else {
            // QTest types Latin-1 only; other characters arrive as one key press carrying them,
            // as from an input method.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            // The whole string arrives in this one event, so the edit sees a single insertion
            // rather than one key per character.
            QApplication::sendEvent(edit, &press);
        }
    }
    // Reads the combo box's current text or the line edit's text, matching the two kinds of field
    // that type() writes to.
    QString text(const QString& name) const
    {
        QWidget* target = w->findChild<QWidget*>(name);
        if (auto* box = qobject_cast<QComboBox*>(target))
            return box->currentText();
        return qobject_cast<QLineEdit*>(target)->text();
    }
    // Rows are counted and read from the model behind DBGrid1, not from the view, so sorting is
    // checked through the model's own order.
    QStandardItemModel* grid() const
    {
        return qobject_cast<QStandardItemModel*>(find<QTableView>(u"DBGrid1"_s)->model());
    }
    // Returns the first column of the first row as text, so counts compare as strings such as "1".
    QString db(const QString& sql, const SqlArgs& args = {}) const
    {
        return env.dm->QueryScalar(sql, args).toString();
    }
};

} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestFmSetup : public QObject
{
    Q_OBJECT
private slots:
    // Covers one record from creation to deletion: insert, post, search, edit through a
    // double-click, start the kiosk, refuse and then accept a delete.
    void createSearchEditStartDelete()
    {
        Fixture f;
        f.show();
        QVERIFY(f.w->windowTitle().startsWith(u"講習基本資料  版本：客製版 版本序號："_s));
        QCOMPARE(f.find<QTabWidget>(u"PageControl1"_s)->currentIndex(), 0);
        // The query date starts on the test clock's day, 2024/05/01, so only workshops running
        // today are listed at first.
        QCOMPARE(f.text(u"qDate"_s), u"2024/05/01"_s);
        QCOMPARE(f.find<QLabel>(u"lblCount"_s)->text(), u"總筆數:0     "_s);

        // Create.
        f.act(u"actInsert"_s);
        QCOMPARE(f.find<QTabWidget>(u"PageControl1"_s)->currentIndex(), 1);
        // A new number is one more than the highest stored; with an empty table it is 00000000001,
        // and duplicateNumberStaysInEditing shows 00000000002 once 00000000001 exists.
        QCOMPARE(f.text(u"CourseId"_s), u"00000000001"_s);
        QCOMPARE(f.text(u"TimeStart"_s), u"09:00"_s);
        QCOMPARE(f.text(u"Place"_s), u"會議室"_s);
        QVERIFY(f.find<QCheckBox>(u"SignKind0"_s)->isChecked());
        f.type(u"Course"_s, u"法規研習"_s);
        f.type(u"DateStart"_s, u"2024/05/01"_s);
        // The apostrophe in the place is checked to come back from the table unchanged.
        f.type(u"Place"_s, u"3' 會議室"_s);
        f.type(u"Teacher"_s, u"林老師"_s);
        f.type(u"TeacherId"_s, u"A123456789"_s);
        // Box i stands for character i of SignType: SignKind0 starts ticked, adding SignKind2
        // gives "101000" when the record is stored.
        QTest::mouseClick(f.find<QCheckBox>(u"SignKind2"_s), Qt::LeftButton);
        f.act(u"actPost"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.db(u"select count(*) from Courses"_s), u"1"_s);
        QCOMPARE(f.db(u"select Course from Courses"_s), u"法規研習"_s);
        // DateEnd was left empty, and the save fills it with DateStart.
        QCOMPARE(f.db(u"select DateEnd from Courses"_s), u"2024/05/01"_s);
        QCOMPARE(f.db(u"select Place from Courses"_s), u"3' 會議室"_s);
        QCOMPARE(f.db(u"select SignType from Courses"_s), u"101000"_s);
        QCOMPARE(f.db(u"select Echelon from Courses"_s), u"00"_s);
        // Posting also writes the teacher's ID and name into Booking.
        QCOMPARE(f.db(u"select NAME from Booking where ID = 'A123456789'"_s), u"林老師"_s);
        QCOMPARE(f.find<QLabel>(u"lblCount"_s)->text(), u"總筆數:1     "_s);
        // The current key is the workshop number followed by "00": 00000000001 becomes
        // 0000000000100.
        QCOMPARE(f.env.state.currentWorkshopKey, u"0000000000100"_s);

        // Search by name, and by year.
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(0);
        f.type(u"qCourse"_s, u"法規"_s);
        // A bare year filters by year, so "2023" finds nothing and "2024" finds the workshop
        // starting on 2024/05/01.
        f.type(u"qDate"_s, u"2023"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 0);
        QCOMPARE(f.find<QLabel>(u"lblCount"_s)->text(), u"總筆數:0     "_s);
        f.type(u"qDate"_s, u"2024"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 1);
        QCOMPARE(f.grid()->item(0, 2)->text(), u"法規研習"_s);
        QCOMPARE(f.grid()->headerData(2, Qt::Horizontal).toString(), u"名稱"_s);
        f.type(u"qCourse"_s, u"資安"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 0);
        // Clearing empties both search edits, and a search with both empty lists every workshop.
        f.click(u"btnClear"_s);
        QVERIFY(f.text(u"qCourse"_s).isEmpty());
        QVERIFY(f.text(u"qDate"_s).isEmpty());
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 1);

        // Edit.
        auto* grid = f.find<QTableView>(u"DBGrid1"_s);
        // The first click selects row 0 and the double-click on the same cell opens the detail tab
        // for it.
        const QPoint cell = grid->visualRect(f.grid()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(f.find<QTabWidget>(u"PageControl1"_s)->currentIndex(), 1);
        f.type(u"Course"_s, u"法規研習進階"_s);
        QVERIFY(f.w->isEditing());
        f.act(u"actPost"_s);
        QVERIFY(!f.w->isEditing());
        QCOMPARE(f.db(u"select Course from Courses"_s), u"法規研習進階"_s);
        QCOMPARE(f.db(u"select count(*) from Booking"_s), u"1"_s);

        // Start the kiosk for today.
        f.click(u"btnStart"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QVERIFY(f.env.state.kioskStart);
        QCOMPARE(f.env.state.currentWorkshopKey, u"0000000000100"_s);
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.w->currentRecord()->course, u"法規研習進階"_s);

        // Delete, refused first.
        f.env.state.kioskStart = false;
        f.show();
        QCOMPARE(f.grid()->rowCount(), 1);
        // Answer 1 refuses; the prompt names the course being deleted and the row stays in the
        // table.
        f.env.prompter.setNextAnswer(1);
        f.act(u"actDelete"_s);
        QCOMPARE(f.env.prompter.lastText(), u"刪除這筆 科目名稱：法規研習進階 ??"_s);
        QCOMPARE(f.db(u"select count(*) from Courses"_s), u"1"_s);
        f.env.prompter.setNextAnswer(0);
        f.act(u"actDelete"_s);
        QCOMPARE(f.db(u"select count(*) from Courses"_s), u"0"_s);
        QCOMPARE(f.grid()->rowCount(), 0);
        QCOMPARE(f.find<QLabel>(u"lblCount"_s)->text(), u"總筆數:0     "_s);
        // With no record left, the detail edits are disabled.
        QVERIFY(!f.find<QLineEdit>(u"Course"_s)->isEnabled());

        // Screenshots are taken only when the screenshot variable is set; the steps are skipped
        // otherwise.
        if (qEnvironmentVariableIsSet("TOLVIN_SHOTS")) {
            f.act(u"actInsert"_s);
            f.type(u"DateStart"_s, u"2024/05/01"_s);
            f.type(u"DateEnd"_s, u"2024/05/07"_s);
            f.click(u"btnPeriod"_s);
            SaveShot(f.w, u"fmsetup_detail"_s);
            f.env.prompter.setNextAnswer(0);
            f.act(u"actCancel"_s);
            f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(0);
            SaveShot(f.w, u"fmsetup_list"_s);
        }
    }

    // Empty message means the start must succeed. The workshop runs 2024/05/01 to 05/05 with
    // DateBet "10101", one character per day from the start, so 05/02 falls on a '0', 05/06 lies
    // after the end and 05/03 falls on a '1'.
    void refusedStartKeepsScreen_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("message");
        QTest::newRow("day 2 not held") << u"2024/05/02"_s << u"請點選期間日期查看"_s;
        QTest::newRow("after the end") << u"2024/05/06"_s << u"今天並不屬設定日期"_s;
        QTest::newRow("day 3 held") << u"2024/05/03"_s << u""_s;
    }
    void refusedStartKeepsScreen()
    {
        QFETCH(QString, today);
        QFETCH(QString, message);
        Fixture f;
        // The clock is set to 08:00 on the row's day before anything is shown.
        f.env.clock.set(QDateTime(QDate::fromString(today, u"yyyy/MM/dd"_s), QTime(8, 0)));
        const QString key = AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"五日研習"_s, u"2024/05/01"_s,
                                                      u"2024/05/05"_s, u"10101"_s));
        CourseData c;
        AddCourse(*f.env.dm, key, c);
        c.date = u"2024/05/05"_s;
        AddCourse(*f.env.dm, key, c);
        f.show();
        // Emptying the date condition lists every workshop, not only those running on the clock's
        // day.
        f.type(u"qDate"_s, QString());
        f.click(u"btnSearch"_s);
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        f.click(u"btnStart"_s);
        // A successful start sets the flag and hides the screen; a refusal leaves the flag clear,
        // keeps the screen and prompts exactly once.
        QCOMPARE(f.env.state.kioskStart, message.isEmpty());
        QCOMPARE(f.w->isVisible(), !message.isEmpty());
        QCOMPARE(f.env.prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    // An unsaved edit must be confirmed before Cancel or closing the window discards it.
    void unsavedGuards()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"原名"_s, u"2024/05/01"_s));
        f.show();
        QCOMPARE(f.grid()->rowCount(), 1);
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        f.type(u"Course"_s, u"新名"_s);
        QVERIFY(f.w->isEditing());

        // Cancel: "No" keeps the edit, "Yes" drops it.
        f.env.prompter.setNextAnswer(1);
        f.act(u"actCancel"_s);
        QCOMPARE(f.env.prompter.lastText(), u"資料尚未儲存 確定要取消嗎?"_s);
        QVERIFY(f.w->isEditing());
        QCOMPARE(f.text(u"Course"_s), u"新名"_s);
        f.env.prompter.setNextAnswer(0);
        f.act(u"actCancel"_s);
        QVERIFY(!f.w->isEditing());
        QCOMPARE(f.text(u"Course"_s), u"原名"_s);

        // Close: "No" keeps the screen and the record.
        f.type(u"Course"_s, u"又一名"_s);
        f.env.prompter.setNextAnswer(1);
        // A refused close returns false and the screen stays visible with the typed text.
        QVERIFY(!f.w->close());
        QCOMPARE(f.env.prompter.lastText(), u"資料尚未儲存 確定要離開嗎?"_s);
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.text(u"Course"_s), u"又一名"_s);
        f.env.prompter.setNextAnswer(0);
        // An accepted close drops the unsaved name, leaves the stored one, writes the window size
        // under FormSize and does not set the kiosk flag.
        QVERIFY(f.w->close());
        QCOMPARE(f.db(u"select Course from Courses"_s), u"原名"_s);
        QVERIFY(!f.env.settings->ReadSetting(u"FormSize"_s, u"FmSetup_width"_s, {}, {}).isEmpty());
        QVERIFY(!f.env.state.kioskStart);
    }

    // Moving on from a new record nobody typed into drops it; a touched one is stored.
    void untouchedNewRecordIsDropped_data()
    {
        // Gives six rows: each of the three ways of leaving, once with the new record untouched
        // and once with a name and date typed in.
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<bool>("touched");
        for (const QString& by : {u"search"_s, u"grid row"_s, u"next"_s}) {
            QTest::addRow("%s, untouched", qPrintable(by)) << by << false;
            QTest::addRow("%s, touched", qPrintable(by)) << by << true;
        }
    }
    void untouchedNewRecordIsDropped()
    {
        QFETCH(QString, leaveBy);
        QFETCH(bool, touched);
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        // Rows are ordered by start date, latest first, so row 0 is 甲 and row 1 is 乙.
        AddWorkshop(*f.env.dm, ws(u"11300000002"_s, u"乙"_s, u"2024/04/01"_s));
        f.show();
        f.type(u"qDate"_s, QString());
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 2);
        f.act(u"actInsert"_s);
        QVERIFY(f.w->isEditing());
        if (touched) {
            f.type(u"Course"_s, u"丙"_s);
            // A name and a start date are enough for the new record to be stored when the screen
            // moves away from it.
            f.type(u"DateStart"_s, u"2024/06/01"_s);
        }
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(0);
        // Search reloads the list and lands on row 0; clicking grid row 1 and actNext both land on
        // 乙.
        if (leaveBy == u"search"_s) {
            f.click(u"btnSearch"_s);
        } else if (leaveBy == u"grid row"_s) {
            auto* grid = f.find<QTableView>(u"DBGrid1"_s);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(f.grid()->index(1, 0)).center());
        } else {
            f.act(u"actNext"_s);
        }
        QVERIFY(!f.w->isEditing());
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        // Neither case prompts: a touched record is stored as a third row, an untouched one is
        // dropped.
        QCOMPARE(f.db(u"select count(*) from Courses"_s), touched ? u"3"_s : u"2"_s);
        if (!touched) {
            // The screen shows a stored record again, the one moved to.
            const QString expected = leaveBy == u"search"_s ? u"甲"_s : u"乙"_s;
            QCOMPARE(f.text(u"Course"_s), expected);
        }
    }

    // "開始簽到退" on a new record nobody typed into refuses without storing it.
    void startOnUntouchedNewRecord()
    {
        // Start on a fresh, untouched record prompts with the date message, keeps the record in
        // editing, leaves the kiosk flag clear and stores nothing.
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        f.show();
        f.act(u"actInsert"_s);
        f.click(u"btnStart"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{u"今天並不屬設定日期"_s});
        QVERIFY(f.w->isEditing());
        QVERIFY(!f.env.state.kioskStart);
        QCOMPARE(f.db(u"select count(*) from Courses"_s), u"1"_s);
    }

    // Typing runs no longer than the column of the field.
    void editsHoldTheirColumns_data()
    {
        // The maximum number of characters each field holds.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("Course") << u"Course"_s << 100;
        QTest::newRow("Place") << u"Place"_s << 60;
        QTest::newRow("Charge") << u"Charge"_s << 60;
        QTest::newRow("Teacher") << u"Teacher"_s << 50;
        QTest::newRow("TeacherId") << u"TeacherId"_s << 10;
        QTest::newRow("TimeStart") << u"TimeStart"_s << 11;
        QTest::newRow("TimeEnd") << u"TimeEnd"_s << 8;
        QTest::newRow("TotHours") << u"TotHours"_s << 4;
        QTest::newRow("CNo4") << u"CNo4"_s << 4;
    }
    void editsHoldTheirColumns()
    {
        QFETCH(QString, field);
        QFETCH(int, width);
        Fixture f;
        f.show();
        f.act(u"actInsert"_s);
        // Types five characters more than the limit; for TeacherId 15 characters go in and 10
        // remain.
        f.type(field, QString(width + 5, u'1'));
        QCOMPARE(f.text(field).size(), width);
    }

    // A number already taken refuses the post and keeps the record in editing, as does a badly
    // written time.
    void duplicateNumberStaysInEditing()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"00000000001"_s, u"甲"_s, u"2024/05/01"_s));
        f.show();
        f.act(u"actInsert"_s);
        QCOMPARE(f.text(u"CourseId"_s), u"00000000002"_s);
        f.type(u"CourseId"_s, u"00000000001"_s);
        f.type(u"Course"_s, u"乙"_s);
        f.type(u"DateStart"_s, u"2024/05/01"_s);
        f.act(u"actPost"_s);
        // The refusal comes from the duplicate check alone: no row is added and the editing state
        // is kept.
        QCOMPARE(f.env.prompter.texts(), QStringList{u"課程編號重覆"_s});
        QVERIFY(f.w->isEditing());
        QCOMPARE(f.db(u"select count(*) from Courses"_s), u"1"_s);

        // A wrong time text is refused before the save.
        f.type(u"CourseId"_s, u"00000000002"_s);
        // "9:30" lacks the leading zero and is refused with the time-format message; "09:30" is
        // accepted and stored as typed.
        f.type(u"TimeStart"_s, u"9:30"_s);
        f.act(u"actPost"_s);
        QCOMPARE(f.env.prompter.lastText(), u"時間格式有誤"_s);
        QVERIFY(f.w->isEditing());
        f.type(u"TimeStart"_s, u"09:30"_s);
        f.act(u"actPost"_s);
        QVERIFY(!f.w->isEditing());
        QCOMPARE(f.db(u"select TimeStart from Courses where Course = '乙'"_s), u"09:30"_s);
        QCOMPARE(f.grid()->rowCount(), 2);
    }

    // The workshop runs 2024/05/01, a Wednesday, to 05/07 with every day marked. Work keeps the
    // five weekdays, 24 keeps Tuesday 05/07 and Thursday 05/02, Day1 adds Monday 05/06, and 135
    // keeps 05/01, 05/03 and 05/06.
    void periodDatesEditor()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"一週研習"_s, u"2024/05/01"_s, u"2024/05/07"_s, u"1111111"_s));
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        QVERIFY(f.find<QPushButton>(u"btnPeriod"_s)->isVisible());
        f.click(u"btnPeriod"_s);
        auto* list = f.find<QListWidget>(u"PeriodList"_s);
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 7);
        QCOMPARE(list->item(0)->text(), u"2024/05/01(三)"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共7天"_s);
        f.click(u"btnPeriodNone"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共0天"_s);
        f.click(u"btnPeriodWork"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共5天"_s);
        f.click(u"btnPeriod24"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共2天"_s);
        f.click(u"btnPeriodDay1"_s); // adds the Monday
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共3天"_s);
        f.click(u"btnPeriodAll"_s);
        f.click(u"btnPeriod135"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共3天"_s);
        // "取消" leaves the record alone.
        f.click(u"btnPeriodCancel"_s);
        QVERIFY(!list->isVisible());
        QVERIFY(!f.w->isEditing());

        f.click(u"btnPeriod"_s);
        f.click(u"btnPeriodWork"_s);
        // Confirming hides the list and puts the record into editing, so the chosen days are
        // stored on the next post.
        f.click(u"btnPeriodOk"_s);
        QVERIFY(!list->isVisible());
        QVERIFY(f.w->isEditing());
        f.act(u"actPost"_s);
        // Weekdays only over 05/01 to 05/07: the weekend days 05/04 and 05/05 become '0', giving
        // "1110011".
        QCOMPARE(f.db(u"select DateBet from Courses"_s), u"1110011"_s);

        // A two-day span offers no period editor, and the save empties the string.
        f.type(u"DateEnd"_s, u"2024/05/02"_s);
        QVERIFY(!f.find<QPushButton>(u"btnPeriod"_s)->isVisible());
        f.act(u"actPost"_s);
        QCOMPARE(f.db(u"select DateBet from Courses"_s), QString());
    }

    // Double-clicking a date edit fills in a date and starts editing; leaving DateEnd checks the
    // length of the span.
    void dateShortcuts()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"研習"_s, u"2024/04/20"_s, u"2024/04/20"_s));
        f.show();
        QCOMPARE(f.grid()->rowCount(), 0); // the search starts on today
        f.type(u"qDate"_s, u"2024/04/20"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 1);
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        auto* start = f.find<QLineEdit>(u"DateStart"_s);
        auto* end = f.find<QLineEdit>(u"DateEnd"_s);
        // DateStart takes the clock's day, 2024/05/01.
        QTest::mouseDClick(start, Qt::LeftButton);
        QCOMPARE(start->text(), u"2024/05/01"_s);
        QVERIFY(f.w->isEditing());
        f.type(u"DateStart"_s, u"2024/05/10"_s);
        // DateEnd takes the later of today and DateStart; with DateStart on 05/10, it takes 05/10.
        QTest::mouseDClick(end, Qt::LeftButton);
        QCOMPARE(end->text(), u"2024/05/10"_s); // never before the start

        // From 2024/05/10, 245 days reach 2025/01/10 and six more reach 01/16, so the span is 251
        // days and leaving the edit prompts once while keeping the typed text.
        f.type(u"DateEnd"_s, u"2025/01/16"_s); // 251 days later
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(end, &out);
        QCOMPARE(f.env.prompter.texts(), QStringList{u"日期限制250日以內"_s});
        QCOMPARE(end->text(), u"2025/01/16"_s);
        QVERIFY(f.find<QPushButton>(u"btnPeriod"_s)->isVisible());
        // One day more hides the period button, as a two-day span also does.
        f.type(u"DateEnd"_s, u"2025/01/17"_s);
        QVERIFY(!f.find<QPushButton>(u"btnPeriod"_s)->isVisible());
        f.type(u"DateEnd"_s, u"2024/05/11"_s);
        QVERIFY(!f.find<QPushButton>(u"btnPeriod"_s)->isVisible());
        // Leaving with 2024/05/11 adds no prompt; the count stays at one.
        QApplication::sendEvent(end, &out);
        QCOMPARE(f.env.prompter.texts().size(), 1);
    }

    // The list starts ordered by start date, latest first. Clicks on a title cycle ascending,
    // descending and ascending again, and a first click on the date column sorts it ascending.
    void sortByTitleClicks()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"乙"_s, u"2024/05/01"_s));
        AddWorkshop(*f.env.dm, ws(u"11300000002"_s, u"甲"_s, u"2024/06/01"_s));
        AddWorkshop(*f.env.dm, ws(u"11300000003"_s, u"丙"_s, u"2024/04/01"_s));
        f.show();
        f.type(u"qDate"_s, QString());
        f.click(u"btnSearch"_s);
        const auto column = [&](int c) {
            QStringList out;
            for (int r = 0; r < f.grid()->rowCount(); ++r)
                out.append(f.grid()->item(r, c)->text());
            return out;
        };
        QCOMPARE(column(0), (QStringList{u"11300000002"_s, u"11300000001"_s, u"11300000003"_s}));
        auto* header = f.find<QTableView>(u"DBGrid1"_s)->horizontalHeader();
        // Clicks four pixels inside the start of section c, so the click lands on that title
        // rather than the border before it.
        const auto clickTitle = [&](int c) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + 4, header->height() / 2));
        };
        clickTitle(0);
        QCOMPARE(column(0), (QStringList{u"11300000001"_s, u"11300000002"_s, u"11300000003"_s}));
        clickTitle(0);
        QCOMPARE(column(0), (QStringList{u"11300000003"_s, u"11300000002"_s, u"11300000001"_s}));
        clickTitle(0);
        QCOMPARE(column(0), (QStringList{u"11300000001"_s, u"11300000002"_s, u"11300000003"_s}));
        clickTitle(3);
        QCOMPARE(column(3), (QStringList{u"2024/04/01"_s, u"2024/05/01"_s, u"2024/06/01"_s}));
    }

    // The workshop number is locked once the workshop has courses or recorded signs. The sign's
    // key starts with the number 11300000002, which ties it to the second workshop.
    void numberReadOnlyWithCoursesOrSigns()
    {
        Fixture f;
        const QString key = AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"有課程"_s, u"2024/05/03"_s));
        AddCourse(*f.env.dm, key);
        AddWorkshop(*f.env.dm, ws(u"11300000002"_s, u"有簽到"_s, u"2024/05/02"_s));
        AddSign(*f.env.dm, u"11300000002A00109:00"_s, u"100001"_s, u"1130502"_s, u"085500"_s, u"0"_s);
        AddWorkshop(*f.env.dm, ws(u"11300000003"_s, u"空白"_s, u"2024/05/01"_s));
        f.show();
        f.type(u"qDate"_s, QString());
        f.click(u"btnSearch"_s);
        auto* number = f.find<QLineEdit>(u"CourseId"_s);
        QCOMPARE(f.text(u"Course"_s), u"有課程"_s);
        QVERIFY(number->isReadOnly());
        f.act(u"actNext"_s);
        QCOMPARE(f.text(u"Course"_s), u"有簽到"_s);
        QVERIFY(number->isReadOnly());
        // The last row, with neither courses nor signs, leaves the number editable, and the
        // current key follows it: 11300000003 becomes 1130000000300.
        f.act(u"actLast"_s);
        QCOMPARE(f.text(u"Course"_s), u"空白"_s);
        QVERIFY(!number->isReadOnly());
        QCOMPARE(f.env.state.currentWorkshopKey, u"1130000000300"_s);
        f.act(u"actFirst"_s);
        QCOMPARE(f.text(u"Course"_s), u"有課程"_s);
    }

    // The six boxes follow the stored SignType character by character as the screen moves between
    // records.
    void signKindBoxesFollowRecords()
    {
        Fixture f;
        WorkshopData a = ws(u"11300000001"_s, u"甲"_s, u"2024/05/02"_s);
        // Only the first character is '1', so only SignKind0 is ticked.
        a.signType = u"1"_s; // shorter than six: the rest unticked
        AddWorkshop(*f.env.dm, a);
        WorkshopData b = ws(u"11300000002"_s, u"乙"_s, u"2024/05/01"_s);
        b.signType = u"001100"_s;
        AddWorkshop(*f.env.dm, b);
        f.show();
        f.type(u"qDate"_s, QString());
        f.click(u"btnSearch"_s);
        const auto boxes = [&] {
            QString out;
            for (int i = 0; i < 6; ++i)
                out += f.find<QCheckBox>(u"SignKind"_s + QString::number(i))->isChecked() ? u'1' : u'0';
            return out;
        };
        QCOMPARE(boxes(), u"100000"_s);
        // The noon and evening boxes carry the kiosk's captions of those kinds.
        for (int i = 2; i < 6; ++i)
            QCOMPARE(f.find<QCheckBox>(u"SignKind"_s + QString::number(i))->text(), VioTypec(QString::number(i)));
        f.act(u"actNext"_s);
        QCOMPARE(boxes(), u"001100"_s);
        QVERIFY(!f.w->isEditing()); // a record change does not touch the record
        f.act(u"actFirst"_s);
        // Moving back to the first record leaves its stored SignType at "1"; only a click and a
        // post rewrite it.
        QCOMPARE(f.db(u"select SignType from Courses where Course = '甲'"_s), u"1"_s);
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        QTest::mouseClick(f.find<QCheckBox>(u"SignKind1"_s), Qt::LeftButton);
        QVERIFY(f.w->isEditing());
        // Ticking SignKind1 on the record with SignType "1" stores all six boxes, "110000".
        f.act(u"actPost"_s);
        QCOMPARE(f.db(u"select SignType from Courses where Course = '甲'"_s), u"110000"_s);
    }

    // With SystemExtension on, the button is shown, and pressing it sets STATUS to "A" on the PSPN
    // row whose IDNO matches the value given to AddSign.
    void markPersonsButton()
    {
        Fixture f;
        f.env.settings->writeBool(Keys::SystemExtension, true);
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        QVERIFY(f.env.dm->ExecSql(u"insert into PSPN (ID, NAME, IDNO, STATUS) values ('A1', '王', '100001', '')"_s));
        AddSign(*f.env.dm, u"11300000001A00109:00"_s, u"100001"_s, u"1130501"_s, u"085500"_s, u"0"_s);
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        QVERIFY(f.find<QPushButton>(u"btnMarkPersons"_s)->isVisible());
        f.click(u"btnMarkPersons"_s);
        QCOMPARE(f.db(u"select STATUS from PSPN"_s), u"A"_s);
    }

    // The kiosk's way in: runModal returns when the screen closes, with the start flag.
    void runModalReturnsOnStart()
    {
        // The screen is not shown first: runModal shows it itself, and the queued timer runs
        // inside its event loop.
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        f.w = f.screens->fmSetup.get();
        QTimer::singleShot(0, f.w, [&] {
            f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
            f.click(u"btnStart"_s);
        });
        // A successful start ends the modal loop with true and makes 1130000000100, the only
        // workshop's key, current.
        QVERIFY(f.w->runModal());
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.env.state.currentWorkshopKey, u"1130000000100"_s);

        // Closed any other way, the flag stays as the kiosk set it.
        f.env.state.kioskStart = false;
        // Closing through actClose ends the loop with false, the flag the test cleared.
        QTimer::singleShot(0, f.w, [&] { f.act(u"actClose"_s); });
        QVERIFY(!f.w->runModal());
    }

    // The date label switches between one date condition and a start and end pair; the pair takes
    // conditions with operators.
    void twoDateConditions()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/04/01"_s, u"2024/04/03"_s));
        AddWorkshop(*f.env.dm, ws(u"11300000002"_s, u"乙"_s, u"2024/05/01"_s, u"2024/05/03"_s));
        f.show();
        // Only the workshop running on the clock's day, 2024/05/01, is listed at first.
        QCOMPARE(f.grid()->rowCount(), 1); // running today
        f.click(u"qDateLabel"_s);
        QCOMPARE(f.find<QPushButton>(u"qDateLabel"_s)->text(), u"起迄日期"_s);
        QVERIFY(f.text(u"qDate"_s).isEmpty());
        QVERIFY(f.find<QLineEdit>(u"qDateStart"_s)->isVisible());
        // With ">=2024/04/01" and "<2024/05/01" only 甲 matches; emptying the end condition brings
        // 乙 back.
        f.type(u"qDateStart"_s, u">=2024/04/01"_s);
        f.type(u"qDateEnd"_s, u"<2024/05/01"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 1);
        QCOMPARE(f.grid()->item(0, 2)->text(), u"甲"_s);
        f.type(u"qDateEnd"_s, QString());
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 2);
        // Back to one date edit: its rule replaces the two conditions.
        f.click(u"qDateLabel"_s);
        QVERIFY(!f.find<QLineEdit>(u"qDateStart"_s)->isVisible());
        // 2024/04/02 lies inside 甲's span from 04/01 to 04/03, so the single date matches it
        // alone.
        f.type(u"qDate"_s, u"2024/04/02"_s);
        f.click(u"btnSearch"_s);
        QCOMPARE(f.grid()->rowCount(), 1);
        QCOMPARE(f.grid()->item(0, 2)->text(), u"甲"_s);
    }

    // Leaving the end time checks its format; an unchanged, already-reported text is not reported
    // again, and a popup is not treated as leaving.
    void timeCheckOnLeaving()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        f.type(u"TimeEnd"_s, u"1230"_s);
        QFocusEvent out(QEvent::FocusOut);
        // "1230" lacks the colon, so leaving prompts and focus returns to the combo box.
        QApplication::sendEvent(f.find<QComboBox>(u"TimeEnd"_s), &out);
        QCOMPARE(f.env.prompter.texts(), QStringList{u"時間格式有誤"_s});
        QCOMPARE(QApplication::focusWidget(), f.find<QComboBox>(u"TimeEnd"_s));
        // A different wrong text prompts again, bringing the count to two.
        f.type(u"TimeEnd"_s, u"1a:30"_s); // changed, still wrong: told again
        QApplication::sendEvent(f.find<QComboBox>(u"TimeEnd"_s), &out);
        QCOMPARE(f.env.prompter.texts().size(), 2);
        f.type(u"TimeEnd"_s, u"12:30"_s);
        QApplication::sendEvent(f.find<QComboBox>(u"TimeEnd"_s), &out);
        QCOMPARE(f.env.prompter.texts().size(), 2);
        // Opening the drop-down list is no leaving.
        f.type(u"TimeEnd"_s, u"1230"_s);
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        // A focus loss caused by the drop-down list opening does not run the check, so the count
        // stays at two.
        QApplication::sendEvent(f.find<QComboBox>(u"TimeEnd"_s), &popup);
        QCOMPARE(f.env.prompter.texts().size(), 2);
    }

    // A closed working connection is opened by the activation.
    void activationOpensConnection()
    {
        // The working connection is closed before show(), and activating the screen must reopen it
        // and list the workshop.
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s));
        f.env.dm->closeWorking();
        f.show();
        QVERIFY(f.env.dm->Con1().isOpen());
        QCOMPARE(f.grid()->rowCount(), 1);
    }

    void helpForActivePage()
    {
        Fixture f;
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        bool shown = false;
        // Runs inside the help dialog's modal loop, records that it is visible and closes it, so
        // act() can return.
        QTimer::singleShot(0, f.w, [&] {
            shown = f.screens->help->isVisible();
            f.screens->help->reject();
        });
        f.act(u"actHelp"_s);
        QVERIFY(shown);
        // The help item and the page name stand for the detail tab, index 1.
        QCOMPARE(f.env.state.helpId, u"課程選定"_s);
        QCOMPARE(f.env.dm->vString, u"單筆明細"_s);
    }

    // The right mouse button opens the date picker at the edit; the search conditions keep
    // their operator.
    void datePickerOnRightClick()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"甲"_s, u"2024/05/01"_s, u"2024/05/01"_s));
        f.show();
        TDialog_Date* picker = f.screens->dialogDate.get();
        // The timer must fire while sendEvent is blocked in the picker's modal loop, since it
        // writes to the local shownFirst. It records the date the calendar opened on, selects day,
        // then confirms or rejects.
        const auto pickOn = [&](QLineEdit* edit, const QDate& day, bool confirm) {
            QDate shownFirst;
            QTimer::singleShot(0, picker, [&, day, confirm] {
                shownFirst = picker->calendar()->selectedDate();
                picker->calendar()->setSelectedDate(day);
                if (confirm)
                    picker->confirmButton()->click();
                else
                    picker->reject();
            });
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(edit, &menu);
            return shownFirst;
        };
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        auto* end = f.find<QLineEdit>(u"DateEnd"_s);
        // The picker opens on the edit's 2024/05/01; confirming 05/03 writes it and starts
        // editing.
        QCOMPARE(pickOn(end, QDate(2024, 5, 3), true), QDate(2024, 5, 1));
        QCOMPARE(end->text(), u"2024/05/03"_s);
        QVERIFY(f.w->isEditing());
        // It now opens on 05/03, and a rejected pick leaves the text as it was.
        QCOMPARE(pickOn(end, QDate(2024, 5, 9), false), QDate(2024, 5, 3));
        QCOMPARE(end->text(), u"2024/05/03"_s); // cancelled: unchanged
        f.act(u"actPost"_s);
        QCOMPARE(f.db(u"select DateEnd from Courses"_s), u"2024/05/03"_s);

        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(0);
        f.click(u"qDateLabel"_s);
        auto* from = f.find<QLineEdit>(u"qDateStart"_s);
        f.type(u"qDateStart"_s, u">=2024/04/01"_s);
        // The picker opens on the date after the operator, 04/01, and the chosen 04/15 is written
        // back behind the same ">=".
        QCOMPARE(pickOn(from, QDate(2024, 4, 15), true), QDate(2024, 4, 1));
        QCOMPARE(from->text(), u">=2024/04/15"_s);
    }

    // "課程明細" opens the course screen for the workshop; on return the list shows what the
    // course screen changed (period-day string, number lock).
    void courseDetails()
    {
        Fixture f;
        const QString key = AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"三日研習"_s, u"2024/05/01"_s,
                                                      u"2024/05/03"_s, u"111"_s));
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        QVERIFY(!f.find<QLineEdit>(u"CourseId"_s)->isReadOnly());
        bool shown = false;
        // Runs inside the course screen's modal loop: it adds two courses to the workshop, the
        // second on 05/03, then closes the screen.
        QTimer::singleShot(0, f.w, [&] {
            shown = f.screens->fmCourse->isVisible();
            CourseData c;
            AddCourse(*f.env.dm, key, c);
            c.date = u"2024/05/03"_s;
            AddCourse(*f.env.dm, key, c);
            f.screens->fmCourse->reject();
        });
        f.click(u"btnCourses"_s);
        QVERIFY(shown);
        QCOMPARE(f.env.state.currentWorkshopKey, key);
        // After the course screen returns, DateBet over 05/01 to 05/03 reads "101", the record is
        // reloaded with its name and the number is locked because courses now exist.
        QCOMPARE(f.db(u"select DateBet from Courses"_s), u"101"_s);
        QCOMPARE(f.text(u"Course"_s), u"三日研習"_s);
        QVERIFY(f.find<QLineEdit>(u"CourseId"_s)->isReadOnly());
        f.click(u"btnPeriod"_s);
        QCOMPARE(f.find<QLabel>(u"lblPeriodCount"_s)->text(), u"前後共2天"_s);

        // Without a chosen workshop nothing opens.
        f.act(u"actInsert"_s);
        // With no workshop number the button prompts and leaves the new record in editing.
        f.type(u"CourseId"_s, QString());
        f.click(u"btnCourses"_s);
        QCOMPARE(f.env.prompter.lastText(), u"尚未選定課程"_s);
        QVERIFY(f.w->isEditing());
    }

    // "學員名單" and "刷卡明細資料" open the roster and the sign browser on the chosen workshop.
    void rosterAndSigns()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"三日研習"_s, u"2024/05/01"_s, u"2024/05/03"_s, u"111"_s));
        f.show();
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        for (const auto& [button, screen] : {std::pair<QString, QDialog*>{u"btnRoster"_s, f.screens->fmInitiative.get()},
                                             {u"btnSigns"_s, f.screens->fmPSIO_Booking.get()}}) {
            bool shown = false;
            // Each screen is checked visible from inside its modal loop and then rejected, so the
            // click returns.
            QTimer::singleShot(0, f.w, [&, screen] {
                shown = screen->isVisible();
                screen->reject();
            });
            f.click(button);
            QVERIFY2(shown, qPrintable(button));
        }
    }

    // Built on its own, the workshop screen reaches the other screens only through its hooks,
    // each given the workshop key on screen.
    void opensThroughHooks()
    {
        TestEnv env;
        const QString key =
            AddWorkshop(*env.dm, ws(u"11300000001"_s, u"三日研習"_s, u"2024/05/01"_s, u"2024/05/03"_s, u"111"_s));
        // Built without Screens, so its hooks, set below, replace the other screens and the help
        // dialog.
        TFmSetup w(*env.ctx);
        QStringList opened;
        w.onOpenCourses = [&](const QString& k) { opened.append(u"課程 "_s + k); };
        w.onOpenRoster = [&](const QString& k) { opened.append(u"學員 "_s + k); };
        w.onOpenSigns = [&](const QString& k) { opened.append(u"刷卡 "_s + k); };
        w.shared.openHelp = [&](const QString& item, const QString& page) { opened.append(item + u' ' + page); };
        w.show();
        QApplication::setActiveWindow(&w);
        w.findChild<QTabWidget*>(u"PageControl1"_s)->setCurrentIndex(1);
        for (const QString& name : {u"btnCourses"_s, u"btnRoster"_s, u"btnSigns"_s})
            QTest::mouseClick(w.findChild<QPushButton*>(name), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QToolBar*>(u"ToolBar1"_s)->widgetForAction(w.findChild<QAction*>(u"actHelp"_s)),
                          Qt::LeftButton);
        // The hooks fire in click order, each with the workshop key on screen, and help receives
        // the item and the page name of the detail tab.
        QCOMPARE(opened, (QStringList{u"課程 "_s + key, u"學員 "_s + key, u"刷卡 "_s + key, u"課程選定 單筆明細"_s}));
        QCOMPARE(env.state.currentWorkshopKey, key);
    }

    // At the smallest supported window every command and the period editor stay inside the
    // window. Pictures of both tabs go to TOLVIN_SHOTS when set.
    void fitsSmallestWindow()
    {
        Fixture f;
        AddWorkshop(*f.env.dm, ws(u"11300000001"_s, u"一週研習"_s, u"2024/05/01"_s, u"2024/05/14"_s,
                                  u"11111001111100"_s));
        AddWorkshop(*f.env.dm, ws(u"11300000002"_s, u"一日研習"_s, u"2024/05/01"_s));
        // The string setting turns on SystemExtension, so btnMarkPersons is shown and can be
        // checked.
        f.env.settings->write(Keys::SystemExtension, u"True"_s);
        // Resized before show() so the first layout already uses 1366 by 768.
        f.screens->fmSetup->resize(1366, 768);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w));
        const auto shot = [&](const QString& name) { QVERIFY(!SaveShot(f.w, name).isNull()); };
        // Maps the widget's top-left corner into window coordinates and requires its whole
        // rectangle to lie within the window.
        const auto inside = [&](const QString& name) {
            auto* widget = f.w->findChild<QWidget*>(name);
            QVERIFY2(widget && widget->isVisible(), qPrintable(name));
            const QRect box(widget->mapTo(f.w, QPoint(0, 0)), widget->size());
            QVERIFY2(f.w->rect().contains(box), qPrintable(name));
        };
        QCOMPARE(f.w->size(), QSize(1366, 768));
        shot(u"fm_setup_list"_s);
        f.find<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(1);
        f.click(u"btnPeriod"_s);
        for (const QString& name : {u"btnStart"_s, u"btnCourses"_s, u"btnRoster"_s, u"btnSigns"_s,
                                    u"btnMarkPersons"_s, u"PeriodList"_s, u"btnPeriodOk"_s, u"btnPeriodCancel"_s,
                                    u"SignKind5"_s, u"CNo4Desc"_s})
            inside(name);
        shot(u"fm_setup_detail"_s);
    }

    void missingDatabaseFolder()
    {
        Fixture f;
        // Only a local database uses a data folder.
        if (f.env.onServer())
            QSKIP("the server's database needs no data folder");
        // Points the data folder at a path that does not exist under the test root, so showing the
        // screen prompts and lists nothing.
        f.env.settings->write(Keys::DataBaseLocationPath, f.env.root() + u"/nowhere"_s);
        f.show();
        QCOMPARE(f.env.prompter.texts(), QStringList{u"資料庫位置尚未設定"_s});
        QCOMPARE(f.grid()->rowCount(), 0);
    }
};

TOLVIN_TEST(TestFmSetup)
#include "tst_fmsetup.moc"
