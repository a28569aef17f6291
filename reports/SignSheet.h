#pragma once
// The three sign-in sheets of a class period: the photo sheet, the simple sheet and the
// roll-call sheet. Builds their templates (header grid, column headers, row layouts), places
// the part groups and photo columns, and holds the per-row display rules and the PDF names.

#include "reports/SheetTemplate.h"

#include <QString>
#include <QStringList>

class SignSheet final
{
public:
    enum class Kind { Photo, Simple, RollCall };

    // Header values, all texts as printed.
    struct Header {
        QString organiser;
        QString workshopKey;
        QString date;        // picked date text, ROC "YYYMMDD(W)"
        QString time;        // "HH:MM-HH:MM"
        QString courseName;
        QString hours;
        QString place;
        QString rollCallText;             // "(09:30)(14:00)"
        QString rollCallFlags = QStringLiteral("000");
        QString remarks;
        int expected = 0;
        int present = 0;
        int absent = 0;
        int rollCalls[3] = {0, 0, 0};
    };

    static QString title(Kind kind);
    // The report-mode marker appended to the PDF name: "點名" for the roll-call sheet.
    static QString modeMarker(Kind kind);
    // "Pic.pdf", ".pdf", ".pdf".
    static QString nameEnding(Kind kind);
    // sign prefix without ":" + "_" + picked date text + mode marker + name ending.
    static QString pdfFileName(Kind kind, const QString& signPrefix, const QString& pickedDateText);

    // "(R1)(R2)(R3)" leaving out the empty ones, and the three "1"/"0" flags.
    static QString rollCallText(const QString& r1, const QString& r2, const QString& r3);
    static QString rollCallFlags(const QString& r1, const QString& r2, const QString& r3);

    // Page columns of the photo and simple sheets by the "1"s in the part flags: 6 -> 1, 4 -> 2,
    // 2 -> 3. Any other count is decided by the parts shown (characters 1, 3, 5): three parts 1
    // column, two parts 2, fewer 3, so a sheet always gets its columns.
    static int pageColumnsForParts(const QString& partFlags);
    // Roll-call sheet by the ":" in the roll-call text: 3 -> 2, 2 -> 3, 1 -> 4; none -> 4.
    static int pageColumnsForRollCalls(const QString& rollCallText);

    // "*****" + characters 6..10 of the ID; "講師" + the same for a lecturer.
    static QString maskedId(const QString& id, const QString& jobType);
    // "HH:MM" of a stored "HHMMSS" time; empty stays empty.
    static QString sheetTime(const QString& value);

    // The mark printed over the no-photo picture where a photo is missing or unreadable.
    static constexpr QStringView MissingPhotoMark = u"影像遺失";
    // "NAME HH:MM kind" of the photo cell `cell` ("iPic2", "pPic1"...) in `row`, for the list
    // of lost photos.
    static QString missingPhotoLine(const QHash<QString, QString>& row, const QString& cell);

    // Names of the row fields the rules read: the roster's NAME, ID, Mobile, JOBTYPE and the
    // evaluation's iTime, oTime, iStat, oStat, ipic, opic (and ...2, ...3), pTime1..3, ppic1..3.
    // `imagePath` ends with a separator; `noSignFile` is the picture of an empty photo cell.
    static SheetTemplate build(Kind kind, const Header& header, const QString& partFlags,
                               const QString& imagePath, const QString& noSignFile);

private:
    static void addHeaderBlock(SheetTemplate& t, Kind kind, const Header& header);
    static void addFooter(SheetTemplate& t);
    static void buildPhoto(SheetTemplate& t, const QString& partFlags);
    static void buildSimple(SheetTemplate& t, const QString& partFlags);
    static void buildRollCall(SheetTemplate& t, const QString& rollCallFlags);
    static void placePartGroups(SheetTemplate& t, const QStringList& group, const QString& flags, double width);
};
