/*
 * Tests the workshop date, period and course pickers. The first group calls the pure helpers
 * directly (PeriodEntries, BuildPeriodChoice, PickerStartDate, ParseCourseEntry, CourseEntries)
 * with data-driven rows. The second group drives TDialog_Date, Tdialog_dateProce and
 * Tdialog_course through their widgets. Each dialog test builds a TestEnv that supplies the
 * database, settings, shared state and a settable clock. The dialogs read their inputs from
 * env.state fields set before show or openFor, and write their results back to env.state, where
 * the tests check them after confirm or reject.
 */
#include "Fun/DateText.h"
#include "Fun/Settings.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "workshop/PeriodDates.h"
#include "workshop/Pickers.h"
#include "workshop/ui/TDialog_Date.h"
#include "workshop/ui/Tdialog_course.h"
#include "workshop/ui/Tdialog_dateProce.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{
// Builds a workshop with only the end date set and every other field left at its default, which is
// enough for AddWorkshop to give a key that courses can hang off.
WorkshopData workshopUntil(const QString& dateEnd)
{
    WorkshopData w;
    w.dateEnd = dateEnd;
    return w;
}

} // namespace

// Qt Test runs each private slot as one test, and runs its matching _data slot first to build the
// rows.
class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    // Entries use the ROC year, so 2024 becomes 2024 − 1911 = 113, followed by the weekday in
    // parentheses. The days string holds one character per day, and a '1' keeps that day. In "101"
    // over 1–3 May, the 2nd is dropped. A range of one or two days lists every day whatever the
    // string holds. Days past the end of a short string count as off: "11" over 4–7 May keeps only
    // the 4th and 5th.
    void periodEntries_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("three days, middle one off") << u"2024/05/01"_s << u"2024/05/03"_s << u"101"_s
                                                    << QStringList{u"1130501(三)"_s, u"1130503(五)"_s};
        QTest::newRow("two days list both whatever the string")
            << u"2024/05/01"_s << u"2024/05/02"_s << u"00"_s
            << QStringList{u"1130501(三)"_s, u"1130502(四)"_s};
        QTest::newRow("short string counts as off") << u"2024/05/04"_s << u"2024/05/07"_s << u"11"_s
                                                    << QStringList{u"1130504(六)"_s, u"1130505(日)"_s};
        QTest::newRow("one day") << u"2024/05/01"_s << u"2024/05/01"_s << QString()
                                 << QStringList{u"1130501(三)"_s};
    }
    // Dates are parsed as yyyy/MM/dd before being passed in, so the helper itself never sees the
    // text form.
    void periodEntries()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, days);
        QFETCH(QStringList, entries);
        QCOMPARE(PeriodEntries(QDate::fromString(from, u"yyyy/MM/dd"_s),
                               QDate::fromString(to, u"yyyy/MM/dd"_s), days),
                 entries);
    }

    // The date list prefixes each chosen entry with "::" and drops its weekday. The header starts
    // with six spaces, then adds five spaces plus day-of-month and weekday for each day. A from
    // later than the to yields an empty list and leaves only the six leading spaces.
    void periodChoice_data()
    {
        QTest::addColumn<QString>("chosenFrom");
        QTest::addColumn<QString>("chosenTo");
        QTest::addColumn<QString>("dateList");
        QTest::addColumn<QString>("header");
        const QString six(6, u' '), five(5, u' ');
        QTest::newRow("from = to lists one day")
            << u"1130502(四)"_s << u"1130502(四)"_s << u"::1130502"_s << six + five + u"02(四)"_s;
        QTest::newRow("range") << u"1130501(三)"_s << u"1130503(五)"_s << u"::1130501::1130502::1130503"_s
                               << six + five + u"01(三)"_s + five + u"02(四)"_s + five + u"03(五)"_s;
        QTest::newRow("reversed gives nothing") << u"1130503(五)"_s << u"1130501(三)"_s << QString() << six;
    }
    // The chosen endpoints are always entries of this fixed three-day list, so BuildPeriodChoice
    // picks the span between their positions in it.
    void periodChoice()
    {
        QFETCH(QString, chosenFrom);
        QFETCH(QString, chosenTo);
        QFETCH(QString, dateList);
        QFETCH(QString, header);
        const QStringList entries{u"1130501(三)"_s, u"1130502(四)"_s, u"1130503(五)"_s};
        const PeriodChoice c = BuildPeriodChoice(entries, chosenFrom, chosenTo);
        QCOMPARE(c.dateList, dateList);
        QCOMPARE(c.dayHeader, header);
    }

    // Today is 15 June 2024, matching the clock set below. Empty text, text too short after
    // trimming (" 11305 " leaves five characters) and text that is not a valid date all fall back
    // to today. YYYMMDD reads an ROC date, and an empty format reads yyyy/MM/dd.
    void pickerStartDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("date");
        const QDate today(2024, 6, 15);
        QTest::newRow("empty") << QString() << QString() << today;
        QTest::newRow("short") << u" 11305 "_s << u"YYYMMDD"_s << today;
        QTest::newRow("ROC") << u"1130501"_s << u"YYYMMDD"_s << QDate(2024, 5, 1);
        QTest::newRow("plain") << u"2024/05/03"_s << QString() << QDate(2024, 5, 3);
        QTest::newRow("not a date") << u"2024/13/45"_s << QString() << today;
    }
    void pickerStartDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDate, date);
        // The clock is fixed so that the fallback rows have a known "today" to compare against.
        SettableClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        QCOMPARE(PickerStartDate(text, format, clock), date);
    }

    // An entry is code:yyyy/MM/dd(start-end):subject. The code result joins the course code and
    // the start time. The sign key puts the first 11 characters of the workshop key in front of
    // that code. Any further colon-separated fields (":x:y") are ignored, and a five-character
    // course code is kept whole.
    void courseEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("signKey");
        QTest::addColumn<QString>("date");
        QTest::newRow("four-character code") << u"A001:2024/05/01(09:00-12:00):法規"_s << u"A00109:00"_s
                                             << u"11300000001A00109:00"_s << u"1130501(三)"_s;
        QTest::newRow("longer code") << u"B0012:2024/05/03(13:30-16:30):x:y"_s << u"B001213:30"_s
                                     << u"11300000001B001213:30"_s << u"1130503(五)"_s;
    }
    void courseEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        QFETCH(QString, signKey);
        QFETCH(QString, date);
        // The clock keeps its default time because none of the expected values depend on today.
        SettableClock clock;
        const CourseEntryChoice c = ParseCourseEntry(entry, u"1130000000101"_s, clock);
        QCOMPARE(c.code, code);
        QCOMPARE(c.signKey, signKey);
        QCOMPARE(c.dateText, date);
    }


    // Entries come back sorted by date, so the 1 May course added second is listed first. A course
    // attached to another workshop key is left out. The apostrophe in the subject must survive the
    // database round trip. Period without a code argument gives A001, and the default subject is
    // 法規概論.
    void courseEntriesFromDatabase()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm, workshopUntil(u"2024/05/02"_s));
        AddCourse(*env.dm, key, Period(u"2024/05/02"_s, u"09:00"_s, u"12:00"_s, u"A002"_s));
        CourseData quoted = Period(u"2024/05/01"_s, u"13:00"_s, u"16:00"_s);
        quoted.subject = u"O'Neil 講座"_s;
        AddCourse(*env.dm, key, quoted);
        AddCourse(*env.dm, u"9999999999900"_s, {});
        QCOMPARE(CourseEntries(*env.dm, key), (QStringList{u"A001:2024/05/01(13:00-16:00):O'Neil 講座"_s,
                                                           u"A002:2024/05/02(09:00-12:00):法規概論"_s}));
    }

    // --- Date picker, driven through its widgets ---

    void datePickerKeysAndConfirm()
    {
        TestEnv env;
        TDialog_Date dlg(*env.ctx);
        dlg.openFor(QDate(2024, 5, 1));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.windowTitle(), u"日期選擇"_s);
        QCalendarWidget* cal = dlg.calendar();
        QCOMPARE(cal->selectedDate(), QDate(2024, 5, 1));
        auto* view = cal->findChild<QTableView*>();
        QVERIFY(view);
        // The arrow keys are sent to the calendar's inner table view, which steps one day for
        // Right and seven days for Down. The Up and Left clicks below go to the calendar itself
        // and move the selection the same way.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(cal->selectedDate(), QDate(2024, 5, 2));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(cal->selectedDate(), QDate(2024, 5, 9));
        QTest::keyClick(cal, Qt::Key_Up);
        QCOMPARE(cal->selectedDate(), QDate(2024, 5, 2));
        QTest::keyClick(cal, Qt::Key_Left);
        QCOMPARE(cal->selectedDate(), QDate(2024, 5, 1));
        QTest::mouseClick(dlg.yearForwardButton(), Qt::LeftButton);
        QCOMPARE(cal->selectedDate(), QDate(2025, 5, 1));
        // The year buttons move by 365 days. From 2025/05/01, the first back click lands on
        // 2024/05/01. The second crosses 29 February 2024 and so stops at 2023/05/02.
        QTest::mouseClick(dlg.yearBackButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.yearBackButton(), Qt::LeftButton);
        QCOMPARE(cal->selectedDate(), QDate(2023, 5, 2)); // 2024 is a leap year: 365 days are not a year
        QCOMPARE(dlg.yearBackButton()->text(), u"年"_s);

        // Confirming closes the dialog and stores the date in both the dialog and the process-wide
        // env.state.pickedDate.
        QTest::mouseClick(dlg.confirmButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.confirmed());
        QCOMPARE(dlg.pickedDate(), QDate(2023, 5, 2));
        QCOMPARE(env.state.pickedDate, QDate(2023, 5, 2));
        // Closing writes the four geometry keys.
        QVERIFY(!env.settings->ReadSetting(u"FormSize"_s, u"Dialog_Date_width"_s, QString(), QString())
                     .isEmpty());
        QVERIFY(
            !env.settings->ReadSetting(u"FormSize"_s, u"Dialog_Date_top"_s, QString(), QString()).isEmpty());
    }

    void datePickerDoubleClickAndCancel()
    {
        TestEnv env;
        // The width is written under "Dialog_Date_Width" with a capital W, and the size check
        // below expects the dialog to honour it along with the height.
        env.settings->WriteSetting(u"FormSize"_s, u"Dialog_Date_height"_s, u"320"_s);
        env.settings->WriteSetting(u"FormSize"_s, u"Dialog_Date_Width"_s, u"360"_s);
        TDialog_Date dlg(*env.ctx);
        dlg.openFor(QDate(2024, 5, 10));
        QCOMPARE(dlg.size(), QSize(360, 320));
        // Rejecting leaves the shared picked date invalid, so callers can tell that no date was
        // chosen.
        dlg.reject();
        QVERIFY(!dlg.confirmed());
        QVERIFY(!env.state.pickedDate.isValid());

        dlg.openFor(QDate(2024, 5, 10));
        auto* view = dlg.calendar()->findChild<QTableView*>();
        // The current index is the cell for the opened date, so double-clicking its centre picks
        // 10 May. The double-click both confirms and closes without the confirm button.
        const QRect cell = view->visualRect(view->currentIndex());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(dlg.confirmed());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(env.state.pickedDate, QDate(2024, 5, 10));
    }

    // The text form, with a timer answering the modal loop.
    void datePickerRocRoundTrip()
    {
        TestEnv env;
        TDialog_Date dlg(*env.ctx);
        QDate shown;
        // A zero-delay timer fires only once execForText has entered its modal loop. This lets the
        // lambda inspect and drive the dialog while it is open. The forward and back clicks cancel
        // out at 2024/05/01 before the date is set directly.
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.calendar()->selectedDate();
            QTest::mouseClick(dlg.yearForwardButton(), Qt::LeftButton);
            QTest::mouseClick(dlg.yearBackButton(), Qt::LeftButton);
            dlg.calendar()->setSelectedDate(QDate(2024, 5, 3));
            QTest::mouseClick(dlg.confirmButton(), Qt::LeftButton);
        });
        QString text = u"1130501"_s;
        // The shared format is set to a different value here to show that execForText applies its
        // own format only while it runs and restores the caller's value afterwards.
        env.state.PickerDateFormat = u"YYYY/MM/DD"_s;
        // The text is read with the given ROC format, so "1130501" opens on 1 May 2024. The picked
        // date is written back into the same variable in that format.
        QVERIFY(dlg.execForText(text, u"YYYMMDD"_s));
        QCOMPARE(shown, QDate(2024, 5, 1));
        QCOMPARE(text, u"1130503"_s);
        // The process-wide values: the chosen text, and the format put back for other callers.
        QCOMPARE(env.state.PickedDateText, u"1130503"_s);
        QCOMPARE(env.state.PickerDateFormat, u"YYYY/MM/DD"_s);

        // Left without confirming: the text stays; a short text opens on today.
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.calendar()->selectedDate();
            dlg.reject();
        });
        // Five characters are too short to be a date, so the calendar opens on the clock's today.
        // On reject the text is left untouched and execForText returns false.
        QString shortText = u"11305"_s;
        QVERIFY(!dlg.execForText(shortText, u"YYYMMDD"_s));
        QCOMPARE(shortText, u"11305"_s);
        QCOMPARE(shown, env.clock.today());
    }

    // --- Period picker ---

    void periodPickerRange()
    {
        TestEnv env;
        env.state.PeriodFrom = u"2024/05/01"_s;
        env.state.PeriodTo = u"2024/05/03"_s;
        env.state.PeriodDays = u"101"_s;
        // PRT2 shows both lists. With days "101", only 1 and 3 May become entries, so the from
        // list holds two items.
        env.state.PeriodMode = u"PRT2"_s;
        Tdialog_dateProce dlg(*env.ctx);
        dlg.show();
        // Showing the dialog sets the chosen-from value to "abort". That value marks "not
        // confirmed" until OK writes real choices.
        QCOMPARE(env.state.PeriodChosenFrom, u"abort"_s);
        QVERIFY(dlg.rangePanel()->isVisible());
        QCOMPARE(dlg.rangeLabel()->text(), u"日期：2024/05/01～2024/05/03"_s);
        QCOMPARE(dlg.fromList()->count(), 2);
        QCOMPARE(dlg.fromList()->currentText(), u"1130501(三)"_s);
        QCOMPARE(dlg.toList()->currentText(), u"1130503(五)"_s);
        QVERIFY(dlg.toList()->isVisible());
        QVERIFY(dlg.fromList()->isEnabled());
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(env.state.PeriodChosenFrom, u"1130501(三)"_s);
        QCOMPARE(env.state.PeriodChosenTo, u"1130503(五)"_s);
        // The skipped 2 May is missing from both the date list and the header, because only the
        // entries offered in the lists are spanned.
        QCOMPARE(env.state.PeriodDateList, u"::1130501::1130503"_s);
        QCOMPARE(env.state.PeriodDayHeader, u"           01(三)     03(五)"_s);

        // Showing it again starts over: not confirmed yet.
        dlg.show();
        QCOMPARE(env.state.PeriodChosenFrom, u"abort"_s);
        dlg.reject();
        QCOMPARE(env.state.PeriodChosenFrom, u"abort"_s);
    }

    // Each mode sets whether the to list is shown, whether the from list can be edited, and which
    // list the today button fills. In PRT1 today lands in from and the to list shows the same day.
    // In PRT2 and PRT5 it lands in to and from keeps the first day.
    void periodPickerModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("toShown");
        QTest::addColumn<bool>("fromEnabled");
        QTest::addColumn<bool>("todayIntoFrom");
        QTest::newRow("PRT1") << u"PRT1"_s << false << true << true;
        QTest::newRow("PRT2") << u"PRT2"_s << true << true << false;
        QTest::newRow("PRT5") << u"PRT5"_s << true << false << false;
    }
    void periodPickerModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, toShown);
        QFETCH(bool, fromEnabled);
        QFETCH(bool, todayIntoFrom);
        TestEnv env;
        // The clock is set to 2 May so that the today button picks a day inside the two-day range.
        env.clock.set(QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
        env.state.PeriodFrom = u"2024/05/01"_s;
        env.state.PeriodTo = u"2024/05/02"_s;
        env.state.PeriodMode = mode;
        Tdialog_dateProce dlg(*env.ctx);
        dlg.show();
        QCOMPARE(dlg.toList()->isVisible(), toShown);
        QCOMPARE(dlg.fromList()->isEnabled(), fromEnabled);
        // PeriodDays is left empty, yet both days are listed, because a two-day range ignores the
        // days string.
        QCOMPARE(dlg.toList()->count(), 2);
        QTest::mouseClick(dlg.todayButton(), Qt::LeftButton);
        QComboBox* target = todayIntoFrom ? dlg.fromList() : dlg.toList();
        QComboBox* other = todayIntoFrom ? dlg.toList() : dlg.fromList();
        QCOMPARE(target->currentText(), u"1130502(四)"_s);
        QCOMPARE(other->currentText(), todayIntoFrom ? u"1130502(四)"_s : u"1130501(三)"_s);
        dlg.reject();
    }

    void periodPickerOneDay()
    {
        TestEnv env;
        env.state.PeriodFrom = u"2024/05/01"_s;
        env.state.PeriodTo = u"2024/05/01"_s;
        env.state.PeriodMode = u"PRT2"_s;
        Tdialog_dateProce dlg(*env.ctx);
        dlg.show();
        // A one-day range hides the range panel and fills no list entries. Both lists still show
        // the plain yyyy/MM/dd text, and that text is what OK stores.
        QVERIFY(!dlg.rangePanel()->isVisible());
        QCOMPARE(dlg.fromList()->count(), 0);
        QCOMPARE(dlg.fromList()->currentText(), u"2024/05/01"_s);
        QCOMPARE(dlg.toList()->currentText(), u"2024/05/01"_s);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QCOMPARE(env.state.PeriodChosenFrom, u"2024/05/01"_s);
        // The stored plain date is not an ROC entry, so the choice spans nothing. The list stays
        // empty and the header is only the six leading spaces.
        QCOMPARE(env.state.PeriodDateList, QString());
        QCOMPARE(env.state.PeriodDayHeader, QString(6, u' '));
    }

    // --- Course picker ---

    void coursePicker()
    {
        TestEnv env;
        const QString key = AddWorkshop(*env.dm, workshopUntil(u"2024/05/02"_s));
        AddCourse(*env.dm, key, Period(u"2024/05/01"_s, u"09:00"_s, u"12:00"_s));
        AddCourse(*env.dm, key, Period(u"2024/05/02"_s, u"13:00"_s, u"16:00"_s, u"A003"_s));
        env.state.currentWorkshopKey = key;
        // The first and last report days feed only the range label, while the courses shown come
        // from the workshop key.
        env.state.ReportFirstDay = u"2024/05/01"_s;
        env.state.ReportLastDay = u"2024/05/02"_s;

        Tdialog_course dlg(*env.ctx);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), u"課程選擇"_s);
        QCOMPARE(env.state.PickedCourseDate, u"abort"_s);
        QCOMPARE(dlg.rangeLabel()->text(), u"日期：2024/05/01～2024/05/02"_s);
        QCOMPARE(dlg.courseList()->count(), 2);
        QCOMPARE(dlg.courseList()->placeholderText(), u"至少選1個課程"_s);

        // Nothing chosen: "OK" returns nothing and the picker stays.
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(env.state.PickedCourseDate, u"abort"_s);

        dlg.courseList()->setFocus();
        // The list opens with no course chosen, so the first Down reaches the 09:00 course and the
        // second reaches the 13:00 course, A003, at index 1.
        QTest::keyClick(dlg.courseList(), Qt::Key_Down);
        QTest::keyClick(dlg.courseList(), Qt::Key_Down);
        QCOMPARE(dlg.courseList()->currentIndex(), 1);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // The picked code, sign key and ROC date follow the same shape as ParseCourseEntry's
        // output for this course.
        QCOMPARE(env.state.PickedCourseCode, u"A00313:00"_s);
        QCOMPARE(env.state.PickedCourseSignKey, u"11300000001A00313:00"_s);
        QCOMPARE(env.state.PickedCourseDate, u"1130502(四)"_s);
    }
};

// Registers the suite with the project's test runner. The moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
TOLVIN_TEST(TestPickers)
#include "tst_pickers.moc"
