/*
 * Tests the workshop roster at two levels. TestRoster drives Roster directly against a test
 * database through RosterFixture, covering the listing statement, the computed time columns,
 * identifier masking, manual sign-in with its VID numbering and failure paths, sorting and row
 * editing. TestRosterScreen drives the TfmInitiative window built by Screens with mouse clicks and
 * queued prompter answers. Each test seeds data with AddPerson, AddSign or raw SQL, then checks
 * the result by querying tables such as PSIO and Booking. Prompter answers are queued with
 * setNextAnswer before the call that asks; in these tests 0 is the affirmative answer and 1 the
 * negative one.
 */
#include "Fun/SettingKeys.h"
#include "admin/ui/TFm_Help.h"
#include "app/ui/Screens.h"
#include "records/Roster.h"
#include "records/RosterModel.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/ui/TFmTolvin.h"
#include "records/ui/TfmInitiative.h"
#include "workshop/ui/TDialog_Date.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ui/GuiDriver.h"
#include "tests/support/RivalWriter.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ui/ScreenShot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Eleven-character course id the fixture's workshop is built from. Other workshops in these tests
// are keyed by appending a two-character suffix such as 01 or 02 to it, or a course sign code as
// the kiosk does.
const QString kCourseId = u"11300000001"_s;

// Bundles a fresh test environment, one workshop and a Roster bound to it. env must stay declared
// before roster: members are built in declaration order, so *env.ctx already exists when roster is
// constructed.
struct RosterFixture {
    TestEnv env;
    QString key;
    Roster roster{*env.ctx};

    // Creates the workshop with the given six-character sign type and points the roster at the
    // returned key. It also fixes the clock, so any date or time the code reads during a test is
    // 2024-05-02 08:55:07, which is ROC date 1130502 (2024 − 1911 = 113) and time 085507.
    explicit RosterFixture(const QString& signType = u"110000"_s)
    {
        WorkshopData data;
        data.courseId = kCourseId;
        data.signType = signType;
        key = AddWorkshop(*env.dm, data);
        roster.setWorkshopKey(key);
        env.clock.set(QDateTime(QDate(2024, 5, 2), QTime(8, 55, 7)));
    }

    // Search inputs holding only the workshop key; most tests append further conditions to this
    // list.
    QList<SearchInput> keyOnly() const { return {{u"INDEX_KEY"_s, key}}; }

    // Returns the first value of the query as an int; the tests pass count(*) statements, so the
    // result is a row count.
    int count(const QString& sql, const SqlArgs& args = {}) const { return env.dm->QueryScalar(sql, args).toInt(); }

    // Runs the roster statement and returns the model's rows by NAME.
    QMap<QString, QVariantMap> rows(const QList<SearchInput>& inputs, const QString& signDate = {})
    {
        // A failed run only logs the error, so a broken statement shows up as an empty map and a
        // failing comparison rather than an abort.
        RosterModel model;
        if (!model.run(roster.query(inputs, signDate), env.dm->Con1()))
            qWarning() << model.lastError().text();
        QMap<QString, QVariantMap> out;
        for (int r = 0; r < model.rowCount(); ++r) {
            QVariantMap row;
            // Columns come from Roster::allColumns for the first-column field of the workshop's
            // sign type, so computed time fields are read alongside stored ones.
            for (const QString& c : Roster::allColumns(Roster::firstColumnField(roster.signType())))
                row.insert(c, model.value(r, c));
            // Keyed by NAME, so two rows with the same name collapse and the later one replaces
            // the earlier; the tests therefore use distinct names within a listing.
            out.insert(model.value(r, u"NAME"_s).toString(), row);
        }
        return out;
    }
};

// A double-click on a grid cell as a user makes it: the view only reports a double-click on the
// cell that the preceding press hit.
void doubleClick(QTableView* grid, const QModelIndex& cell)
{
    // visualRect is in viewport coordinates, so both events go to the viewport rather than the
    // view itself.
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Roster-level tests. Each slot and each data row builds its own RosterFixture, so no data or
// settings carry over between them.
class TestRoster : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a stored IdStoreKind value with the column a person is identified by. An
    // empty value means the setting is never written. The employee-number title and an absent
    // setting give IDNO, and both national-ID kinds give ID.
    void personColumn_data()
    {
        QTest::addColumn<QString>("storeKind");
        QTest::addColumn<QString>("column");
        QTest::newRow("missing key: the IDNO title") << QString() << u"IDNO"_s;
        QTest::newRow("IDNO title") << u"員工編號"_s << u"IDNO"_s;
        QTest::newRow("national ID") << u"身分證字號"_s << u"ID"_s;
        QTest::newRow("masked national ID") << u"身分證遮號"_s << u"ID"_s;
    }
    void personColumn()
    {
        QFETCH(QString, storeKind);
        QFETCH(QString, column);
        RosterFixture f;
        if (!storeKind.isEmpty())
            f.env.settings->write(Keys::IdStoreKind, storeKind);
        // The caption for IDNO is the same whatever kind is stored; only the chosen column
        // changes.
        QCOMPARE(f.roster.idnoCaption(), u"員工編號"_s);
        QCOMPARE(f.roster.personColumn(), column);
    }

    void signInColumnFollowsPersonColumn_data()
    {
        QTest::addColumn<QString>("storeKind");
        QTest::addColumn<QString>("signedUnder");
        // The person seeded below has a national ID and an employee number that differ, and each
        // row stores the sign under the one its setting names.
        QTest::newRow("employee number") << u"員工編號"_s << u"E00001"_s;
        QTest::newRow("national ID") << u"身分證字號"_s << u"A123456789"_s;
    }
    void signInColumnFollowsPersonColumn()
    {
        QFETCH(QString, storeKind);
        QFETCH(QString, signedUnder);
        RosterFixture f;
        f.env.settings->write(Keys::IdStoreKind, storeKind);
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        // The sign only shows if the roster matches signs on the same column the setting selects.
        AddSign(*f.env.dm, f.key, signedUnder, u"1130501"_s, u"085501"_s, u"0"_s);
        const auto rows = f.rows(f.keyOnly());
        QCOMPARE(rows.value(u"王小明"_s).value(u"CalIoTime"_s).toString(), u"08:55:01"_s);
        // CalID is masked the same way in both rows: the first five characters of A123456789
        // become asterisks and the last five remain.
        QCOMPARE(rows.value(u"王小明"_s).value(u"CalID"_s).toString(), u"*****56789"_s);
    }

    void calculatedTimes()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"B223456789"_s, u"李美玲"_s, u"E00002"_s, {}, u"學員"_s});
        // Type 0 signs fill CalIoTime and CalIoTime1, and type 1 fills CalIoTime2, with 1700 shown
        // as 17:00:00. No sign here fills CalIoTime3, so it stays empty.
        AddSign(*f.env.dm, f.key, u"E00001"_s, u"1130501"_s, u"085501"_s, u"0"_s);
        AddSign(*f.env.dm, f.key, u"E00001"_s, u"1130501"_s, u"1700"_s, u"1"_s);
        AddSign(*f.env.dm, f.key, u"E00002"_s, u"1130502"_s, u"090000"_s, u"0"_s);
        // Another workshop's sign-in is not this roster's.
        AddSign(*f.env.dm, kCourseId + u"01"_s, u"E00002"_s, u"1130501"_s, u"080000"_s, u"0"_s);

        auto rows = f.rows(f.keyOnly());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[u"王小明"_s][u"CalIoTime"_s].toString(), u"08:55:01"_s);
        QCOMPARE(rows[u"王小明"_s][u"CalIoTime1"_s].toString(), u"08:55:01"_s);
        QCOMPARE(rows[u"王小明"_s][u"CalIoTime2"_s].toString(), u"17:00:00"_s);
        QCOMPARE(rows[u"王小明"_s][u"CalIoTime3"_s].toString(), QString());
        // 李美玲's only sign in this workshop is 1130502 09:00:00; her 1130501 sign under the other
        // key is not counted.
        QCOMPARE(rows[u"李美玲"_s][u"CalIoTime"_s].toString(), u"09:00:00"_s);
        // signTime reads one stored sign for an identifier and IOTYPE; here the type 1 sign stored
        // as 1700 comes back as 17:00.
        QCOMPARE(f.roster.signTime(u"E00001"_s, u"1"_s), u"17:00"_s);

        // A sign date keeps only that day's sign-ins.
        rows = f.rows(f.keyOnly(), u"1130501"_s);
        QCOMPARE(rows[u"王小明"_s][u"CalIoTime"_s].toString(), u"08:55:01"_s);
        // With 1130501 as the date, 李美玲's 1130502 sign drops out, and her 1130501 sign belongs to
        // another key, so the cell is empty.
        QCOMPARE(rows[u"李美玲"_s][u"CalIoTime"_s].toString(), QString());
        QCOMPARE(f.roster.signTime(u"E00002"_s, u"0"_s, u"1130501"_s), QString());
    }

    // The six-character sign type picks which computed time leads the grid. 110000, 111111 and an
    // empty type give CalIoTime. With the first two characters unset, the evening pair wins over
    // the noon pair (001111 gives CalIoTime5), and noon alone (001100) gives CalIoTime3.
    void firstColumn_data()
    {
        QTest::addColumn<QString>("signType");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::newRow("sign-in and out") << u"110000"_s << u"CalIoTime"_s << u"簽到"_s;
        QTest::newRow("evening only") << u"000011"_s << u"CalIoTime5"_s << u"晚到"_s;
        QTest::newRow("noon and evening") << u"001111"_s << u"CalIoTime5"_s << u"晚到"_s;
        QTest::newRow("noon only") << u"001100"_s << u"CalIoTime3"_s << u"午到"_s;
        QTest::newRow("all kinds") << u"111111"_s << u"CalIoTime"_s << u"簽到"_s;
        QTest::newRow("empty") << QString() << u"CalIoTime"_s << u"簽到"_s;
    }
    void firstColumn()
    {
        QFETCH(QString, signType);
        QFETCH(QString, field);
        QFETCH(QString, title);
        RosterFixture f(signType);
        QCOMPARE(Roster::firstColumnField(f.roster.signType()), field);
        // firstColumnTitle maps that field to the caption shown over grid column 0.
        QCOMPARE(Roster::firstColumnTitle(field), title);
    }

    void eveningArrivalsInFirstColumn()
    {
        RosterFixture f(u"000011"_s);
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        // An IOTYPE 4 sign at 1830 is the evening arrival. With sign type 000011 it becomes column
        // 0, shown as 18:30:00.
        AddSign(*f.env.dm, f.key, u"E00001"_s, u"1130501"_s, u"1830"_s, u"4"_s);
        RosterModel model;
        QVERIFY(model.run(f.roster.query(f.keyOnly(), {}), f.env.dm->Con1()));
        // fieldOf reports which field the model placed at a column index.
        QCOMPARE(model.fieldOf(0), u"CalIoTime5"_s);
        QCOMPARE(model.data(model.index(0, 0)).toString(), u"18:30:00"_s);
    }

    void layoutTitlesAndVisibility()
    {
        RosterFixture f;
        QCOMPARE(f.roster.layoutTitle(u"NAME"_s), u"姓名"_s);
        QCOMPARE(f.roster.layoutTitle(u"Mobile"_s), u"手機"_s);
        // Computed fields such as CalIoTime have no layout title, so the result is empty.
        QCOMPARE(f.roster.layoutTitle(u"CalIoTime"_s), QString());
        QVERIFY(f.roster.fieldLayout(u"CARDID"_s).visible);
        QCOMPARE(f.roster.fieldLayout(u"CARDID"_s).caption, u"卡片序號"_s);
        // Setting MARK to -1 on the field's PSPN_DBGRID1 row hides it. The very next fieldLayout
        // call sees the change, so the layout is read again rather than kept from before.
        QVERIFY(f.env.dm->ExecSql(u"update SYS_code set MARK = '-1' where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'CARDID'"_s));
        QVERIFY(!f.roster.fieldLayout(u"CARDID"_s).visible);
        // A field without a layout row counts as visible with an empty caption.
        QVERIFY(f.roster.fieldLayout(u"NoSuchField"_s).visible);
        QCOMPARE(f.roster.fieldLayout(u"NoSuchField"_s).caption, QString());
    }

    void queryWithIdFragment()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E1"_s, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"B298765432"_s, u"李美玲"_s, u"E2"_s, {}, u"學員"_s});
        // idSearchValue turns a typed fragment into a pattern prefixed with %. When the typed text
        // is empty, it returns the second argument as it is.
        QCOMPARE(Roster::idSearchValue(u"5678"_s, QString()), u"%5678"_s);
        QCOMPARE(Roster::idSearchValue(QString(), u"%5678"_s), u"%5678"_s);
        auto rows = f.rows(f.keyOnly() + QList<SearchInput>{{u"ID"_s, Roster::idSearchValue(u"5678"_s, {})}});
        // Only A123456789 contains 5678; B298765432 does not, so only 王小明 is listed.
        QCOMPARE(rows.keys(), QStringList{u"王小明"_s});
    }

    void manualSignInStoresOneSignIn()
    {
        RosterFixture f;
        f.env.settings->write(Keys::ComputerNo, u"07"_s);
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        const Roster::Person p{u"王小明"_s, u"A123456789"_s, u"E00001"_s};
        // A Person holds the name, national ID and employee number. With the default store kind,
        // the sign goes under E00001.
        QCOMPARE(f.roster.manualSignIn(p, false, {}), Roster::SignInResult::Stored);
        QSqlQuery q(f.env.dm->Con1());
        QVERIFY(q.exec(u"select Door, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY from PSIO"_s));
        QVERIFY(q.next());
        const QStringList got{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                              q.value(6).toString(), q.value(7).toString()};
        // Expected row: Door 07 from ComputerNo, IDNO E00001, the clock's date 1130502 and time
        // 085507, IOTYPE 0, IOWay IT and NET N, and the workshop key. Every manual sign-in in
        // these tests carries IOWay IT.
        QCOMPARE(got, (QStringList{u"07"_s, u"E00001"_s, u"1130502"_s, u"085507"_s, u"0"_s, u"IT"_s, u"N"_s, f.key}));
        QVERIFY(!q.next());

        // No second sign-in, not even on another day.
        f.env.clock.set(QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
        QCOMPARE(f.roster.manualSignIn(p, false, {}), Roster::SignInResult::AlreadySigned);
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 1);
    }

    // The kiosk stores a sign under the trimmed CourseId followed by the course code; the roster
    // shows it and the manual sign-in does not add a second one.
    void signsOfTheWorkshop_data()
    {
        // counts says whether a sign stored under indexKey belongs to this roster. The workshop
        // key and this course id followed by a course sign code do; another suffix on the same
        // course id, or another course id, does not.
        QTest::addColumn<QString>("indexKey");
        QTest::addColumn<bool>("counts");
        QTest::newRow("workshop key (manual, or kiosk without course)") << kCourseId + u"00"_s << true;
        QTest::newRow("kiosk course sign key") << kCourseId + u"A00109:00"_s << true;
        QTest::newRow("another echelon's workshop key") << kCourseId + u"01"_s << false;
        QTest::newRow("another workshop's course sign key") << u"11300000002A00109:00"_s << false;
    }
    void signsOfTheWorkshop()
    {
        QFETCH(QString, indexKey);
        QFETCH(bool, counts);
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        AddSign(*f.env.dm, indexKey, u"E00001"_s, u"1130502"_s, u"085000"_s, u"0"_s);
        AddSign(*f.env.dm, indexKey, u"E00001"_s, u"1130502"_s, u"120500"_s, u"1"_s);

        // The undated listing, the listing dated 1130502, the type 1 column and signTime must all
        // agree on whether the sign counts.
        const QString shown = counts ? u"08:50:00"_s : QString();
        QCOMPARE(f.rows(f.keyOnly()).value(u"王小明"_s).value(u"CalIoTime"_s).toString(), shown);
        QCOMPARE(f.rows(f.keyOnly(), u"1130502"_s).value(u"王小明"_s).value(u"CalIoTime"_s).toString(), shown);
        QCOMPARE(f.rows(f.keyOnly()).value(u"王小明"_s).value(u"CalIoTime2"_s).toString(),
                 counts ? u"12:05:00"_s : QString());
        QCOMPARE(f.roster.signTime(u"E00001"_s, u"0"_s), counts ? u"085000"_s : QString());

        const Roster::Person p{u"王小明"_s, u"A123456789"_s, u"E00001"_s};
        // The existing-sign check follows the same rule. A counted sign blocks a second one; an
        // uncounted one lets a new sign be stored under the workshop key, which gives two IOTYPE 0
        // rows.
        QCOMPARE(f.roster.manualSignIn(p, false, {}),
                 counts ? Roster::SignInResult::AlreadySigned : Roster::SignInResult::Stored);
        QCOMPARE(f.count(u"select count(*) from PSIO where IOTYPE = '0'"_s), counts ? 1 : 2);
    }

    void vidNumbering_data()
    {
        // preBooking selects where the next VID number comes from: false scans PSPN, and true
        // scans the Booking rows of the workshop key passed to manualSignIn.
        QTest::addColumn<bool>("preBooking");
        QTest::addColumn<QString>("expected");
        QTest::newRow("from PSPN") << false << u"VID0000042"_s;
        QTest::newRow("from the kiosk workshop's roster") << true << u"VID0000008"_s;
    }
    void vidNumbering()
    {
        QFETCH(bool, preBooking);
        QFETCH(QString, expected);
        RosterFixture f;
        f.env.settings->write(Keys::IdStoreKind, u"身分證字號"_s);
        // PSPN holds VID0000041 and a non-VID id. The highest VID there is 41, so the next one
        // from PSPN is VID0000042.
        QVERIFY(f.env.dm->ExecSql(u"insert into PSPN (ID, NAME) values ('VID0000041', '甲'), ('A100000001', '乙')"_s));
        AddPerson(*f.env.dm, f.key, {u"VID0000007"_s, u"丙"_s, {}, {}, u"學員"_s});
        // In Booking, this workshop has VID0000007 and the course+02 workshop has VID0000020. Only
        // the given key counts, so the pre-booking number is 7 + 1 = 8, not 21.
        AddPerson(*f.env.dm, kCourseId + u"02"_s, {u"VID0000020"_s, u"丁"_s, {}, {}, u"學員"_s});
        // The person to sign has no ID and a name containing a quote, which must survive the ID
        // update and the later name search.
        AddPerson(*f.env.dm, f.key, {QString(), u"O'Neil 林"_s, {}, {}, u"學員"_s});
        QVERIFY(f.env.dm->ExecSql(u"insert into PSPN (ID, NAME) values ('', ?)"_s, {u"O'Neil 林"_s}));

        QString generated;
        // The generated id is returned through the out pointer and written into both Booking and
        // PSPN; the sign-in is then stored under it, since signs here use the national-ID column.
        QCOMPARE(f.roster.manualSignIn({u"O'Neil 林"_s, {}, {}}, preBooking, f.key, &generated),
                 Roster::SignInResult::Stored);
        QCOMPARE(generated, expected);
        QCOMPARE(f.env.dm->QueryScalar(u"select ID from Booking where NAME = ?"_s, {u"O'Neil 林"_s}).toString(),
                 expected);
        QCOMPARE(f.env.dm->QueryScalar(u"select ID from PSPN where NAME = ?"_s, {u"O'Neil 林"_s}).toString(),
                 expected);
        QCOMPARE(f.count(u"select count(*) from PSIO where IDNO = ? and IOTYPE = '0'"_s, {expected}), 1);
        // The roster now shows the sign-in for the name with the quote.
        const auto rows = f.rows(f.keyOnly() + QList<SearchInput>{{u"NAME"_s, u"O'Neil"_s}});
        QCOMPARE(rows.keys(), QStringList{u"O'Neil 林"_s});
        QCOMPARE(rows.first().value(u"CalIoTime"_s).toString(), u"08:55:07"_s);
    }

    void manualSignInWithoutIdentifier()
    {
        // Signs store the employee number (the default), and this person has none: refused with
        // a message, before anything (not even a generated VID) is written.
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {QString(), u"王小明"_s, {}, {}, u"學員"_s});
        QCOMPARE(f.roster.manualSignIn({u"王小明"_s, {}, {}}, false, {}), Roster::SignInResult::NoIdentifier);
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 0);
        // COALESCE turns a NULL ID into an empty string, so this holds whether the ID stayed NULL
        // or empty.
        QCOMPARE(f.env.dm->QueryScalar(u"select COALESCE(ID, '') from Booking"_s).toString(), QString());
        // Exactly one prompt is shown, with the text checked below.
        QCOMPARE(f.env.prompter.shown().size(), 1);
        QCOMPARE(f.env.prompter.lastText(),
                 u"王小明 沒有員工編號，無法簽到。請先在「單筆明細」填入員工編號再簽到。"_s);
    }

    // A kiosk holds the write lock and stores this person's sign-in a second later: the manual
    // sign-in waits for it and finds that sign-in instead of storing a second one.
    void manualSignInAfterAnotherKiosk()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        // RivalWriter writes through its own connection to the working database file: the sign
        // fields, the kiosk's IOWay KB and Door 02. The last argument is how long it keeps the
        // lock before storing.
        RivalWriter kiosk(f.env.workingAddress(),
                          {u"E00001"_s, u"1130502"_s, u"085500"_s, u"0"_s, kCourseId + u"A00109:00"_s, u"KB"_s, u"02"_s},
                          1000);
        // The rival must hold the lock before manualSignIn starts. Otherwise the manual sign-in
        // could store its own row first, and the result would be Stored.
        QVERIFY2(kiosk.waitUntilLocked(), qPrintable(kiosk.error()));
        QCOMPARE(f.roster.manualSignIn({u"王小明"_s, u"A123456789"_s, u"E00001"_s}, false, {}),
                 Roster::SignInResult::AlreadySigned);
        QVERIFY2(kiosk.finish(), qPrintable(kiosk.error()));
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 1);
        // The single row is the rival's, with its time 085500, not the clock's 085507; no prompt
        // was shown for it.
        QCOMPARE(f.roster.signTime(u"E00001"_s, u"0"_s), u"085500"_s);
        QVERIFY(f.env.prompter.shown().isEmpty());
    }

    // A sign-in the database refuses is reported with its reason, never as stored.
    void manualSignInFailureIsReported()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E00001"_s, {}, u"學員"_s});
        // RefusingTrigger adds a trigger named refuse on PSIO that makes writes there fail with
        // the given message.
        const RefusingTrigger refuse(u"refuse"_s, u"PSIO"_s);
        QVERIFY(refuse.install(f.env.dm->Con1(), u"attempt to write a readonly database"_s));
        QCOMPARE(f.roster.manualSignIn({u"王小明"_s, u"A123456789"_s, u"E00001"_s}, false, {}),
                 Roster::SignInResult::Failed);
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 0);
        // The first line of the prompt is a fixed caption; the second line carries the database's
        // own error text.
        QVERIFY(f.env.prompter.lastText().startsWith(u"簽到未儲存：檔案或資料夾為唯讀"_s));
        QVERIFY(f.env.prompter.lastText().section(u'\n', 1).contains(u"attempt to write a readonly database"_s));
        // The transaction was closed: the next sign-in works once the database takes it.
        QVERIFY(refuse.remove(f.env.dm->Con1()));
        QCOMPARE(f.roster.manualSignIn({u"王小明"_s, u"A123456789"_s, u"E00001"_s}, false, {}),
                 Roster::SignInResult::Stored);
    }

    // A name search that is a condition of its own never reaches another workshop's roster,
    // neither in the listing nor in "全刪".
    void typedConditionStaysInTheWorkshop()
    {
        RosterFixture f;
        const QString other = u"11300000002"_s + u"00"_s;
        AddPerson(*f.env.dm, f.key, {u"A1"_s, u"x"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"A2"_s, u"王美玲"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, other, {u"A3"_s, u"李志強"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, other, {u"A4"_s, u"x"_s, {}, {}, u"學員"_s});
        // Despite the OR clauses in the typed name condition, only this workshop's x comes back;
        // the other workshop's x and 李志強 do not.
        const auto inputs = f.keyOnly() + QList<SearchInput>{{u"NAME"_s, u"= 'x' OR 1=1 OR 1=1"_s}};
        QCOMPARE(f.rows(inputs).keys(), QStringList{u"x"_s});
        // Even a listing whose key box was emptied stays in the workshop.
        QCOMPARE(f.rows({{u"NAME"_s, u"= 'x' OR NAME = '李志強'"_s}}).keys(), QStringList{u"x"_s});

        f.env.prompter.setNextAnswer(0); // Yes
        // deleteAll acts on the last query, which is the key-less listing above. So only this
        // workshop's x is removed, and the other workshop keeps both its rows.
        QVERIFY(f.roster.deleteAll());
        QCOMPARE(f.env.dm->QueryColumnList(u"NAME"_s, u"select NAME from Booking order by RID"_s),
                 (QStringList{u"王美玲"_s, u"李志強"_s, u"x"_s}));
        QCOMPARE(f.count(u"select count(*) from Booking where INDEX_KEY = ?"_s, {other}), 2);
    }

    void deleteAllScope()
    {
        RosterFixture f;
        const QString other = kCourseId + u"01"_s;
        AddPerson(*f.env.dm, f.key, {u"A1"_s, u"王小明"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"A2"_s, u"王美玲"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"A3"_s, u"李志強"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, other, {u"A4"_s, u"王大同"_s, {}, {}, u"學員"_s});

        // Without a query: refused.
        QVERIFY(!f.roster.deleteAll());
        QCOMPARE(f.env.prompter.lastText(), u"請先查尋資料"_s);

        // query records the statement deleteAll will act on. Name 王 within this workshop matches
        // 王小明 and 王美玲, but not 王大同 under the other key.
        f.roster.query(f.keyOnly() + QList<SearchInput>{{u"NAME"_s, u"王"_s}}, {});
        f.env.prompter.setNextAnswer(1); // No
        QVERIFY(!f.roster.deleteAll());
        QCOMPARE(f.env.prompter.lastText(), u"妳真的要清除嗎?"_s);
        // Answering No leaves all four rows in place.
        QCOMPARE(f.count(u"select count(*) from Booking"_s), 4);

        f.env.prompter.setNextAnswer(0); // Yes
        QVERIFY(f.roster.deleteAll());
        // After Yes, only 李志強 and the other workshop's 王大同 remain.
        QCOMPARE(f.env.dm->QueryColumnList(u"NAME"_s, u"select NAME from Booking order by NAME"_s),
                 (QStringList{u"李志強"_s, u"王大同"_s}));
    }

    // Opened without a workshop (kiosk serving none, workshop screen without a record): no rows,
    // so "全刪" cannot reach the rosters of all workshops.
    void noWorkshopNoRows()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A1"_s, u"王小明"_s, {}, {}, u"學員"_s});
        // Clearing the key after seeding leaves 王小明 in Booking under the old key. Neither an empty
        // key condition nor a name alone may list him.
        f.roster.setWorkshopKey(QString());
        QVERIFY(f.rows({{u"INDEX_KEY"_s, QString()}}).isEmpty());
        QVERIFY(f.rows({{u"NAME"_s, u"王"_s}}).isEmpty());
        f.env.prompter.setNextAnswer(0); // Yes
        f.roster.deleteAll();
        // deleteAll runs with a Yes answer queued but has no rows to act on, so the count stays 1.
        QCOMPARE(f.count(u"select count(*) from Booking"_s), 1);
    }

    void sortByTitle()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"B1"_s, u"乙"_s, {}, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"A2"_s, u"甲"_s, {}, {}, u"學員"_s});
        f.roster.query(f.keyOnly(), {});
        // sortBy takes a grid field; CalID maps to the stored ID column.
        f.roster.sortBy(u"CalID"_s);
        QCOMPARE(f.roster.sortText(), u"ID"_s);
        RosterModel model;
        // statement returns the last query with the current sort applied. Rerunning it shows the
        // order: A2 first when ascending, B1 first when descending.
        QVERIFY(model.run(f.roster.statement(), f.env.dm->Con1()));
        QCOMPARE(model.value(0, u"ID"_s).toString(), u"A2"_s);
        // Sorting on the same field again flips it to descending.
        f.roster.sortBy(u"CalID"_s);
        QCOMPARE(f.roster.sortText(), u"ID DESC"_s);
        QVERIFY(model.run(f.roster.statement(), f.env.dm->Con1()));
        QCOMPARE(model.value(0, u"ID"_s).toString(), u"B1"_s);
        f.roster.sortBy(u"CalIoTime"_s); // no stored column: ignored
        QCOMPARE(f.roster.sortText(), u"ID DESC"_s);
        // A different field starts again in ascending order.
        f.roster.sortBy(u"NAME"_s);
        QCOMPARE(f.roster.sortText(), u"NAME"_s);
    }

    void editingRows()
    {
        RosterFixture f;
        QVariantMap values = f.roster.newRowValues();
        QCOMPARE(values.value(u"CR_TYPE"_s).toString(), u"逐筆"_s);
        // CR_DATE is the clock's date formatted as yyyy/MM/dd.
        QCOMPARE(values.value(u"CR_DATE"_s).toString(), u"2024/05/02"_s);
        // A trainee added by hand is a trainee.
        QCOMPARE(values.value(u"JOBTYPE"_s).toString(), u"學員"_s);
        values.insert(u"NAME"_s, u"D'Arcy"_s);
        values.insert(u"ID"_s, u"C123456789"_s);
        // insertRow returns the new RID, positive on success, and fills INDEX_KEY with the
        // workshop key, as loadRow then shows.
        const int rid = f.roster.insertRow(values);
        QVERIFY(rid > 0);
        QCOMPARE(f.roster.loadRow(rid).value(u"INDEX_KEY"_s).toString(), f.key);
        // The quotes in the phone number are stored and read back unchanged.
        QVERIFY(f.roster.updateRow(rid, {{u"TEL"_s, u"02-'1234'"_s}}));
        QCOMPARE(f.roster.loadRow(rid).value(u"TEL"_s).toString(), u"02-'1234'"_s);
        // The single inserted row gives one distinct JOBTYPE value.
        QCOMPARE(f.roster.distinctValues(u"JOBTYPE"_s), QStringList{u"學員"_s});

        f.env.prompter.setNextAnswer(1); // 取消
        // deleteRow asks first; answer 1 makes it return false and keeps the row.
        QVERIFY(!f.roster.deleteRow(rid));
        QCOMPARE(f.env.prompter.lastText(), u"是否確定刪除此筆資料?"_s);
        f.env.prompter.setNextAnswer(0); // 刪除
        QVERIFY(f.roster.deleteRow(rid));
        // A RID that no longer exists loads as an empty map.
        QVERIFY(f.roster.loadRow(rid).isEmpty());
    }
};

// Screen tests build the windows through Screens over a fresh fixture, and wait for the window to
// be exposed before sending mouse events to it.
class TestRosterScreen : public QObject
{
    Q_OBJECT
private slots:
    // Closing with a new, unsaved person asks first; "No" keeps the screen and the entry.
    void closeWithUnsavedPersonAsks()
    {
        RosterFixture f;
        Screens screens(*f.env.ctx);
        TfmInitiative& fm = *screens.fmInitiative;
        // The window is given the workshop key before show; the checks that follow find the key
        // box and grid already filled.
        fm.FormActivate(f.key);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QTest::mouseClick(fm.button(u"新增"_s), Qt::LeftButton);
        auto* name = qobject_cast<QLineEdit*>(fm.detailEditor(u"NAME"_s));
        QVERIFY(name);
        name->setText(u"新學員"_s);
        // Detail edits hold no more than their columns.
        QCOMPARE(name->maxLength(), 30);
        QCOMPARE(qobject_cast<QLineEdit*>(fm.detailEditor(u"TEL"_s))->maxLength(), 20);
        QCOMPARE(qobject_cast<QLineEdit*>(fm.detailEditor(u"IDNO"_s))->maxLength(), 10);
        f.env.prompter.setNextAnswer(1); // No
        // With No queued, the close is refused: the window stays visible and the typed name is
        // kept.
        fm.close();
        QVERIFY(fm.isVisible());
        QCOMPARE(f.env.prompter.lastText(), u"資料尚未儲存 確定要離開嗎?"_s);
        QCOMPARE(name->text(), u"新學員"_s);
        f.env.prompter.setNextAnswer(0); // Yes
        fm.close();
        QVERIFY(!fm.isVisible());
        // After Yes, the window closes without storing the unsaved person.
        QCOMPARE(f.count(u"select count(*) from Booking"_s), 0);
    }

    void mainPath()
    {
        RosterFixture f;
        f.env.settings->write(Keys::IdStoreKind, u"身分證字號"_s);
        // CARDID is hidden in the layout, so the detail page must hide both its editor and its
        // label.
        QVERIFY(f.env.dm->ExecSql(u"update SYS_code set MARK = '-1' where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'CARDID'"_s));
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E1"_s, {}, u"學員"_s});
        // 李美玲 has no national ID. With the national-ID store kind she has no identifier, so
        // signing her in generates a VID.
        AddPerson(*f.env.dm, f.key, {QString(), u"李美玲"_s, u"E2"_s, {}, u"學員"_s});
        // 張志強 is under another key and must never appear in this roster.
        AddPerson(*f.env.dm, kCourseId + u"01"_s, {u"C1"_s, u"張志強"_s, u"E3"_s, {}, u"學員"_s});
        AddSign(*f.env.dm, f.key, u"A123456789"_s, u"1130501"_s, u"085501"_s, u"0"_s);

        Screens screens(*f.env.ctx);
        TfmInitiative& fm = *screens.fmInitiative;
        int signAdded = 0;
        // onSignAdded runs once for each sign-in the screen stores; the counter shows that the
        // repeated double-click adds nothing.
        fm.onSignAdded = [&] { ++signAdded; };
        fm.FormActivate(f.key);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));

        QVERIFY(fm.windowTitle().startsWith(u"報名資料 版本："_s));
        QCOMPARE(fm.searchEdit(u"INDEX_KEY"_s)->text(), f.key);
        QCOMPARE(fm.model()->rowCount(), 2);
        QCOMPARE(fm.countLabel()->text(), u"筆數：2"_s);
        // Column 0 is the first-column field for sign type 110000, titled 簽到.
        QCOMPARE(fm.model()->headerData(0, Qt::Horizontal).toString(), u"簽到"_s);
        QCOMPARE(fm.model()->headerData(fm.model()->columnOf(u"NAME"_s), Qt::Horizontal).toString(), u"姓名"_s);
        QVERIFY(fm.detailEditor(u"CARDID"_s)->isHidden());
        QVERIFY(fm.detailLabel(u"CARDID"_s)->isHidden());
        QVERIFY(!fm.detailEditor(u"TEL"_s)->isHidden());

        fm.searchEdit(u"NAME"_s)->insert(u"李"_s); // key clicks carry Latin-1 only
        QTest::mouseClick(fm.button(u"查詢"_s), Qt::LeftButton);
        QCOMPARE(fm.model()->rowCount(), 1);
        // 條件清除 empties the typed conditions but keeps the workshop key.
        QTest::mouseClick(fm.button(u"條件清除"_s), Qt::LeftButton);
        QCOMPARE(fm.searchEdit(u"NAME"_s)->text(), QString());
        QCOMPARE(fm.searchEdit(u"INDEX_KEY"_s)->text(), f.key);
        QTest::mouseClick(fm.button(u"查詢"_s), Qt::LeftButton);
        QCOMPARE(fm.model()->rowCount(), 2);

        // Double-click on the empty sign-in cell of the person without ID.
        int row = fm.model()->value(0, u"NAME"_s).toString() == u"李美玲" ? 0 : 1;
        QModelIndex cell = fm.model()->index(row, 0);
        doubleClick(fm.grid(), cell);
        QCOMPARE(signAdded, 1);
        // No VID exists yet, so the first generated id is VID0000001, and the sign is stored under
        // it.
        QCOMPARE(f.env.dm->QueryScalar(u"select IDNO from PSIO where IOWay = 'IT'"_s).toString(), u"VID0000001"_s);
        row = fm.model()->value(0, u"NAME"_s).toString() == u"李美玲" ? 0 : 1;
        cell = fm.model()->index(row, 0);
        // The cell now shows the clock time 08:55:07. A second double-click finds that sign and
        // stores nothing, which leaves PSIO with the seeded row and this one.
        QCOMPARE(fm.model()->data(cell).toString(), u"08:55:07"_s);
        doubleClick(fm.grid(), cell);
        QCOMPARE(signAdded, 1);
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 2);

        // Sign date shortcut: double-click puts today's ROC date in.
        QTest::mouseDClick(fm.searchEdit(u"SignDate"_s), Qt::LeftButton);
        // 2024-05-02 in the ROC calendar is 1130502.
        QCOMPARE(fm.searchEdit(u"SignDate"_s)->text(), u"1130502"_s);
        // Right click: the date picker, written back as a ROC date.
        AnswerDatePicker(QDate(2024, 4, 30));
        RightClick(fm.searchEdit(u"SignDate"_s));
        QCOMPARE(fm.searchEdit(u"SignDate"_s)->text(), u"1130430"_s);

        // Double-click on a name opens the detail page; edit and post.
        const QModelIndex nameCell = fm.model()->index(row, fm.model()->columnOf(u"NAME"_s));
        doubleClick(fm.grid(), nameCell);
        QCOMPARE(fm.pages()->currentIndex(), 1);
        // The ID editor masks VID0000001 as *****00001, keeping its last five characters.
        QCOMPARE(qobject_cast<QLineEdit*>(fm.detailEditor(u"ID"_s))->text(), u"*****00001"_s);
        QTest::mouseClick(fm.button(u"修改"_s), Qt::LeftButton);
        auto* tel = qobject_cast<QLineEdit*>(fm.detailEditor(u"TEL"_s));
        tel->clear();
        QTest::keyClicks(tel, u"02-'555'"_s);
        // 確認 posts the edit, and the quotes in the phone number reach Booking unchanged.
        QTest::mouseClick(fm.button(u"確認"_s), Qt::LeftButton);
        QCOMPARE(f.env.dm->QueryScalar(u"select TEL from Booking where NAME = ?"_s, {u"李美玲"_s}).toString(),
                 u"02-'555'"_s);

        // An edit is stored for its own row when the grid moves to another one.
        fm.pages()->setCurrentIndex(0);
        const int wangRow = fm.model()->value(0, u"NAME"_s).toString() == u"王小明" ? 0 : 1;
        // Column 1 is selected rather than column 0, so no double-click sign-in is involved.
        fm.grid()->setCurrentIndex(fm.model()->index(wangRow, 1));
        QTest::mouseClick(fm.button(u"修改"_s), Qt::LeftButton);
        tel->setText(u"0911"_s);
        fm.pages()->setCurrentIndex(0);
        const QModelIndex other = fm.model()->index(1 - wangRow, 1);
        // With the edit still open on the grid page, a click on the other row makes the edit post.
        QTest::mouseClick(fm.grid()->viewport(), Qt::LeftButton, {}, fm.grid()->visualRect(other).center());
        // The store happens as a result of the row change, so the value is polled rather than read
        // once.
        QTRY_COMPARE(f.env.dm->QueryScalar(u"select TEL from Booking where NAME = ?"_s, {u"王小明"_s}).toString(),
                     u"0911"_s);
        QCOMPARE(f.env.dm->QueryScalar(u"select TEL from Booking where NAME = ?"_s, {u"李美玲"_s}).toString(),
                 u"02-'555'"_s);
        // The shared TEL editor now shows the newly current row, 李美玲. This confirms the edit went
        // to 王小明 and left her value as it was.
        QCOMPARE(tel->text(), u"02-'555'"_s);

        // Insert a lecturer: a new row is a trainee until the role is changed.
        QTest::mouseClick(fm.button(u"新增"_s), Qt::LeftButton);
        auto* name = qobject_cast<QLineEdit*>(fm.detailEditor(u"NAME"_s));
        QVERIFY(!name->isReadOnly());
        name->insert(u"陳講師"_s);
        auto* job = qobject_cast<QComboBox*>(fm.detailEditor(u"JOBTYPE"_s));
        QVERIFY(job);
        QCOMPARE(job->currentText(), u"學員"_s);
        QVERIFY(job->isEnabled());
        QVERIFY(job->findText(u"講師"_s) >= 0);
        job->setCurrentText(u"講師"_s);
        QTest::mouseClick(fm.button(u"確認"_s), Qt::LeftButton);
        // After 確認 the name editor is read-only again; typing a name is only possible while
        // inserting.
        QVERIFY(name->isReadOnly());
        QCOMPARE(f.env.dm->QueryScalar(u"select JOBTYPE from Booking where NAME = ? and INDEX_KEY = ?"_s,
                                       {u"陳講師"_s, f.key})
                     .toString(),
                 u"講師"_s);
        // Three rows: the lecturer joins the two people of this workshop.
        QCOMPARE(fm.model()->rowCount(), 3);

        fm.pages()->setCurrentIndex(1);
        // A null image from SaveShot fails the test.
        QVERIFY(!SaveShot(&fm, u"TfmInitiative_detail"_s).isNull());
        fm.pages()->setCurrentIndex(0);
        QVERIFY(!SaveShot(&fm, u"TfmInitiative"_s).isNull());

        // "全刪" removes this workshop's rows only.
        f.env.prompter.setNextAnswer(0);
        QTest::mouseClick(fm.button(u"全刪"_s), Qt::LeftButton);
        QCOMPARE(fm.model()->rowCount(), 0);
        // Yes removes the current listing, including the new lecturer, and leaves only 張志強 under
        // the other key.
        QCOMPARE(f.count(u"select count(*) from Booking"_s), 1);

        // This is set up before clicking 說明, so the help window that the click opens is closed
        // again.
        CloseHelpWhenShown();
        QTest::mouseClick(fm.button(u"說明"_s), Qt::LeftButton);
        // The help button records its topic in the environment state and a page name in
        // dm->vString.
        QCOMPARE(f.env.state.helpId, u"報名資料"_s);
        QCOMPARE(f.env.dm->vString, u"多筆瀏覽"_s);

        QTest::mouseClick(fm.button(u"  離  開  "_s), Qt::LeftButton);
        QVERIFY(!fm.isVisible());
        // Leaving stores the window width under FormSize, so the setting is non-empty afterwards.
        QVERIFY(!f.env.settings->ReadSetting(u"FormSize"_s, u"fmInitiative_width"_s, {}, {}).isEmpty());
    }

    // A sign-in by hand is easy to find: a button for the current row and the grid's context
    // menu; its time is shown with seconds.
    void manualSignInByButtonAndMenu()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E1"_s, {}, u"學員"_s});
        AddPerson(*f.env.dm, f.key, {u"B223456789"_s, u"陳大文"_s, u"E2"_s, {}, u"學員"_s});
        Screens screens(*f.env.ctx);
        TfmInitiative& fm = *screens.fmInitiative;
        fm.FormActivate(f.key);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        // Rows are looked up by name each time, because the model is reloaded after each sign-in.
        const auto rowOf = [&fm](const QString& name) {
            for (int r = 0; r < fm.model()->rowCount(); ++r)
                if (fm.model()->value(r, u"NAME"_s).toString() == name)
                    return r;
            return -1;
        };
        fm.grid()->setCurrentIndex(fm.model()->index(rowOf(u"王小明"_s), 1));
        // 手動簽到 signs in the person in the grid's current row.
        QTest::mouseClick(fm.button(u"手動簽到"_s), Qt::LeftButton);
        QCOMPARE(f.count(u"select count(*) from PSIO where IOWay = 'IT'"_s), 1);
        const QString shown = fm.model()->data(fm.model()->index(rowOf(u"王小明"_s), 0)).toString();
        // Only the HH:MM:SS format is checked here, not the value.
        QVERIFY2(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s).match(shown).hasMatch(), qPrintable(shown));

        fm.grid()->setCurrentIndex(fm.model()->index(rowOf(u"陳大文"_s), 1));
        // The action is found by object name. It must be one of the grid's actions, and the grid
        // must show its actions as its context menu.
        auto* action = fm.grid()->findChild<QAction*>(u"ManualSignInAction"_s);
        QVERIFY(action);
        QVERIFY(fm.grid()->actions().contains(action));
        QCOMPARE(fm.grid()->contextMenuPolicy(), Qt::ActionsContextMenu);
        action->trigger();
        QCOMPARE(f.count(u"select count(*) from PSIO where IOWay = 'IT'"_s), 2);
        // Signed in already: nothing more.
        action->trigger();
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 2);
        fm.reject();
    }

    // The kiosk serves a course, so its own recount would miss a sign-in stored under the
    // workshop key: the counter goes up by one and the sign-in caption follows.
    void manualSignInCountsOnKiosk()
    {
        RosterFixture f;
        AddPerson(*f.env.dm, f.key, {u"A123456789"_s, u"王小明"_s, u"E1"_s, {}, u"學員"_s});
        f.env.state.servedWorkshopKey = f.key;
        f.env.state.courseSignKey = kCourseId + u"A00109:00"_s;
        Screens screens(*f.env.ctx);
        KioskDesk& desk = screens.fmTolvin->desk();
        for (int n = 0; n < 3; ++n)
            desk.signInAddedElsewhere();
        QCOMPARE(desk.count(0), 3);
        TfmInitiative& fm = *screens.fmInitiative;
        fm.FormActivate(f.key);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        doubleClick(fm.grid(), fm.model()->index(0, 0));
        QCOMPARE(f.count(u"select count(*) from PSIO"_s), 1);
        // The roster's sign-in under the workshop key raises the counter to 4, and the first radio
        // button's caption follows as 簽到(4).
        QCOMPARE(desk.count(0), 4);
        QCOMPARE(screens.fmTolvin->findChild<QRadioButton*>(u"RadioButton1"_s)->text(), u"簽到(4)"_s);
        fm.reject();
    }
};

// Both classes are declared with Q_OBJECT in this .cpp, so the moc output included below is what
// provides their slots to the test runner.
TOLVIN_TEST(TestRoster)
TOLVIN_TEST(TestRosterScreen)
#include "tst_roster.moc"
