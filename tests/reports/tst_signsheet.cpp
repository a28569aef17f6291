/*
 * Checks the layout rules of the sign sheet builder: how six part flags or three roll-call flags
 * set the page column count, which photo, time and mark cells stay visible, and how shown groups
 * move left to close gaps. Each test builds a SheetTemplate with SignSheet::build from a kind, a
 * header, the part flags, the photo folder and the placeholder picture, then reads cells back by
 * name. Row data is put in with applyRowRule on a built template, and a second call is expected to
 * start from a blank row. The static helpers for roll-call text, masked ids, times and PDF names
 * are checked on their own.
 */
#include "reports/PreparedSheet.h"
#include "reports/SignSheet.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Kind = SignSheet::Kind;

// Qt data-driven test class: each _data slot fills a table of rows, and the slot of the same name
// without the suffix runs once for each row, reading the row's columns with QFETCH.
class TestSignSheet : public QObject
{
    Q_OBJECT
private slots:
    // Each pair of flag characters stands for one part of the day, sign-in then sign-out. The rows
    // show that the column count is 4 minus the number of parts shown, and a part counts as shown
    // when its sign-in flag is set.
    void pageColumnsFromPartFlags_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("columns");
        // Three parts fill the page width, so only one column of rows fits.
        QTest::newRow("three parts") << u"111111"_s << 1;
        QTest::newRow("noon break, no night break") << u"111100"_s << 2;
        QTest::newRow("no breaks") << u"110000"_s << 3;
        // Counts outside 6/4/2 are decided by the parts shown, so the columns are always set.
        QTest::newRow("sign-in only") << u"100000"_s << 3;
        // Part 2 has its sign-in flag but not its sign-out flag and still counts as shown, so two
        // parts give 4 - 2 = 2 columns.
        QTest::newRow("two parts, one leave missing") << u"111000"_s << 2;
        // The missing last flag leaves part 3 shown, so this is one column, the same as with all
        // six flags.
        QTest::newRow("three parts, five kinds") << u"111110"_s << 1;
        // No flags at all still give three columns, the same as a single part, so the count never
        // goes above three.
        QTest::newRow("empty") << QString() << 3;
    }
    // The same flags go through the static helper and through built templates of both the photo
    // and the simple kind, so all three must agree.
    void pageColumnsFromPartFlags()
    {
        QFETCH(QString, flags);
        QFETCH(int, columns);
        QCOMPARE(SignSheet::pageColumnsForParts(flags), columns);
        QCOMPARE(SignSheet::build(Kind::Photo, {}, flags, {}, {}).pageColumns(), columns);
        QCOMPARE(SignSheet::build(Kind::Simple, {}, flags, {}, {}).pageColumns(), columns);
    }

    // The roll-call text wraps each given time in parentheses, in order, with nothing between
    // them. Each roll call takes a photo column in a row, so three roll calls give two page
    // columns, two give three, and one or none give four.
    void rollCallTextFlagsAndColumns_data()
    {
        QTest::addColumn<QString>("r1");
        QTest::addColumn<QString>("r2");
        QTest::addColumn<QString>("r3");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("columns");
        QTest::newRow("three") << u"09:30"_s << u"14:00"_s << u"19:30"_s << u"(09:30)(14:00)(19:30)"_s << u"111"_s << 2;
        // A lone space counts as no roll call: it is left out of the text, and its flag is 0.
        QTest::newRow("first and third") << u"09:30"_s << u" "_s << u"19:30"_s << u"(09:30)(19:30)"_s << u"101"_s << 3;
        QTest::newRow("one") << QString() << u"14:00"_s << QString() << u"(14:00)"_s << u"010"_s << 4;
        // With no roll call the text is empty, but the flags are still three characters long.
        QTest::newRow("none") << QString() << QString() << QString() << QString() << u"000"_s << 4;
    }
    void rollCallTextFlagsAndColumns()
    {
        QFETCH(QString, r1);
        QFETCH(QString, r2);
        QFETCH(QString, r3);
        QFETCH(QString, text);
        QFETCH(QString, flags);
        QFETCH(int, columns);
        QCOMPARE(SignSheet::rollCallText(r1, r2, r3), text);
        QCOMPARE(SignSheet::rollCallFlags(r1, r2, r3), flags);
        // The roll-call kind reads roll calls from the header fields, so the text and flags from
        // this row are copied into the header before building.
        SignSheet::Header h;
        h.rollCallText = text;
        h.rollCallFlags = flags;
        QCOMPARE(SignSheet::build(Kind::RollCall, h, {}, {}, {}).pageColumns(), columns);
    }

    void photoGroupsFollowThePartFlags_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("part1");
        QTest::addColumn<bool>("signOutPhoto1");
        QTest::addColumn<bool>("part2");
        QTest::addColumn<bool>("part3");
        QTest::addColumn<double>("left2"); // sign-in photo of part 2
        // Left edge, in mm, of the sign-in photo of part 3.
        QTest::addColumn<double>("left3");
        // Shown groups are packed from the left 40 mm apart: the first shown group starts at 18,
        // the second at 58 and the third at 98.
        QTest::newRow("all parts") << u"111111"_s << true << true << true << true << 58.0 << 98.0;
        QTest::newRow("noon break only") << u"111100"_s << true << true << true << false << 58.0 << 98.0;
        // Hidden groups still get a position: both parts 2 and 3 sit at 58, the slot after the
        // only shown group.
        QTest::newRow("morning only") << u"110000"_s << true << true << false << false << 58.0 << 58.0;
        // The second flag only hides part 1's sign-out photo and its header cell. Part 1 stays
        // shown and keeps its slot.
        QTest::newRow("sign-out photo off") << u"101100"_s << true << false << true << false << 58.0 << 98.0;
        // With part 1 hidden, part 2 moves to the first slot at 18 and part 3 to 58.
        QTest::newRow("afternoon and evening") << u"001111"_s << false << false << true << true << 18.0 << 58.0;
        // Hidden part 2 reports the slot that shown part 3 takes, so both are at 58.
        QTest::newRow("morning and evening") << u"110011"_s << true << true << false << true << 58.0 << 58.0;
    }
    // Checks, part by part, the visibility of photo, time, mark and header cells, then the left
    // edges of whole groups.
    void photoGroupsFollowThePartFlags()
    {
        QFETCH(QString, flags);
        QFETCH(bool, part1);
        QFETCH(bool, signOutPhoto1);
        QFETCH(bool, part2);
        QFETCH(bool, part3);
        QFETCH(double, left2);
        QFETCH(double, left3);
        SheetTemplate t = SignSheet::build(Kind::Photo, {}, flags, {}, {});
        QCOMPARE(t.cell(u"iPic1"_s).visible, part1);
        QCOMPARE(t.cell(u"iTime1"_s).visible, part1);
        QCOMPARE(t.cell(u"hMarks1"_s).visible, part1);
        QCOMPARE(t.cell(u"oPic1"_s).visible, signOutPhoto1);
        QCOMPARE(t.cell(u"hOPic1"_s).visible, signOutPhoto1);
        QCOMPARE(t.cell(u"iPic2"_s).visible, part2);
        QCOMPARE(t.cell(u"oMark2"_s).visible, part2);
        QCOMPARE(t.cell(u"oPic3"_s).visible, part3);
        QCOMPARE(t.cell(u"hIPic3"_s).visible, part3);
        QCOMPARE(t.left(u"iPic2"_s), left2);
        QCOMPARE(t.left(u"iPic3"_s), left3);
        // Every object of a group moves with it.
        QCOMPARE(t.left(u"iTime2"_s), left2 + 16);
        // Inside a group the sign-in time sits 16 mm and the sign-out photo 24 mm right of the
        // sign-in photo. Header cells use the same offsets, as hOPic3 shows.
        QCOMPARE(t.left(u"oPic2"_s), left2 + 24);
        QCOMPARE(t.left(u"hOPic3"_s), left3 + 24);
    }

    // Simple groups start at 33 and step 32, so part 3 is at 33 + 2 × 32 = 97. Inside a group the
    // sign-out mark is 24 right of the sign-in mark, and the sign-out header is 16 right, 65 + 16
    // = 81 for part 2.
    void simpleGroupsAre32mmApart()
    {
        SheetTemplate all = SignSheet::build(Kind::Simple, {}, u"111111"_s, {}, {});
        QCOMPARE(all.left(u"iMark1"_s), 33.0);
        QCOMPARE(all.left(u"iMark2"_s), 65.0);
        QCOMPARE(all.left(u"iMark3"_s), 97.0);
        QCOMPARE(all.left(u"oMark3"_s), 121.0);
        QCOMPARE(all.left(u"hOut2"_s), 81.0);
        QCOMPARE(all.bandHeight(SheetCell::Band::MasterData), 5.0);
        // With only the evening flags set, part 3 takes the first slot at 33, and the cells of the
        // other parts are hidden, headers included.
        SheetTemplate evening = SignSheet::build(Kind::Simple, {}, u"000011"_s, {}, {});
        QVERIFY(!evening.cell(u"iTime1"_s).visible);
        QVERIFY(!evening.cell(u"hIn2"_s).visible);
        QVERIFY(evening.cell(u"iTime3"_s).visible);
        QCOMPARE(evening.left(u"iMark3"_s), 33.0);
    }

    void rollCallPhotoColumnsFollowTheRollCalls()
    {
        SignSheet::Header h;
        h.rollCallText = u"(09:30)(19:30)"_s;
        h.rollCallFlags = u"101"_s;
        SheetTemplate t = SignSheet::build(Kind::RollCall, h, {}, {}, {});
        QVERIFY(t.cell(u"pPic1"_s).visible);
        QVERIFY(!t.cell(u"pPic2"_s).visible);
        QVERIFY(!t.cell(u"hPhoto2"_s).visible);
        QVERIFY(t.cell(u"pPic3"_s).visible);
        // Roll call 3 stands where roll call 2 would be.
        QCOMPARE(t.left(u"pPic2"_s), 44.0);
        QCOMPARE(t.left(u"pPic3"_s), 44.0);
        QCOMPARE(t.left(u"hPhoto3"_s), 44.0);
        // With roll calls 2 and 3, roll call 2 takes the first slot at 28 and roll call 3 the next
        // at 44, so slots start at 28 and step 16.
        h.rollCallFlags = u"011"_s;
        SheetTemplate late = SignSheet::build(Kind::RollCall, h, {}, {}, {});
        QCOMPARE(late.left(u"pPic2"_s), 28.0);
        QCOMPARE(late.left(u"pPic3"_s), 44.0);
    }

    void headerLabelsAndValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // Photo and simple sheets put hours and the expected, present and absent counts into
        // header slots A to D.
        QTest::newRow("photo") << int(Kind::Photo) << QStringList{u"時數"_s, u"應到"_s, u"實到"_s, u"缺席"_s}
                               << QStringList{u"3"_s, u"30"_s, u"27"_s, u"3"_s};
        QTest::newRow("simple") << int(Kind::Simple) << QStringList{u"時數"_s, u"應到"_s, u"實到"_s, u"缺席"_s}
                                << QStringList{u"3"_s, u"30"_s, u"27"_s, u"3"_s};
        // A count only for a roll call the course has.
        QTest::newRow("roll call") << int(Kind::RollCall) << QStringList{u"應到"_s, u"早點"_s, u"午點"_s, u"晚點"_s}
                                   << QStringList{u"30"_s, u"25"_s, QString(), u"20"_s};
    }
    void headerLabelsAndValues()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        SignSheet::Header h;
        h.organiser = u"示範訓練中心"_s;
        h.workshopKey = u"1130000000100"_s;
        h.hours = u"3"_s;
        h.expected = 30;
        h.present = 27;
        h.absent = 3;
        h.rollCalls[0] = 25;
        h.rollCalls[1] = 7;
        h.rollCalls[2] = 20;
        // Only roll calls 1 and 3 are flagged, so the count 7 set for roll call 2 must not reach
        // the roll-call header.
        h.rollCallFlags = u"101"_s;
        // Part flags 110000 give the photo and simple kinds one part. The roll-call kind uses the
        // header's flags.
        SheetTemplate t = SignSheet::build(Kind(kind), h, u"110000"_s, {}, {});
        const QString letters = u"ABCD"_s;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(t.cell(u"lbl"_s + letters.at(i)).text, labels.at(i));
            QCOMPARE(t.cell(u"val"_s + letters.at(i)).text, values.at(i));
            // Value cells start at 156 and step 10, so slot D is at 156 + 3 × 10 = 186.
            QCOMPARE(t.left(u"val"_s + letters.at(i)), 156.0 + 10 * i);
        }
        QCOMPARE(t.cell(u"Title"_s).text, SignSheet::title(Kind(kind)));
        // Fixed header geometry in mm, as left, top, width and height. The same values are
        // expected for all three kinds.
        QCOMPARE(t.cell(u"Title"_s).mm, QRectF(31, 0, 129, 7));
        QCOMPARE(t.cell(u"Title"_s).fontSize, 18.0);
        QCOMPARE(t.cell(u"Title"_s).charSpacing, 10.0);
        QVERIFY(!t.cell(u"Title"_s).framed);
        QCOMPARE(t.cell(u"Organiser"_s).text, h.organiser);
        QCOMPARE(t.cell(u"WorkshopKey"_s).mm, QRectF(153, 8, 43, 6));
        QCOMPARE(t.cell(u"WorkshopKey"_s).fontName, u"標楷體"_s);
        QCOMPARE(t.cell(u"Time"_s).fontSize, 8.0);
        QCOMPARE(t.cell(u"Remarks"_s).mm, QRectF(30, 32, 166, 6));
        QCOMPARE(t.cell(u"PageFooter"_s).text, u"Page:[Page#]"_s);
        // Page margins in mm as left, top, right and bottom, and the page font that every kind
        // carries.
        QCOMPARE(t.margins(), QMarginsF(7, 10, 7, 10));
        QCOMPARE(t.pageFont(), u"標楷體"_s);
        // PreparedSheet maps the font name stored in the template to the family used when
        // rendering.
        QCOMPARE(PreparedSheet::fontFamily(t.pageFont()), u"AR PL UKai TW"_s);
    }

    void maskedIdAndTime_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("jobType");
        QTest::addColumn<QString>("masked");
        QTest::newRow("trainee") << u"A123456789"_s << u"學員"_s << u"*****56789"_s;
        // For this role the role text takes the place of the stars, and the same tail of the id
        // stays.
        QTest::newRow("lecturer") << u"B223344556"_s << u"講師"_s << u"講師44556"_s;
        QTest::newRow("no role") << u"C100200300"_s << QString() << u"*****00300"_s;
        // The tail kept is what follows the fifth character, so a five-character id keeps nothing
        // and only the stars remain.
        QTest::newRow("short id") << u"D1234"_s << u"學員"_s << u"*****"_s;
    }
    void maskedIdAndTime()
    {
        QFETCH(QString, id);
        QFETCH(QString, jobType);
        QFETCH(QString, masked);
        QCOMPARE(SignSheet::maskedId(id, jobType), masked);
        // A six-digit time keeps its first four digits as hours and minutes with a colon. Empty or
        // all-space input gives an empty string.
        QCOMPARE(SignSheet::sheetTime(u"092000"_s), u"09:20"_s);
        QCOMPARE(SignSheet::sheetTime(QString()), QString());
        QCOMPARE(SignSheet::sheetTime(u"      "_s), QString()); // a blank fixed-width column
    }

    void pdfNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("name");
        // The colon is dropped from the prefix, then an underscore, the date label and a suffix
        // for the kind follow: Pic for photo sheets and nothing for simple ones.
        QTest::newRow("photo") << int(Kind::Photo) << u"11300000001A00109:00"_s << u"11300000001A0010900_1130501(三)Pic.pdf"_s;
        QTest::newRow("simple") << int(Kind::Simple) << u"11300000001A00109:00"_s << u"11300000001A0010900_1130501(三).pdf"_s;
        QTest::newRow("roll call") << int(Kind::RollCall) << u"11300000001A00113:30"_s
                                   << u"11300000001A0011330_1130501(三)點名.pdf"_s;
        // A prefix that is only the workshop number has no colon and is used as it stands.
        QTest::newRow("no class periods") << int(Kind::Simple) << u"11300000001"_s << u"11300000001_1130501(三).pdf"_s;
    }
    void pdfNames()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        QFETCH(QString, name);
        QCOMPARE(SignSheet::pdfFileName(Kind(kind), prefix, u"1130501(三)"_s), name);
    }

    void rowRuleFillsTimesMarksAndPictures()
    {
        // The last two arguments are the folder that photo names are joined to and the picture
        // used wherever no photo applies.
        SheetTemplate t = SignSheet::build(Kind::Photo, {}, u"111111"_s, u"/photos/"_s, u"/prog/NoSign.jpg"_s);
        // Row values are keyed by lower-case column names. Part 1 uses bare names, and parts 2 and
        // 3 add the part number.
        t.applyRowRule({{u"name"_s, u"王志明"_s},
                        {u"id"_s, u"A123456789"_s},
                        {u"mobile"_s, u"0912345678"_s},
                        {u"jobtype"_s, u"學員"_s},
                        {u"itime"_s, u"092000"_s},
                        {u"istat"_s, u"遲到 "_s},
                        {u"ipic"_s, u" k.jpg "_s},
                        {u"otime"_s, u"114459"_s},
                        {u"ostat"_s, u"早退"_s},
                        {u"opic"_s, QString()}, // photos were off for this sign
                        {u"ipic2"_s, u"n.jpg"_s}, // a name without a time shows no photo
                        {u"otime3"_s, u"203000"_s},
                        {u"ostat3"_s, u"早退"_s},
                        {u"opic3"_s, u"e.jpg"_s}});
        QCOMPARE(t.cell(u"Name"_s).text, u"王志明"_s);
        QCOMPARE(t.cell(u"MaskedId"_s).text, u"*****56789"_s);
        QCOMPARE(t.cell(u"Mobile"_s).text, u"0912345678"_s);
        // The status and the photo name are trimmed: the status's trailing space and the spaces
        // around the photo name are gone.
        QCOMPARE(t.cell(u"iMark1"_s).text, u"遲到"_s);
        QCOMPARE(t.cell(u"iTime1"_s).text, u"09:20"_s);
        // 114459 becomes 11:44: the seconds are cut, not rounded.
        QCOMPARE(t.cell(u"oTime1"_s).text, u"11:44"_s);
        QCOMPARE(t.cell(u"oMark1"_s).text, u"早退"_s);
        // Part 2 has a photo name but no time, so its time stays empty.
        QCOMPARE(t.cell(u"iTime2"_s).text, QString());
        QCOMPARE(t.cell(u"oTime3"_s).text, u"20:30"_s);
        QCOMPARE(t.cell(u"oMark3"_s).text, u"早退"_s);
        QCOMPARE(t.cell(u"iPic1"_s).text, u"/photos/k.jpg"_s);
        QCOMPARE(t.cell(u"oPic1"_s).text, u"/prog/NoSign.jpg"_s);
        QCOMPARE(t.cell(u"iPic2"_s).text, u"/prog/NoSign.jpg"_s);
        // Part 2's sign-out has no data at all, so it also shows the placeholder.
        QCOMPARE(t.cell(u"oPic2"_s).text, u"/prog/NoSign.jpg"_s);
        QCOMPARE(t.cell(u"oPic3"_s).text, u"/photos/e.jpg"_s);

        // The next row starts from the placeholder again.
        t.applyRowRule({{u"id"_s, u"B223344556"_s}, {u"jobtype"_s, u"講師"_s}});
        // Only the id and the role were given, and the masked id follows the role rule.
        QCOMPARE(t.cell(u"MaskedId"_s).text, u"講師44556"_s);
        QCOMPARE(t.cell(u"iPic1"_s).text, u"/prog/NoSign.jpg"_s);
        // Part 3's sign-out time from the previous row is cleared as well.
        QCOMPARE(t.cell(u"oTime3"_s).text, QString());
    }

    void rollCallRowRule()
    {
        SignSheet::Header h;
        h.rollCallFlags = u"111"_s;
        SheetTemplate t = SignSheet::build(Kind::RollCall, h, {}, u"/photos/"_s, u"/prog/NoSign.jpg"_s);
        t.applyRowRule({{u"ptime1"_s, u"093100"_s}, {u"ppic1"_s, u"r1.jpg"_s}, {u"ptime3"_s, u"193000"_s},
                        {u"ppic3"_s, u"r3.jpg"_s}});
        // Roll-call times and photos use the keys ptimeN and ppicN. Roll call 2 is absent, so it
        // gets an empty time and the placeholder picture.
        QCOMPARE(t.cell(u"pTime1"_s).text, u"09:31"_s);
        QCOMPARE(t.cell(u"pTime2"_s).text, QString());
        QCOMPARE(t.cell(u"pTime3"_s).text, u"19:30"_s);
        QCOMPARE(t.cell(u"pPic1"_s).text, u"/photos/r1.jpg"_s);
        QCOMPARE(t.cell(u"pPic2"_s).text, u"/prog/NoSign.jpg"_s);
        QCOMPARE(t.cell(u"pPic3"_s).text, u"/photos/r3.jpg"_s);
        // Roll-call detail rows are 12 high, against 5 for the simple kind.
        QCOMPARE(t.bandHeight(SheetCell::Band::MasterData), 12.0);
    }
};

TOLVIN_TEST(TestSignSheet)
#include "tst_signsheet.moc"
