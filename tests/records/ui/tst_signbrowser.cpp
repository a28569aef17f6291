/*
 * Checks the sign browser against a small built data set, and its booking screen through the GUI.
 * BrowserFixture makes a workshop and a second echelon of the same course number, fixes the clock
 * and binds a SignBrowser to the first workshop's key. addSigns then stores six signs, five of
 * them under the course number and one under another. TestSignBrowser drives the query, count,
 * photo-path, sort and edit calls and reads the rows back through SignBrowserModel.
 * TestSignBrowserScreen opens TfmPSIO_Booking on the same data and clicks through search, photo,
 * sort, in-place edit, delete, help and leave in one ordered pass, each step relying on the state
 * the step before left.
 */
#include "Fun/SettingKeys.h"
#include "admin/ui/TFm_Help.h"
#include "app/ui/Screens.h"
#include "kiosk/PhotoFiles.h"
#include "records/SignBrowser.h"
#include "records/SignBrowserModel.h"
#include "records/ui/TfmPSIO_Booking.h"
#include "workshop/ui/TDialog_Date.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The course number shared by both fixture workshops and by five of the six signs of addSigns.
const QString kCourseId = u"11300000001"_s;

struct BrowserFixture {
    TestEnv env;
    QString key;
    // Declared after env so that it is built from env's context; members are initialised in
    // declaration order.
    SignBrowser browser{*env.ctx};

    BrowserFixture()
    {
        WorkshopData data;
        data.courseId = kCourseId;
        // Only the first workshop's key is kept. The second workshop, echelon 02 of the same
        // course number, gets no key of its own here, but signs under it still match the course
        // number.
        key = AddWorkshop(*env.dm, data);
        data.echelon = u"02"_s;
        AddWorkshop(*env.dm, data);
        browser.setWorkshopKey(key);
        // Fixed clock. The screen's date shortcut fills 1130502 from it, that is the year minus
        // 1911 followed by month and day.
        env.clock.set(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
    }

    QList<SearchInput> inputs(const QList<SearchInput>& more = {}) const
    {
        // Every query is anchored on the course number through INDEX_KEY, with extra inputs
        // appended after it, so callers can add filters but not drop this one.
        return QList<SearchInput>{{u"INDEX_KEY"_s, kCourseId}} + more;
    }

    // Values of `field` of every row of the statement.
    QStringList column(const SqlCondition& statement, const QString& field)
    {
        SignBrowserModel model;
        // A failing statement is only logged with its SQL; the comparison that follows then
        // reports the mismatch.
        if (!model.run(statement, env.dm->Con1()))
            qWarning() << model.lastError().text() << statement.sql;
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.append(model.value(r, field).toString());
        return out;
    }

    // Signs of two courses of the workshop, another echelon and another workshop number.
    void addSigns()
    {
        // Two persons. E00001 has card C1; E00002 has card C2 and an apostrophe in the name, for
        // the quoting cases.
        AddPerson(*env.dm, key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, u"C1"_s, u"學員"_s});
        AddPerson(*env.dm, key, {u"B223456789"_s, u"O'Neil"_s, u"E00002"_s, u"C2"_s, u"學員"_s});
        // Sign keys are course number, course code and start time: course1 is A001 at 09:00 and
        // course2 is A002 at 13:30.
        const QString course1 = kCourseId + u"A00109:00"_s, course2 = kCourseId + u"A00213:30"_s;
        // After the key come the identifier, the date, an HHMMSS time, the kind and the way. All
        // times differ, so IOTIME alone tells the rows apart.
        AddSign(*env.dm, course1, u"E00001"_s, u"1130501"_s, u"085501"_s, u"0"_s, u"KB"_s);
        AddSign(*env.dm, course1, u"E00002"_s, u"1130501"_s, u"085702"_s, u"0"_s, u"SC"_s);
        AddSign(*env.dm, course1, u"E00001"_s, u"1130501"_s, u"120101"_s, u"1"_s, u"SR"_s);
        AddSign(*env.dm, course2, u"E00002"_s, u"1130430"_s, u"132000"_s, u"2"_s, u"IT"_s);
        // Under the echelon-02 key, which still starts with the course number, so the 183000 sign
        // is listed in course-number queries.
        AddSign(*env.dm, kCourseId + u"02"_s, u"E00001"_s, u"1130601"_s, u"183000"_s, u"4"_s, u"KB"_s);
        // A different course number. It never appears in the workshop's results, and only a count
        // without inputs includes it.
        AddSign(*env.dm, u"11300000009A00109:00"_s, u"E00001"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s);
    }
};

} // namespace

class TestSignBrowser : public QObject
{
    Q_OBJECT
private slots:
    void workshopNumberListsEverySignInRidOrder()
    {
        BrowserFixture f;
        f.addSigns();
        // The browser reports the bare course number of the key it was given.
        QCOMPARE(f.browser.courseId(), kCourseId);
        // Five of the six signs, in insertion order: the echelon-02 sign is included, while the
        // other course number's 090000 sign is not.
        QCOMPARE(f.column(f.browser.query(f.inputs()), u"IOTIME"_s),
                 (QStringList{u"085501"_s, u"085702"_s, u"120101"_s, u"132000"_s, u"183000"_s}));
    }

    // Each row pairs a search field with a value and the IOTIME list it must produce.
    void searchFields_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("times");
        // A leading "=" asks for the whole value. Without it a date acts as a prefix, so "11304"
        // picks only the April sign.
        QTest::newRow("exact day") << u"IODATE"_s << u"=1130501"_s
                                   << QStringList{u"085501"_s, u"085702"_s, u"120101"_s};
        QTest::newRow("month") << u"IODATE"_s << u"11304"_s << QStringList{u"132000"_s};
        // Kind 0 has three signs in all, but one of them belongs to the other course number.
        QTest::newRow("kind combo") << u"IOTYPE"_s << u"0"_s << QStringList{u"085501"_s, u"085702"_s};
        QTest::newRow("way") << u"IOWay"_s << u"SR"_s << QStringList{u"120101"_s};
        // Names are looked up in Booking and matched from their start: these are every E00001 sign
        // under the course number.
        QTest::newRow("name begins with") << u"Booking->NAME"_s << u"王"_s
                                          << QStringList{u"085501"_s, u"120101"_s, u"183000"_s};
        // The apostrophe is searched as text, and both E00002 signs match.
        QTest::newRow("name with a quote") << u"Booking->NAME"_s << u"O'Ne"_s
                                           << QStringList{u"085702"_s, u"132000"_s};
        // A quote in a plain field must give an empty list rather than unrelated rows.
        QTest::newRow("quote in a plain field") << u"IDNO"_s << u"E'"_s << QStringList{};
    }
    void searchFields()
    {
        QFETCH(QString, hint);
        QFETCH(QString, value);
        QFETCH(QStringList, times);
        BrowserFixture f;
        f.addSigns();
        QCOMPARE(f.column(f.browser.query(f.inputs({{hint, value}})), u"IOTIME"_s), times);
    }

    void nameThroughKeyColumn()
    {
        // With the national ID as stored identifier, names match through Booking.ID.
        BrowserFixture f;
        // With this setting the browser links signs to Booking by ID instead of IDNO, which
        // keyColumn reports as "ID".
        f.env.settings->write(Keys::IdStoreKind, u"身分證字號"_s);
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        // Stored under the national ID: this is the one sign the name search can reach.
        AddSign(*f.env.dm, kCourseId + u"A00109:00"_s, u"A123456789"_s, u"1130501"_s, u"085501"_s, u"0"_s);
        // Stored under the employee number, which does not link to the person in this mode, so it
        // is left out.
        AddSign(*f.env.dm, kCourseId + u"A00109:00"_s, u"E00001"_s, u"1130501"_s, u"085601"_s, u"0"_s);
        QCOMPARE(f.browser.keyColumn(), u"ID"_s);
        const auto inputs = f.inputs({{u"Booking->NAME"_s, u"王"_s}});
        QCOMPARE(f.column(f.browser.query(inputs), u"IOTIME"_s), QStringList{u"085501"_s});
        QCOMPARE(f.column(f.browser.query(inputs), u"NameLookup"_s), QStringList{u"王小明"_s});
        // The counts follow the same key column as the list.
        QCOMPARE(f.browser.count(inputs, u"0"_s), 1);
    }

    void countLabels()
    {
        BrowserFixture f;
        f.addSigns();
        // Six labels, one for each of kinds 0 to 5. Kind 0 has 085501 and 085702, kind 1 has
        // 120101, kind 2 has 132000 and kind 4 has 183000; kinds 3 and 5 have none.
        QCOMPARE(f.browser.countLabels(f.inputs()),
                 (QStringList{u"簽到(2)"_s, u"簽退(1)"_s, u"午到(1)"_s, u"午退(0)"_s, u"晚到(1)"_s, u"晚退(0)"_s}));
        // The counts follow the name filter: E00002 has one kind-0 sign (085702) and one kind-2
        // sign (132000).
        QCOMPARE(f.browser.countLabels(f.inputs({{u"Booking->NAME"_s, u"O'Neil"_s}})),
                 (QStringList{u"簽到(1)"_s, u"簽退(0)"_s, u"午到(1)"_s, u"午退(0)"_s, u"晚到(0)"_s, u"晚退(0)"_s}));
        // Without any search input every sign counts.
        QCOMPARE(f.browser.count({}, u"0"_s), 3);
    }

    void calculatedAndLookupFields()
    {
        BrowserFixture f;
        f.addSigns();
        // One statement serves every column read below, so all the lists share the row order of
        // the first test.
        const SqlCondition s = f.browser.query(f.inputs());
        QCOMPARE(f.column(s, u"IotypeCal"_s), (QStringList{u"簽到"_s, u"簽到"_s, u"簽退"_s, u"午到"_s, u"晚到"_s}));
        // Ways KB and SC get labels, while SR and IT come back empty.
        QCOMPARE(f.column(s, u"IOWAYCal"_s), (QStringList{u"鍵盤"_s, u"螢幕"_s, QString(), QString(), u"鍵盤"_s}));
        // The identifier E00001 is shown as *****1.
        QCOMPARE(f.column(s, u"CalID"_s).first(), u"*****1"_s);
        // IODATE 1130501 becomes 2024-05-01: 113 + 1911 = 2024.
        QCOMPARE(f.column(s, u"IODateCal"_s).first(), u"2024-05-01"_s);
        QCOMPARE(f.column(s, u"NameLookup"_s),
                 (QStringList{u"王小明"_s, u"O'Neil"_s, u"王小明"_s, u"O'Neil"_s, u"王小明"_s}));
        QCOMPARE(f.column(s, u"CardLookup"_s).first(), u"C1"_s);
        // Items are "code:label"; kind 4 sits at index 5, one past its code.
        QCOMPARE(SignBrowser::kindItems().at(5), u"4:晚到"_s);
        QCOMPARE(SignBrowser::wayItems(), (QStringList{QString(), u"SR:感應"_s, u"SC:螢幕"_s, u"KB:鍵盤"_s}));
    }

    void photoPath_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("subFolder");
        // The year-month rule takes the first five characters of the date, so 1130515 gives 11305.
        QTest::newRow("year and month") << u"年月"_s << u"11305"_s;
        // The course-number rule uses the course number with a PIC folder under it.
        QTest::newRow("workshop number") << u"課程編號"_s << kCourseId + u"/PIC"_s;
    }
    void photoPath()
    {
        QFETCH(QString, rule);
        QFETCH(QString, subFolder);
        BrowserFixture f;
        f.env.settings->write(Keys::PhotoFolderRule, rule);
        f.env.settings->write(Keys::ImageFileLocationPath, u"/photos/root"_s);
        // Root, then sub-folder, then the workshop key, identifier, date, time, kind and way run
        // together, ending in ".jpg"; the two adjacent literals form one string.
        const QString expected = QDir::toNativeSeparators(u"/photos/root/"_s + subFolder + u'/' + f.key
                                                          + u"E000011130515085501" u"0KB.jpg"_s);
        // The trailing space of "E00001 " does not reach the file name.
        QCOMPARE(f.browser.photoFile(u"E00001 "_s, u"1130515"_s, u"085501"_s, u"0"_s, u"KB"_s), expected);
    }

    void photoSubFolderUnknownRuleKeepsPrevious()
    {
        BrowserFixture f;
        f.env.settings->write(Keys::ImageFileLocationPath, u"/photos/root"_s);
        // Under the default rule, this call's date 1130415 sets the sub-folder to 11304.
        f.browser.photoFile(u"E00001"_s, u"1130415"_s, u"085501"_s, u"0"_s, u"KB"_s); // rule "年月": "11304"
        f.env.settings->write(Keys::PhotoFolderRule, u"其他"_s);
        // An unknown rule keeps the previous call's sub-folder, so date 1130515 still lands in
        // 11304 rather than 11305.
        QCOMPARE(QFileInfo(f.browser.photoFile(u"E00001"_s, u"1130515"_s, u"085501"_s, u"0"_s, u"KB"_s)).dir().dirName(),
                 u"11304"_s);
    }

    void sortByTitle()
    {
        BrowserFixture f;
        f.addSigns();
        // Runs the query once. sortBy then re-sorts that stored statement, which statement()
        // returns.
        f.browser.query(f.inputs());
        // A first click on a column sorts ascending, putting the earliest date 1130430 first.
        f.browser.sortBy(u"IODATE"_s);
        QCOMPARE(f.browser.sortText(), u"IODATE"_s);
        QCOMPARE(f.column(f.browser.statement(), u"IODATE"_s).first(), u"1130430"_s);
        // A second click on the same column switches to DESC, putting the echelon-02 date 1130601
        // first.
        f.browser.sortBy(u"IODATE"_s);
        QCOMPARE(f.browser.sortText(), u"IODATE DESC"_s);
        QCOMPARE(f.column(f.browser.statement(), u"IODATE"_s).first(), u"1130601"_s);
        // A third click returns to ascending.
        f.browser.sortBy(u"IODATE"_s);
        QCOMPARE(f.browser.sortText(), u"IODATE"_s);
        // Calculated columns sort by their source column: IotypeCal by IOTYPE and CalID by IDNO.
        f.browser.sortBy(u"IotypeCal"_s);
        QCOMPARE(f.browser.sortText(), u"IOTYPE"_s);
        // NameLookup has no sort column, so the previous order stays.
        f.browser.sortBy(u"NameLookup"_s);
        QCOMPARE(f.browser.sortText(), u"IOTYPE"_s);
        f.browser.sortBy(u"CalID"_s);
        QCOMPARE(f.browser.sortText(), u"IDNO"_s);
    }

    void deleteAndUpdate()
    {
        BrowserFixture f;
        f.addSigns();
        // min(RID) picks the first sign stored.
        const int rid = f.env.dm->QueryScalar(u"select min(RID) from PSIO"_s).toInt();
        // Answer 1 declines the confirmation, so nothing is deleted and deleteSign returns false.
        f.env.prompter.setNextAnswer(1);
        QVERIFY(!f.browser.deleteSign(rid));
        QCOMPARE(f.env.prompter.lastText(), u"是否確定刪除此筆資料?"_s);
        // Afterwards the row reads 0'Y: the quoted DOOR is stored as given, and NTP stays Y
        // instead of taking the X passed.
        QVERIFY(f.browser.updateSign(rid, {{u"DOOR"_s, u"0'"_s}, {u"NTP"_s, u"X"_s}}));
        QCOMPARE(f.env.dm->QueryScalar(u"select DOOR || NTP from PSIO where RID = ?"_s, {rid}).toString(), u"0'Y"_s);
        // Answer 0 confirms the deletion.
        f.env.prompter.setNextAnswer(0);
        QVERIFY(f.browser.deleteSign(rid));
        QCOMPARE(f.env.dm->QueryScalar(u"select count(*) from PSIO where RID = ?"_s, {rid}).toInt(), 0);
    }

    // A sign of another workshop number is neither changed nor deleted, whatever was listed.
    void changesStayInTheWorkshop()
    {
        BrowserFixture f;
        // A sign under another course number, with DOOR at its stored 00.
        AddSign(*f.env.dm, u"11300000009A00109:00"_s, u"E9"_s, u"1130502"_s, u"090000"_s, u"0"_s);
        const int rid = f.env.dm->QueryScalar(u"select max(RID) from PSIO"_s).toInt();
        // The browser's workshop does not own this row, so the update is refused with a message.
        QVERIFY(!f.browser.updateSign(rid, {{u"DOOR"_s, u"99"_s}}));
        QCOMPARE(f.env.prompter.lastText(), u"簽到資料未儲存：找不到這筆資料，可能已被刪除或不屬於目前的講習"_s);
        // Even with the delete confirmed, the row is kept.
        f.env.prompter.setNextAnswer(0);
        QVERIFY(!f.browser.deleteSign(rid));
        QCOMPARE(f.env.prompter.lastText(), u"簽到資料未刪除：找不到這筆資料，可能已被刪除或不屬於目前的講習"_s);
        QCOMPARE(f.env.dm->QueryScalar(u"select DOOR from PSIO where RID = ?"_s, {rid}).toString(), u"00"_s);
    }
};

class TestSignBrowserScreen : public QObject
{
    Q_OBJECT
private slots:
    // A very long name is elided: its column keeps a sensible width and the columns after it
    // stay on screen.
    void longNameKeepsColumnsOnScreen()
    {
        BrowserFixture f;
        f.addSigns();
        // An 80-character name for E00001, far wider than the column should grow.
        RunSql(*f.env.dm, u"update Booking set NAME = ? where IDNO = 'E00001'"_s, {QString(80, u'長')});
        Screens screens(*f.env.ctx);
        TfmPSIO_Booking& fm = *screens.fmPSIO_Booking;
        fm.FormActivate(f.key);
        // At 949 pixels wide, column 8 must still end inside the viewport.
        fm.resize(949, 600);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QTableView* grid = fm.grid();
        // The long-name column stays between 65 and 130 pixels.
        QVERIFY(grid->columnWidth(2) >= 65);
        QVERIFY(grid->columnWidth(2) <= 130);
        const int last = 8; // "校時"
        QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                 qPrintable(QString::number(grid->columnViewportPosition(last))));
    }

    void mainPath()
    {
        BrowserFixture f;
        f.addSigns();
        // A photo root inside the environment's data folder, with photos shown and the year-month
        // sub-folder rule.
        const QString root = f.env.dataFolder() + u"/photos"_s;
        f.env.settings->write(Keys::ImageFileLocationPath, root);
        f.env.settings->writeBool(Keys::PhotoOnSign, true);
        f.env.settings->write(Keys::PhotoFolderRule, u"年月"_s);
        // The first sign's photo path. The folder is created and an image saved there so the
        // screen finds a file.
        const QString photo = f.browser.photoFile(u"E00001"_s, u"1130501"_s, u"085501"_s, u"0"_s, u"KB"_s);
        QDir().mkpath(QFileInfo(photo).path());
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(photo, "JPG"));

        Screens screens(*f.env.ctx);
        TfmPSIO_Booking& fm = *screens.fmPSIO_Booking;
        fm.FormActivate(f.key);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));

        QVERIFY(fm.windowTitle().startsWith(u"報名刷卡簽到退明細資料 版本：客製版"_s));
        QCOMPARE(fm.searchEdit(u"INDEX_KEY"_s)->text(), kCourseId);
        QCOMPARE(fm.model()->rowCount(), 5);
        // These are the same counts that countLabels gives for the fixture query.
        QCOMPARE(fm.countLabels().at(0)->text(), u"簽到(2)"_s);
        QCOMPARE(fm.countLabels().at(4)->text(), u"晚到(1)"_s);
        QCOMPARE(fm.model()->headerData(1, Qt::Horizontal).toString(), u"員工編號"_s);
        QCOMPARE(fm.model()->headerData(3, Qt::Horizontal).toString(), u"日期"_s);
        // The design widths at least, wider where the font needs it: whole times and sign keys.
        QVERIFY(fm.grid()->columnWidth(0) >= 44);
        QVERIFY(fm.grid()->columnWidth(7) >= 121);
        // The first row's time (column 4) and sign key (column 7) must fit in the current font
        // without clipping.
        for (int c : {4, 7})
            QVERIFY(fm.grid()->columnWidth(c)
                    > fm.grid()->fontMetrics().horizontalAdvance(fm.model()->data(fm.model()->index(0, c)).toString()));

        // Photo of the selected sign; "unSign.jpg" stands in when the file is missing.
        QVERIFY(fm.picture()->isVisible());
        // After activation the first row is current, so its photo is shown.
        QCOMPARE(fm.shownPhoto(), photo);
        QTest::mouseClick(fm.button(u"下一筆"_s), Qt::LeftButton);
        QCOMPARE(fm.shownPhoto(), QString()); // no unSign.jpg: the drawn placeholder
        // Even without any file, the label gets a drawn pixmap.
        QVERIFY(!fm.picture()->pixmap().isNull());
        // unSign.jpg is saved now; moving away and back makes row 2 load its picture again.
        QVERIFY(img.save(f.env.paths->file(u"unSign.jpg"_s), "JPG"));
        QTest::mouseClick(fm.button(u"第一筆"_s), Qt::LeftButton);
        QTest::mouseClick(fm.button(u"下一筆"_s), Qt::LeftButton);
        QCOMPARE(fm.shownPhoto(), f.env.paths->file(u"unSign.jpg"_s));

        const QRect small = fm.picture()->geometry();
        QTest::mouseDClick(fm.picture(), Qt::LeftButton);
        // A double-click triples the 120x90 picture.
        QCOMPARE(fm.picture()->size(), QSize(360, 270));
        // Still at the right edge and inside the screen; below the clear button, since at the
        // top it would cover the query button.
        const QRect large = fm.picture()->geometry();
        QCOMPARE(large.right(), small.right());
        QVERIFY(fm.rect().contains(large));
        const QPushButton* query = fm.button(u"查詢"_s);
        const QPushButton* clear = fm.button(u"條件清除"_s);
        QVERIFY(!large.intersects(QRect(query->mapTo(&fm, QPoint(0, 0)), query->size())));
        // Exactly two pixels under the clear button's bottom edge.
        QCOMPARE(large.top(), clear->mapTo(&fm, QPoint(0, clear->height())).y() + 2);
        SaveShot(&fm, u"fm_psio_booking_large_picture"_s);
        // A second double-click restores the size and the place.
        QTest::mouseDClick(fm.picture(), Qt::LeftButton);
        QCOMPARE(fm.picture()->size(), QSize(120, 90));
        QCOMPARE(fm.picture()->geometry(), small);

        // Search by kind, then clear (time and clock-check fields keep their text).
        fm.searchCombo(u"IOTYPE"_s)->setCurrentIndex(2); // "1:簽退"
        // With kind 1 chosen and time "12", only the 120101 sign remains.
        QTest::keyClicks(fm.searchEdit(u"IOTIME"_s), u"12"_s);
        QTest::mouseClick(fm.button(u"查詢"_s), Qt::LeftButton);
        QCOMPARE(fm.model()->rowCount(), 1);
        QCOMPARE(fm.countLabels().at(1)->text(), u"簽退(1)"_s);
        QCOMPARE(fm.countLabels().at(0)->text(), u"簽到(0)"_s);
        // Clearing resets the combo but leaves IOTIME as typed, so it is emptied by hand next.
        QTest::mouseClick(fm.button(u"條件清除"_s), Qt::LeftButton);
        QCOMPARE(fm.searchCombo(u"IOTYPE"_s)->currentIndex(), 0);
        QCOMPARE(fm.searchEdit(u"IOTIME"_s)->text(), u"12"_s);
        fm.searchEdit(u"IOTIME"_s)->clear();
        // A double-click fills in the date of the fixture clock.
        QTest::mouseDClick(fm.searchEdit(u"IODATE"_s), Qt::LeftButton);
        QCOMPARE(fm.searchEdit(u"IODATE"_s)->text(), u"1130502"_s);
        // The picker opened by the right-click is answered with 2024-05-01, which is written back
        // as 1130501.
        AnswerDatePicker(QDate(2024, 5, 1));
        RightClick(fm.searchEdit(u"IODATE"_s));
        QCOMPARE(fm.searchEdit(u"IODATE"_s)->text(), u"1130501"_s);
        QTest::mouseClick(fm.button(u"查詢"_s), Qt::LeftButton);
        // The three 1130501 signs under the course number.
        QCOMPARE(fm.model()->rowCount(), 3);
        fm.searchEdit(u"IODATE"_s)->clear();
        QTest::mouseClick(fm.button(u"查詢"_s), Qt::LeftButton);
        QCOMPARE(fm.model()->rowCount(), 5);

        // Three clicks on the date title: ascending, descending, ascending.
        auto* header = fm.grid()->horizontalHeader();
        // Ten pixels into the date column's title, at half height.
        const QPoint dateTitle(header->sectionViewportPosition(3) + 10, header->height() / 2);
        QStringList firstDates;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateTitle);
            // Row 0's date after each click.
            firstDates.append(fm.model()->value(0, u"IODATE"_s).toString());
        }
        QCOMPARE(firstDates, (QStringList{u"1130430"_s, u"1130601"_s, u"1130430"_s}));

        // In-place change: held until the row is left; "  取消  " drops it.
        const int doorCol = fm.model()->columnOf(u"DOOR"_s);
        const int rid0 = fm.model()->ridAt(0);
        // NTP cannot be edited in place.
        QVERIFY(!(fm.model()->flags(fm.model()->index(0, fm.model()->columnOf(u"NTP"_s))) & Qt::ItemIsEditable));
        fm.grid()->setCurrentIndex(fm.model()->index(0, doorCol));
        QVERIFY(fm.model()->setData(fm.model()->index(0, doorCol), u"77"_s));
        // Cancel discards the held 77 and shows 00 again.
        QTest::mouseClick(fm.button(u"  取消  "_s), Qt::LeftButton);
        QCOMPARE(fm.model()->value(0, u"DOOR"_s).toString(), u"00"_s);
        QVERIFY(fm.model()->setData(fm.model()->index(0, doorCol), u"77"_s));
        // The edit is held in the model only, so the database still has 00.
        QCOMPARE(f.env.dm->QueryScalar(u"select DOOR from PSIO where RID = ?"_s, {rid0}).toString(), u"00"_s);
        QTest::mouseClick(fm.button(u"下一筆"_s), Qt::LeftButton);
        // Leaving the row writes the held change. QTRY_COMPARE retries for a while, so the write
        // need not finish within the click.
        QTRY_COMPARE(f.env.dm->QueryScalar(u"select DOOR from PSIO where RID = ?"_s, {rid0}).toString(), u"77"_s);

        QVERIFY(!SaveShot(&fm, u"TfmPSIO_Booking"_s).isNull());

        // Delete asks first.
        f.env.prompter.setNextAnswer(1);
        QTest::mouseClick(fm.button(u"刪除"_s), Qt::LeftButton);
        // Declined, so five rows remain.
        QCOMPARE(fm.model()->rowCount(), 5);
        f.env.prompter.setNextAnswer(0);
        QTest::mouseClick(fm.button(u"刪除"_s), Qt::LeftButton);
        // Confirmed: the current row is deleted, leaving four.
        QCOMPARE(fm.model()->rowCount(), 4);
        QCOMPARE(f.env.prompter.lastText(), u"是否確定刪除此筆資料?"_s);

        CloseHelpWhenShown();
        // The help button records its topic in the shared state and the mode string in the data
        // module's vString.
        QTest::mouseClick(fm.button(u"說明"_s), Qt::LeftButton);
        QCOMPARE(f.env.state.helpId, u"刷卡明細"_s);
        QCOMPARE(f.env.dm->vString, u"多筆瀏覽"_s);

        QTest::mouseClick(fm.button(u"離開"_s), Qt::LeftButton);
        QVERIFY(!fm.isVisible());
        // Leaving hides the form and saves its geometry under the FormSize section.
        QVERIFY(!f.env.settings->ReadSetting(u"FormSize"_s, u"fmPSIO_Booking_top"_s, {}, {}).isEmpty());
    }
};

TOLVIN_TEST(TestSignBrowser)
TOLVIN_TEST(TestSignBrowserScreen)
#include "tst_signbrowser.moc"
