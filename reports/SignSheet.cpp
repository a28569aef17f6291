/*
 * Lays out the three sign-in sheet templates and formats the values they print. build sets the
 * page and band sizes and adds the shared header grid and footer. It then adds the column headers
 * and row cells for the sheet's kind, and registers a row rule that fills each row from fields
 * such as itime2 or ppic1. Cells for all three parts or roll calls are first added at one
 * position, and only afterwards hidden and shifted by the flag strings, so placement must follow
 * creation. The static helpers derive the PDF name, the roll-call text and flags, the page column
 * count, masked IDs and HH:MM times.
 */
#include "reports/SignSheet.h"

using namespace Qt::StringLiterals;

namespace {

using Band = SheetCell::Band;
constexpr Qt::Alignment LeftText = Qt::AlignLeft | Qt::AlignVCenter;
// Font sizes passed to addText: header-grid labels and values, column headers and row lines, and
// the small mark and time texts.
constexpr double LabelSize = 10;
constexpr double RowSize = 7;
constexpr double SmallSize = 6;

// Field suffix of part p (1..3) in the row: "", "2", "3".
QString partSuffix(int part)
{
    // Part 1's fields carry no suffix, so part 1 reads itime and part 3 reads itime3.
    return part == 1 ? QString() : QString::number(part);
}

QString field(const SheetTemplate::Row& row, const QString& name)
{
    // A name the row lacks gives an empty string, so the rules may ask for fields a row never had.
    return row.value(name);
}

// Every picture first shows the placeholder; the signer's photo replaces it when the time
// beside it was recorded and a photo name was stored with it (photos may have been off).
QString pictureFile(const SheetTemplate& t, const SheetTemplate::Row& row, const QString& timeField,
                    const QString& picField, const QString& noSignFile)
{
    // Both the time and the trimmed photo name must be non-blank; a recorded itime2 with a blank
    // ipic2 still gives noSignFile. The photo path joins the imagePath variable and the name
    // directly, so the variable must end with a separator.
    const QString name = field(row, picField).trimmed();
    if (field(row, timeField).trimmed().isEmpty() || name.isEmpty())
        return noSignFile;
    return t.variable(u"imagePath"_s) + name;
}

bool flagOn(const QString& flags, int position)
{
    // position is 1-based; a position past the end gives an empty slice and reads as off, so
    // flagOn("10", 3) is false.
    return flags.mid(position - 1, 1) == u"1"_s;
}

void setPersonLines(SheetTemplate& t, const SheetTemplate::Row& row)
{
    t.setText(u"Name"_s, field(row, u"name"_s));
    t.setText(u"MaskedId"_s, SignSheet::maskedId(field(row, u"id"_s), field(row, u"jobtype"_s)));
    // The simple sheet adds no Mobile cell, so this check keeps its rule from writing one.
    if (t.find(u"Mobile"_s))
        t.setText(u"Mobile"_s, field(row, u"mobile"_s));
}

void setPartTexts(SheetTemplate& t, const SheetTemplate::Row& row, int part)
{
    // s selects the row field and n selects the cell: part 1 reads istat into iMark1, and part 2
    // reads istat2 into iMark2. Blank times print nothing through sheetTime.
    const QString s = partSuffix(part);
    const QString n = QString::number(part);
    t.setText(u"iMark"_s + n, field(row, u"istat"_s + s).trimmed());
    t.setText(u"iTime"_s + n, SignSheet::sheetTime(field(row, u"itime"_s + s)));
    t.setText(u"oTime"_s + n, SignSheet::sheetTime(field(row, u"otime"_s + s)));
    t.setText(u"oMark"_s + n, field(row, u"ostat"_s + s).trimmed());
}

} // namespace

QString SignSheet::title(Kind kind)
{
    // RollCall, and any value outside the two listed cases, falls through to the roll-call title.
    switch (kind) {
    case Kind::Photo:
        return u"講習課程簽到單(照片)"_s;
    case Kind::Simple:
        return u"講習課程簽到單(簡式)"_s;
    case Kind::RollCall:
        break;
    }
    return u"講習課程簽到單(點名)"_s;
}

QString SignSheet::modeMarker(Kind kind)
{
    return kind == Kind::RollCall ? u"點名"_s : QString();
}

QString SignSheet::nameEnding(Kind kind)
{
    return kind == Kind::Photo ? u"Pic.pdf"_s : u".pdf"_s;
}

QString SignSheet::pdfFileName(Kind kind, const QString& signPrefix, const QString& pickedDateText)
{
    QString prefix = signPrefix;
    // Every colon is removed; prefix "A:1" with picked text "X" gives "A1_X點名.pdf" for the
    // roll-call kind and "A1_XPic.pdf" for the photo kind.
    prefix.remove(u':');
    return prefix + u'_' + pickedDateText + modeMarker(kind) + nameEnding(kind);
}

QString SignSheet::rollCallText(const QString& r1, const QString& r2, const QString& r3)
{
    QString text;
    // Each time is trimmed before it is wrapped, so " 09:30", "" and "14:00" give
    // "(09:30)(14:00)".
    for (const QString& r : {r1, r2, r3})
        if (!r.trimmed().isEmpty())
            text += u'(' + r.trimmed() + u')';
    return text;
}

QString SignSheet::rollCallFlags(const QString& r1, const QString& r2, const QString& r3)
{
    QString flags;
    // The result is always three characters, one per argument in order, so flag position r matches
    // roll call r; the same input gives "101".
    for (const QString& r : {r1, r2, r3})
        flags += r.trimmed().isEmpty() ? u'0' : u'1';
    return flags;
}

int SignSheet::pageColumnsForParts(const QString& partFlags)
{
    // "111111" gives 1 column and "110000" gives 3. "101010" has three "1"s and shows all three
    // parts, so 1 column; "111000" shows parts 1 and 2, so 2; "100000" gives 3.
    switch (partFlags.count(u'1')) {
    case 6:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        break;
    }
    const int parts = int(flagOn(partFlags, 1)) + int(flagOn(partFlags, 3)) + int(flagOn(partFlags, 5));
    return parts >= 3 ? 1 : parts == 2 ? 2 : 3;
}

int SignSheet::pageColumnsForRollCalls(const QString& rollCallText)
{
    // Each time carries one colon, so "(09:30)(14:00)" counts 2 and gives 3 columns; an empty text
    // counts 0 and gives 4.
    switch (rollCallText.count(u':')) {
    case 3:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

QString SignSheet::maskedId(const QString& id, const QString& jobType)
{
    // mid(5, 5) takes at most five characters from index 5: a six-character ID leaves a
    // one-character tail, and one of five or fewer leaves none. The lecturer prefix is two
    // characters, not five.
    const QString tail = id.mid(5, 5);
    return (jobType.trimmed() == u"講師"_s ? u"講師"_s : u"*****"_s) + tail;
}

QString SignSheet::sheetTime(const QString& value)
{
    // Only a blank value returns empty; otherwise the first four characters are split into hours
    // and minutes, so "093015" gives "09:30".
    if (value.trimmed().isEmpty())
        return {};
    return value.left(2) + u':' + value.mid(2, 2);
}

QString SignSheet::missingPhotoLine(const QHash<QString, QString>& row, const QString& cell)
{
    // The cell's last character is its number. Roll-call fields are numbered from 1, so "pPic1"
    // reads ptime1, while part fields drop the 1: "iPic1" reads itime and "oPic2" reads otime2.
    const QString n = cell.right(1);
    QString timeField;
    QString kind;
    if (cell.startsWith(u"pPic"_s)) {
        timeField = u"ptime"_s + n;
        kind = u"點名"_s;
    } else {
        const bool arrival = cell.startsWith(u"iPic"_s);
        timeField = (arrival ? u"itime"_s : u"otime"_s) + partSuffix(n.toInt());
        kind = arrival ? u"簽到"_s : u"簽退"_s;
    }
    QString name = row.value(u"name"_s).trimmed();
    // A nameless row, including the empty row run passes for an out-of-range index, is shown by
    // its masked ID.
    if (name.isEmpty())
        name = maskedId(row.value(u"id"_s), row.value(u"jobtype"_s));
    return name + u' ' + sheetTime(row.value(timeField)) + u' ' + kind;
}

SheetTemplate SignSheet::build(Kind kind, const Header& header, const QString& partFlags, const QString& imagePath,
                               const QString& noSignFile)
{
    SheetTemplate t;
    t.setOrientation(QPageLayout::Portrait);
    t.setMargins(QMarginsF(7, 10, 7, 10));
    t.setPageFont(u"標楷體"_s);
    // The title band's 38 holds the header grid, whose last line runs from 32 to 38. Data rows are
    // 12 tall to hold three 4-tall person lines and 12-tall pictures, and 5 on the simple sheet's
    // single line.
    t.setBandHeight(Band::Title, 38);
    t.setBandHeight(Band::ColumnHeader, 5);
    t.setBandHeight(Band::MasterData, kind == Kind::Simple ? 5 : 12);
    t.setBandHeight(Band::PageFooter, 6);
    addHeaderBlock(t, kind, header);
    addFooter(t);
    switch (kind) {
    case Kind::Photo:
        buildPhoto(t, partFlags);
        // Page columns come from the part flags here but from the roll-call text on the roll-call
        // sheet, whose layout uses the roll-call flags; both Header fields must describe the same
        // times.
        t.setPageColumns(pageColumnsForParts(partFlags));
        // noSignFile is captured by value. Each rule fills the cells of all three parts or roll
        // calls, shown or hidden.
        t.setRowRule([noSignFile](SheetTemplate& s, const SheetTemplate::Row& row) {
            setPersonLines(s, row);
            for (int p = 1; p <= 3; ++p) {
                const QString n = QString::number(p);
                const QString sfx = partSuffix(p);
                setPartTexts(s, row, p);
                s.setText(u"iPic"_s + n, pictureFile(s, row, u"itime"_s + sfx, u"ipic"_s + sfx, noSignFile));
                s.setText(u"oPic"_s + n, pictureFile(s, row, u"otime"_s + sfx, u"opic"_s + sfx, noSignFile));
            }
        });
        break;
    case Kind::Simple:
        buildSimple(t, partFlags);
        t.setPageColumns(pageColumnsForParts(partFlags));
        t.setRowRule([](SheetTemplate& s, const SheetTemplate::Row& row) {
            setPersonLines(s, row);
            for (int p = 1; p <= 3; ++p)
                setPartTexts(s, row, p);
        });
        break;
    case Kind::RollCall:
        buildRollCall(t, header.rollCallFlags);
        t.setPageColumns(pageColumnsForRollCalls(header.rollCallText));
        t.setRowRule([noSignFile](SheetTemplate& s, const SheetTemplate::Row& row) {
            setPersonLines(s, row);
            for (int r = 1; r <= 3; ++r) {
                const QString n = QString::number(r);
                s.setText(u"pTime"_s + n, sheetTime(field(row, u"ptime"_s + n)));
                s.setText(u"pPic"_s + n, pictureFile(s, row, u"ptime"_s + n, u"ppic"_s + n, noSignFile));
            }
        });
        break;
    }
    // Only the photo and roll-call rules read imagePath, through the template handed to them in
    // pictureFile.
    if (kind != Kind::Simple)
        t.setVariable(u"imagePath"_s, imagePath);
    t.setMissingPicture(noSignFile, MissingPhotoMark.toString());
    return t;
}

void SignSheet::addHeaderBlock(SheetTemplate& t, Kind kind, const Header& h)
{
    // Grid lines sit at tops 8, 14, 20, 26 and 32, each 6 tall, and all end at 196: WorkshopKey
    // 153+43, the count cells 156+4×10, Remarks 30+166. A moved cell must keep these sums.
    SheetCell& title = t.addText(u"Title"_s, Band::Title, {31, 0, 129, 7}, SignSheet::title(kind), 18);
    title.framed = false;
    title.charSpacing = 10;

    const auto label = [&](const QString& name, const QRectF& mm, const QString& text) {
        t.addText(name, Band::Title, mm, text, LabelSize);
    };
    const auto value = [&](const QString& name, const QRectF& mm, const QString& text, Qt::Alignment a) {
        t.addText(name, Band::Title, mm, text, LabelSize, a);
    };
    label(u"lblOrganiser"_s, {0, 8, 30, 6}, u"主辦單位"_s);
    value(u"Organiser"_s, {30, 8, 103, 6}, h.organiser, LeftText);
    label(u"lblWorkshopKey"_s, {133, 8, 20, 6}, u"講習編號"_s);
    value(u"WorkshopKey"_s, {153, 8, 43, 6}, h.workshopKey, Qt::AlignCenter);

    label(u"lblDate"_s, {0, 14, 30, 6}, u"日期"_s);
    label(u"lblTime"_s, {30, 14, 20, 6}, u"時間"_s);
    label(u"lblCourse"_s, {50, 14, 106, 6}, u"課程名稱"_s);
    value(u"Date"_s, {0, 20, 30, 6}, h.date, Qt::AlignCenter);
    value(u"Time"_s, {30, 20, 20, 6}, h.time, Qt::AlignCenter);
    // The time range is set to 8, below LabelSize, inside its 20-wide cell.
    t.cell(u"Time"_s).fontSize = 8;
    value(u"CourseName"_s, {50, 20, 106, 6}, h.courseName, LeftText);

    QStringList labels;
    QStringList values;
    // Both branches give four labels and four values, which the loop below reads by index 0..3.
    // The roll-call values are the expected count followed by the three roll-call counts.
    if (kind == Kind::RollCall) {
        labels = {u"應到"_s, u"早點"_s, u"午點"_s, u"晚點"_s};
        values = {QString::number(h.expected)};
        // A count is written only for a roll call the course has.
        for (int r = 0; r < 3; ++r)
            values.append(flagOn(h.rollCallFlags, r + 1) ? QString::number(h.rollCalls[r]) : QString());
    } else {
        labels = {u"時數"_s, u"應到"_s, u"實到"_s, u"缺席"_s};
        values = {h.hours, QString::number(h.expected), QString::number(h.present), QString::number(h.absent)};
    }
    const QString letters = u"ABCD"_s;
    for (int i = 0; i < 4; ++i) {
        // Column i starts at 156 + 10i (156, 166, 176, 186), and its cells are named lblA..lblD
        // and valA..valD.
        const double left = 156 + 10 * i;
        label(u"lbl"_s + letters.at(i), {left, 14, 10, 6}, labels.at(i));
        value(u"val"_s + letters.at(i), {left, 20, 10, 6}, values.at(i), Qt::AlignCenter);
    }

    label(u"lblPlace"_s, {0, 26, 30, 6}, u"上課地點"_s);
    value(u"Place"_s, {30, 26, 103, 6}, h.place, LeftText);
    label(u"lblRollCall"_s, {133, 26, 20, 6}, u"點名時間"_s);
    value(u"RollCallText"_s, {153, 26, 43, 6}, h.rollCallText, Qt::AlignCenter);
    label(u"lblRemarks"_s, {0, 32, 30, 6}, u"課程備註"_s);
    value(u"Remarks"_s, {30, 32, 166, 6}, h.remarks, LeftText);

    for (const QString& name : {u"lblOrganiser"_s, u"lblWorkshopKey"_s, u"WorkshopKey"_s, u"lblDate"_s, u"Date"_s,
                                u"lblTime"_s})
        t.cell(name).fontName = u"標楷體"_s;
}

void SignSheet::addFooter(SheetTemplate& t)
{
    SheetCell& footer = t.addText(u"PageFooter"_s, Band::PageFooter, {0, 1, 196, 5}, u"Page:[Page#]"_s, 8,
                                  Qt::AlignRight | Qt::AlignVCenter);
    footer.framed = false;
}

void SignSheet::buildPhoto(SheetTemplate& t, const QString& flags)
{
    t.addText(u"hNameIdPhone"_s, Band::ColumnHeader, {0, 0, 18, 5}, u"姓名身分證電話"_s, RowSize);
    t.addText(u"Name"_s, Band::MasterData, {0, 0, 18, 4}, {}, RowSize);
    t.addText(u"MaskedId"_s, Band::MasterData, {0, 4, 18, 4}, {}, RowSize);
    t.addText(u"Mobile"_s, Band::MasterData, {0, 8, 18, 4}, {}, RowSize);
    for (int p = 1; p <= 3; ++p) {
        const QString n = QString::number(p);
        t.addText(u"hIPic"_s + n, Band::ColumnHeader, {18, 0, 16, 5}, u"簽到影像"_s, RowSize);
        t.addText(u"hMarks"_s + n, Band::ColumnHeader, {34, 0, 8, 5}, u"簽到退"_s, RowSize);
        t.addText(u"hOPic"_s + n, Band::ColumnHeader, {42, 0, 16, 5}, u"簽退影像"_s, RowSize);
        t.addPicture(u"iPic"_s + n, Band::MasterData, {18, 0, 16, 12});
        t.addText(u"iMark"_s + n, Band::MasterData, {34, 0, 8, 3}, {}, SmallSize);
        t.addText(u"iTime"_s + n, Band::MasterData, {34, 3, 8, 3}, {}, SmallSize);
        t.addText(u"oTime"_s + n, Band::MasterData, {34, 6, 8, 3}, {}, SmallSize);
        t.addText(u"oMark"_s + n, Band::MasterData, {34, 9, 8, 3}, {}, SmallSize);
        t.addPicture(u"oPic"_s + n, Band::MasterData, {42, 0, 16, 12});
    }
    // Placement reads part 1's lefts, so it must follow the adds. The loop below runs after it and
    // overrides the flag-1 visibility it gave hOPic1 and oPic1; the shifts of parts 2 and 3 still
    // follow flag 1 alone.
    placePartGroups(t, {u"hIPic"_s, u"hMarks"_s, u"hOPic"_s, u"iPic"_s, u"iMark"_s, u"iTime"_s, u"oTime"_s,
                        u"oMark"_s, u"oPic"_s},
                    flags, 40);
    // Part 1's sign-out photo follows character 2.
    for (const QString& g : {u"hOPic1"_s, u"oPic1"_s})
        t.setVisible(g, flagOn(flags, 2));
}

void SignSheet::buildSimple(SheetTemplate& t, const QString& flags)
{
    // Person columns end at 33; each part group spans 32 from 33 as four 8-wide texts: in mark 33,
    // in time 41, out time 49, out mark 57.
    t.addText(u"hId"_s, Band::ColumnHeader, {0, 0, 18, 5}, u"身分證"_s, RowSize);
    t.addText(u"hName"_s, Band::ColumnHeader, {18, 0, 15, 5}, u"姓名"_s, RowSize);
    t.addText(u"MaskedId"_s, Band::MasterData, {0, 0, 18, 5}, {}, RowSize);
    t.addText(u"Name"_s, Band::MasterData, {18, 0, 15, 5}, {}, RowSize);
    for (int p = 1; p <= 3; ++p) {
        const QString n = QString::number(p);
        t.addText(u"hIn"_s + n, Band::ColumnHeader, {33, 0, 16, 5}, u"簽到"_s, RowSize);
        t.addText(u"hOut"_s + n, Band::ColumnHeader, {49, 0, 16, 5}, u"簽退"_s, RowSize);
        t.addText(u"iMark"_s + n, Band::MasterData, {33, 0, 8, 5}, {}, SmallSize);
        t.addText(u"iTime"_s + n, Band::MasterData, {41, 0, 8, 5}, {}, SmallSize);
        t.addText(u"oTime"_s + n, Band::MasterData, {49, 0, 8, 5}, {}, SmallSize);
        t.addText(u"oMark"_s + n, Band::MasterData, {57, 0, 8, 5}, {}, SmallSize);
    }
    placePartGroups(t, {u"hIn"_s, u"hOut"_s, u"iMark"_s, u"iTime"_s, u"oTime"_s, u"oMark"_s}, flags, 32);
}

void SignSheet::placePartGroups(SheetTemplate& t, const QStringList& group, const QString& flags, double width)
{
    // Parts 1, 2 and 3 follow characters 1, 3 and 5. Each group stands `width` right of the
    // one before when that one is shown, else on it.
    for (const QString& g : group) {
        t.setVisible(g + u'1', flagOn(flags, 1));
        t.setVisible(g + u'2', flagOn(flags, 3));
        t.setVisible(g + u'3', flagOn(flags, 5));
        // Part 3 is placed from part 2's new left, so these two lines must stay in order. With
        // width 40 and part 1 at 18, "101010" gives 18, 58 and 98, and "001010" gives 18 for part
        // 2 and 58 for part 3.
        t.setLeft(g + u'2', t.left(g + u'1') + (flagOn(flags, 1) ? width : 0));
        t.setLeft(g + u'3', t.left(g + u'2') + (flagOn(flags, 3) ? width : 0));
    }
}

void SignSheet::buildRollCall(SheetTemplate& t, const QString& flags)
{
    t.addText(u"hNameIdPhone"_s, Band::ColumnHeader, {0, 0, 18, 5}, u"姓名身分證電話"_s, RowSize);
    t.addText(u"hTimes"_s, Band::ColumnHeader, {18, 0, 10, 5}, u"點名簽到"_s, RowSize);
    t.addText(u"Name"_s, Band::MasterData, {0, 0, 18, 4}, {}, RowSize);
    t.addText(u"MaskedId"_s, Band::MasterData, {0, 4, 18, 4}, {}, RowSize);
    t.addText(u"Mobile"_s, Band::MasterData, {0, 8, 18, 4}, {}, RowSize);
    const QStringList captions = {u"早點影像"_s, u"午點影像"_s, u"晚點影像"_s};
    for (int r = 1; r <= 3; ++r) {
        const QString n = QString::number(r);
        // Times stack at tops 0, 4 and 8 in one 10-wide column; every photo column starts at 28
        // and is 16 wide.
        t.addText(u"pTime"_s + n, Band::MasterData, {18, 4.0 * (r - 1), 10, 4}, {}, SmallSize);
        t.addText(u"hPhoto"_s + n, Band::ColumnHeader, {28, 0, 16, 5}, captions.at(r - 1), RowSize);
        t.addPicture(u"pPic"_s + n, Band::MasterData, {28, 0, 16, 12});
        // Visibility follows the roll-call flags at positions 1..3, not the part flags.
        t.setVisible(u"hPhoto"_s + n, flagOn(flags, r));
        t.setVisible(u"pPic"_s + n, flagOn(flags, r));
    }
    // Photo column 2 stands 16 mm right of column 1 when roll call 1 is configured, else on
    // it; column 3 likewise by roll call 2.
    for (const QString& g : {u"hPhoto"_s, u"pPic"_s}) {
        // With flags "011", column 1 is hidden, column 2 stays at 28 and column 3 goes to 44.
        t.setLeft(g + u'2', t.left(g + u'1') + (flagOn(flags, 1) ? 16 : 0));
        t.setLeft(g + u'3', t.left(g + u'2') + (flagOn(flags, 2) ? 16 : 0));
    }
}
