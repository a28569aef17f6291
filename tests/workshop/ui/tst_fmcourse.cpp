/*
 * Drives the course screen Tfm_Course through its toolbar, fields and grid as an operator would,
 * on a three-day workshop. Each test builds a Fixture: it seeds the workshop, builds the Screens
 * set from the test context, and opens the course screen on the workshop key. Actions are found by
 * caption and clicked on their toolbar widgets. Text arrives either as key clicks or as one
 * input-method commit. Checks cover the screen state (Browse, Insert, Edit), prompter messages,
 * grid contents, and the Course, Booking and Courses tables, including the period-day string
 * rewritten when the screen closes.
 */
#include "base/TDM.h"
#include "app/ui/Screens.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/Tfm_Course.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

// A three-day workshop and the course screen opened on it, without waiting.
struct Fixture {
    // Declared before screens, which is built from env.ctx. Members are destroyed in reverse
    // order, so env outlives the screens.
    TestEnv env;
    QString key;
    std::unique_ptr<Screens> screens;
    // Points into screens, which owns the screen.
    Tfm_Course* fm = nullptr;

    Fixture()
    {
        WorkshopData w;
        w.dateStart = u"2024/05/01"_s;
        w.dateEnd = u"2024/05/03"_s;
        key = AddWorkshop(*env.dm, w);
        screens = std::make_unique<Screens>(*env.ctx);
        fm = screens->fmCourse.get();
        // Loads the key's courses before the screen is shown.
        fm->FormActivate(key);
        fm->show();
    }

    // Clicks the action's toolbar widget rather than triggering the action, so a disabled action
    // does nothing. QVERIFY2 fails with the caption as its message and returns from this helper
    // only.
    void click(const QString& caption)
    {
        QAction* action = fm->actionFor(caption);
        QVERIFY2(action, qPrintable(caption));
        QTest::mouseClick(fm->toolBar()->widgetForAction(action), Qt::LeftButton);
    }

    // Clears the field with select-all and Delete, then enters the text. Pure ASCII is typed key
    // by key, which fires the per-key handlers. Text with any other character is sent whole as one
    // committed string.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Latin text is typed key by key; Chinese arrives committed by the input method.
        QString latin, other;
        for (QChar c : text)
            (c.unicode() < 0x80 ? latin : other) += c;
        if (other.isEmpty()) {
            QTest::keyClicks(edit, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }

    // "新增", then the fields a period needs, typed as the operator would.
    void enterPeriod(const QString& date, const QString& start, const QString& end, const QString& subject)
    {
        click(u"新增"_s);
        // 新增 switches to the detail page, index 1.
        QCOMPARE(fm->pages()->currentIndex(), 1);
        typeInto(fm->dateEdit(), date);
        typeInto(fm->startBox()->lineEdit(), start);
        typeInto(fm->endBox()->lineEdit(), end);
        typeInto(fm->subjectBox()->lineEdit(), subject);
        typeInto(fm->hoursEdit(), u"3"_s);
        fm->codeBox()->setFocus();
        // The first entry of the code box is stored as A001, as the check in the first test shows.
        QTest::keyClick(fm->codeBox(), Qt::Key_Down); // first subject code
    }

    int storedCourses() const
    {
        return env.dm->QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {key}).toInt();
    }
};

} // namespace

class TestFmCourse : public QObject
{
    Q_OBJECT
private slots:
    void twoPeriodsThenAnOverlappingThird()
    {
        Fixture f;
        QVERIFY(f.fm->windowTitle().startsWith(u"課程明細  版本：客製版 版本序號："_s));
        QCOMPARE(f.fm->pages()->tabText(0), u"多筆瀏覽"_s);
        QCOMPARE(f.fm->pages()->tabText(1), u"單筆明細"_s);
        // The workshop starts with no courses.
        QCOMPARE(f.fm->rowCount(), 0);

        f.enterPeriod(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s, u"O'Neil 講座"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Insert);
        // Both periods are stored without any message, and the screen returns to Browse.
        f.click(u"確認"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
        QCOMPARE(f.fm->rowCount(), 1);

        f.enterPeriod(u"2024/05/01"_s, u"13:00"_s, u"16:00"_s, u"行政程序法"_s);
        f.click(u"確認"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.fm->rowCount(), 2);
        QCOMPARE(f.storedCourses(), 2);
        // Ordered by start time, the morning row comes first. Its quoted subject, first code and 3
        // hours are stored as typed.
        QCOMPARE(f.env.dm
                     ->QueryScalar(
                         u"select Subject || '/' || CNo4 || '/' || Hours from Course order by TimeStart"_s)
                     .toString(),
                 u"O'Neil 講座/A001/3"_s);

        // 12:00-15:00 touches the morning period and overlaps the afternoon one.
        f.enterPeriod(u"2024/05/01"_s, u"12:00"_s, u"15:00"_s, u"政府採購法"_s);
        f.click(u"確認"_s);
        // The overlap is refused with a message. The row stays in Insert and nothing more is
        // stored.
        QCOMPARE(f.env.prompter.texts(), QStringList{u"課程起訖時間請勿重疊 "_s});
        QCOMPARE(f.fm->state(), Tfm_Course::State::Insert); // left for correction
        QCOMPARE(f.storedCourses(), 2);
        f.click(u"取消"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);

        // The list shows both, in date and start order.
        QAbstractItemModel* model = f.fm->grid()->model();
        QCOMPARE(model->rowCount(), 2);
        // Column 2 holds the start time and column 1 the subject; the 09:00 row sorts first.
        QCOMPARE(model->index(0, 2).data().toString(), u"09:00"_s);
        QCOMPARE(model->index(1, 1).data().toString(), u"行政程序法"_s);

        // Closing rewrites the period-day string: courses on the first of three days only.
        f.click(u"離開"_s);
        QVERIFY(!f.fm->isVisible());
        QCOMPARE(f.env.dm->QueryScalar(u"select DateBet from Courses"_s).toString(), u"10"_s);

        // Reopened, the list is there again. Pictures of both pages go to TOLVIN_SHOTS when set.
        f.fm->FormActivate(f.key);
        f.fm->resize(1366, 768); // the smallest supported screen
        f.fm->show();
        QCOMPARE(f.fm->rowCount(), 2);
        for (int page : {1, 0}) {
            f.fm->pages()->setCurrentIndex(page);
            // SaveShot must return an image for each page.
            QVERIFY(!SaveShot(f.fm, u"fm_course_page%1"_s.arg(page)).isNull());
        }
    }

    void editDeleteAndNavigate()
    {
        Fixture f;
        CourseData morning;
        // A default CourseData lands on 2024/05/01, which is the first row after loading.
        AddCourse(*f.env.dm, f.key, morning);
        CourseData third;
        third.date = u"2024/05/03"_s;
        third.subject = u"第三天"_s;
        AddCourse(*f.env.dm, f.key, third);
        f.fm->FormActivate(f.key);
        QCOMPARE(f.fm->rowCount(), 2);

        // ▶| jumps to the last row and |◀ to the first.
        f.click(u"▶|"_s);
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/03"_s);
        f.click(u"|◀"_s);
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/01"_s);

        // Typing starts editing; "(" in the subject is refused.
        Fixture::typeInto(f.fm->subjectBox()->lineEdit(), u"法規(一)"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Edit);
        f.click(u"確認"_s);
        QCOMPARE(f.env.prompter.lastText(), u"系統限制課程名稱不得使用 ( 括號  "_s);
        // Scrolling away tries to store the row first; when refused, the edits and the row stay.
        f.click(u"▶"_s); // disabled while editing
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/01"_s);
        f.env.prompter.clear();
        const QRect second = f.fm->grid()->visualRect(f.fm->grid()->model()->index(1, 0));
        // Clicking the second grid row tries to store the edited row first. The refusal is shown
        // again, and the edits and the current row stay.
        QTest::mouseClick(f.fm->grid()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(f.env.prompter.texts(), QStringList{u"系統限制課程名稱不得使用 ( 括號  "_s});
        QCOMPARE(f.fm->state(), Tfm_Course::State::Edit);
        QCOMPARE(f.fm->subjectBox()->currentText(), u"法規(一)"_s);
        QCOMPARE(f.fm->grid()->currentIndex().row(), 0);
        Fixture::typeInto(f.fm->subjectBox()->lineEdit(), u"法規一"_s);
        f.click(u"確認"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
        QCOMPARE(f.env.dm->QueryScalar(u"select count(*) from Course where Subject = '法規一'"_s).toInt(), 1);

        // Delete asks by name; "取消" keeps the row, "刪除" removes it.
        f.env.prompter.clear();
        // The first click gets the prompter's default answer and the row stays. setNextAnswer(0)
        // then picks 刪除 for the second click.
        f.click(u" 刪除 "_s);
        QCOMPARE(f.env.prompter.lastText(), u"刪除這筆 課程名稱: 法規一 的資料? ??"_s);
        QCOMPARE(f.storedCourses(), 2);
        f.env.prompter.setNextAnswer(0);
        f.click(u" 刪除 "_s);
        QCOMPARE(f.storedCourses(), 1);
        QCOMPARE(f.fm->rowCount(), 1);
        // After the delete the remaining 05/03 row is shown.
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/03"_s);

        // Closing now marks only the last day.
        f.fm->close();
        // With only the 05/03 row left, the string marks just the third day: "001".
        QCOMPARE(f.env.dm->QueryScalar(u"select DateBet from Courses"_s).toString(), u"001"_s);
    }

    void fieldShortcuts()
    {
        Fixture f;
        PersonData lecturer;
        lecturer.id = u"B223456789"_s;
        lecturer.name = u"陳講師"_s;
        AddPerson(*f.env.dm, f.key, lecturer);
        // The test clock is set to 2024/05/02, the day the double-click fills in.
        f.env.clock.set(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));

        f.click(u"新增"_s);
        QTest::mouseDClick(f.fm->dateEdit(), Qt::LeftButton);
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/02"_s);

        // Right button: the date picker opens on the field's date; the confirmed day comes back.
        TDialog_Date* picker = f.screens->dialogDate.get();
        QDate shown;
        // Queued before the right click so that it runs once the picker's event loop has started.
        // It records the date the picker opened on, moves one day to the right and confirms.
        QTimer::singleShot(0, picker, [&] {
            shown = picker->calendar()->selectedDate();
            QTest::keyClick(picker->calendar(), Qt::Key_Right);
            QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        });
        QTest::mouseClick(f.fm->dateEdit(), Qt::RightButton);
        QCOMPARE(shown, QDate(2024, 5, 2));
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/03"_s);

        // Choosing a lecturer fills the ID from the roster; an unknown one empties it.
        Fixture::typeInto(f.fm->teacherBox()->lineEdit(), u"陳講師"_s);
        // A name found in the roster fills the ID; an unknown name clears it.
        QCOMPARE(f.fm->teacherIdEdit()->text(), u"B223456789"_s);
        Fixture::typeInto(f.fm->teacherBox()->lineEdit(), u"無名"_s);
        QCOMPARE(f.fm->teacherIdEdit()->text(), QString());
        Fixture::typeInto(f.fm->teacherBox()->lineEdit(), u"陳講師"_s);
        f.fm->teacherIdEdit()->clear();
        // Double-clicking an empty ID field fills it from the lecturer currently named in the box.
        QTest::mouseDClick(f.fm->teacherIdEdit(), Qt::LeftButton);
        QCOMPARE(f.fm->teacherIdEdit()->text(), u"B223456789"_s);

        // Leaving a break field with a wrong time warns and keeps the focus there.
        QLineEdit* noon = f.fm->timeEdit(u"noonRS"_s);
        // The window must be active for the focus checks below to hold.
        f.fm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.fm));
        Fixture::typeInto(noon, u"12:3"_s);
        QVERIFY(noon->hasFocus());
        QTest::keyClick(noon, Qt::Key_Tab);
        QCOMPARE(f.env.prompter.lastText(), u"時間格式有誤"_s);
        // The focus is taken back after the warning, which may happen later, so it is waited for.
        QTRY_VERIFY(noon->hasFocus());
        f.env.prompter.clear();
        Fixture::typeInto(noon, u"12:00"_s);
        QTest::keyClick(noon, Qt::Key_Tab);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        f.click(u"取消"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
    }

    // Entering the lecturer box and leaving it is no choice: the ID stays, nothing is edited,
    // and closing asks nothing. Each row's lecturer has a namesake with another ID in the roster.
    void leavingTheLecturerBoxChangesNothing()
    {
        Fixture f;
        CourseData first, second;
        second.date = u"2024/05/02"_s;
        AddCourse(*f.env.dm, f.key, first);
        AddCourse(*f.env.dm, f.key, second);
        RunSql(*f.env.dm, u"update Course set teacher = '王老師', teacherID = 'A123456789' where DateStart = '2024/05/01'"_s);
        RunSql(*f.env.dm, u"update Course set teacher = '林老師', teacherID = 'B223456789' where DateStart = '2024/05/02'"_s);
        // Namesakes with other IDs: a lookup by name on leaving the box would replace the stored
        // ID.
        AddPerson(*f.env.dm, f.key, {u"Z100000001"_s, u"王老師"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"Z100000002"_s, u"林老師"_s, {}, {}, u"學員"_s});
        f.fm->FormActivate(f.key);
        f.fm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.fm));
        f.fm->pages()->setCurrentIndex(1);
        // Visits the first and the last row in turn.
        for (const QString& move : {u"|◀"_s, u"▶|"_s}) {
            f.click(move);
            const QString id = f.fm->teacherIdEdit()->text();
            f.fm->teacherBox()->setFocus();
            QTRY_VERIFY(f.fm->teacherBox()->hasFocus());
            f.fm->hoursEdit()->setFocus();
            QTRY_VERIFY(f.fm->hoursEdit()->hasFocus());
            // The ID is unchanged and the screen is still in Browse.
            QCOMPARE(f.fm->teacherIdEdit()->text(), id);
            QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
        }
        f.fm->close();
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.env.dm->QueryColumnList(u"teacherID"_s, u"select teacherID from Course order by DateStart"_s),
                 (QStringList{u"A123456789"_s, u"B223456789"_s}));
    }

    // A lecturer given on a period joins the roster once.
    void lecturerJoinsRoster()
    {
        Fixture f;
        f.enterPeriod(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s, u"講座"_s);
        Fixture::typeInto(f.fm->teacherBox()->lineEdit(), u"林老師"_s);
        Fixture::typeInto(f.fm->teacherIdEdit(), u"A123456789"_s);
        f.click(u"確認"_s);
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        // A second edit and save of the same period checks that the lecturer is not added to the
        // roster again.
        f.click(u"修改"_s);
        Fixture::typeInto(f.fm->hoursEdit(), u"2"_s);
        f.click(u"確認"_s);
        QCOMPARE(
            f.env.dm
                ->QueryScalar(u"select count(*) from Booking where ID = 'A123456789' and JOBTYPE = '講師'"_s)
                .toInt(),
            1);
    }

    // Closing with a refused row keeps the screen open to correct it.
    void closeWithRefusedRowStays()
    {
        Fixture f;
        // "2024/5/1" is not a valid date form, so the close tries to store the row, fails and
        // keeps the screen open.
        f.enterPeriod(u"2024/5/1"_s, u"09:00"_s, u"12:00"_s, u"講座"_s);
        f.fm->close();
        QVERIFY(f.fm->isVisible());
        QCOMPARE(f.env.prompter.lastText(), u"請輸入正確日期"_s);
        Fixture::typeInto(f.fm->dateEdit(), u"2024/05/01"_s);
        // Once the date is corrected, closing stores the row and hides the screen.
        f.fm->close();
        QVERIFY(!f.fm->isVisible());
        QCOMPARE(f.storedCourses(), 1);
    }

    // A new row nobody typed into is dropped when the screen moves on or closes; it is no
    // refused period to correct.
    void untouchedNewRowIsDropped_data()
    {
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<int>("row"); // grid row clicked
        QTest::newRow("grid row") << u"grid row"_s << 1;
        QTest::newRow("grid row current before") << u"grid row"_s << 0;
        QTest::newRow("title click") << u"title click"_s << 0;
        QTest::newRow("close") << u"close"_s << 0;
    }
    void untouchedNewRowIsDropped()
    {
        QFETCH(QString, leaveBy);
        QFETCH(int, row);
        Fixture f;
        AddCourse(*f.env.dm, f.key, CourseData{});
        CourseData third;
        third.date = u"2024/05/03"_s;
        AddCourse(*f.env.dm, f.key, third);
        f.fm->FormActivate(f.key);
        f.click(u"新增"_s);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Insert);
        // Back to the list page so that the grid can be clicked.
        f.fm->pages()->setCurrentIndex(0);
        QTableView* grid = f.fm->grid();
        if (leaveBy == u"grid row"_s)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
        else if (leaveBy == u"title click"_s)
            QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(grid->columnViewportPosition(1) + 5, 5));
        else
            f.fm->close();
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
        QCOMPARE(f.storedCourses(), 2);
        // Only a close hides the screen. Every way of leaving drops the untouched row and returns
        // to Browse without a message.
        QCOMPARE(f.fm->isVisible(), leaveBy != u"close"_s);
        // Row 1 is the 05/03 course. Row 0, which was current before 新增, shows 05/01.
        QCOMPARE(f.fm->dateEdit()->text(), row == 1 ? u"2024/05/03"_s : u"2024/05/01"_s);
        QCOMPARE(f.fm->grid()->currentIndex().row(), row);
    }

    // A new row stored by clicking another row lands among the others; the clicked row is shown.
    void storedNewRowThenTheClickedRow()
    {
        Fixture f;
        AddCourse(*f.env.dm, f.key, CourseData{});
        CourseData third;
        third.date = u"2024/05/03"_s;
        AddCourse(*f.env.dm, f.key, third);
        f.fm->FormActivate(f.key);
        f.enterPeriod(u"2024/05/02"_s, u"13:00"_s, u"16:00"_s, u"第二天"_s);
        f.fm->pages()->setCurrentIndex(0);
        QTableView* grid = f.fm->grid();
        // Clicking the 05/03 row stores the new 05/02 row first without a message.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(f.env.prompter.texts(), QStringList{});
        QCOMPARE(f.storedCourses(), 3);
        QCOMPARE(f.fm->state(), Tfm_Course::State::Browse);
        QCOMPARE(f.fm->dateEdit()->text(), u"2024/05/03"_s);
        // Sorted by date, the new row takes index 1, so the clicked 05/03 row is now at index 2
        // and is the one shown.
        QCOMPARE(grid->currentIndex().row(), 2);
    }

    void geometryIsKept()
    {
        Fixture f;
        f.fm->resize(800, 500);
        f.fm->close();
        // Closing writes the width and height as text under FormSize, with keys fm_Course_width
        // and fm_Course_height.
        QCOMPARE(f.env.settings->ReadSetting(u"FormSize"_s, u"fm_Course_width"_s, QString(), QString()),
                 u"800"_s);
        QCOMPARE(f.env.settings->ReadSetting(u"FormSize"_s, u"fm_Course_height"_s, QString(), QString()),
                 u"500"_s);
    }
};

// The .moc include below supplies the meta-object code for this Q_OBJECT class, which is declared
// in a .cpp file.
TOLVIN_TEST(TestFmCourse)
#include "tst_fmcourse.moc"
