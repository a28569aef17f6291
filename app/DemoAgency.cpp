// The demo's fixture for the agency stand-in (see Demo.h).

#include "app/Demo.h"

#include "Fun/DateText.h"
#include "Fun/Files.h"
#include "Fun/ZipWriter.h"
#include "webservice/SignFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Dates in the agency's "YYYMMDD" form, used for workshop start and end and for the sign dates
// below.
QString roc(const QDate& d)
{
    return FormatDateText(u"YYYMMDD"_s, d);
}

// One course of the workshop as the agency lists it. Hours are whole hours between start and end,
// at least 1: "09:00"–"12:00" gives 180 minutes, so 3; a 40-minute period gives 0, which becomes
// 1. The noon fields are JSON null while the night and r fields are empty strings.
QJsonObject course(const QString& number, const QDate& day, const DemoPeriod& p, const QString& subject,
                   const QString& code, const QString& teacherId, const QString& teacher)
{
    const int hours = qMax(1, MinutesBetween(p.start, p.end) / 60);
    return QJsonObject{{u"index_key"_s, number}, {u"subject"_s, subject},   {u"cno2"_s, u"必修"_s},
                       {u"cno4"_s, code},        {u"datestart"_s, FormatDateText(u"YYYY/MM/DD"_s, day)},
                       {u"timestart"_s, p.start}, {u"timeend"_s, p.end},   {u"hours"_s, hours},
                       {u"teacherid"_s, teacherId}, {u"teacher"_s, teacher}, {u"noonrs"_s, QJsonValue()},
                       {u"noonre"_s, QJsonValue()}, {u"nightrs"_s, u""_s}, {u"nightre"_s, u""_s},
                       {u"r1"_s, u""_s}, {u"r2"_s, u""_s}, {u"r3"_s, u""_s}};
}

} // namespace

QString DemoAgencyFolderName()
{
    return u"agency"_s;
}

QString DemoAgencyCourseId(const QDate& today)
{
    // Year minus 1911, padded to three digits, then a fixed code; the number depends only on the
    // year.
    return PadNumber(today.year() - 1911, 3) + u"AGCY0001"_s;
}

bool WriteDemoAgencyFixture(const QString& folder, const QDateTime& now, QString* error)
{
    const QDate today = now.date();
    const QString number = DemoAgencyCourseId(today);
    // The first two courses take the demo's own periods, so the current period has a course to
    // sign in to.
    const auto [first, second] = DemoPeriods(now.time());
    const QString lecturer1 = DemoNationalId(u'F', 1, 2460001);
    const QString lecturer2 = DemoNationalId(u'N', 2, 2460002);
    const QJsonArray courses{
        course(number, today, first, u"資訊安全概論"_s, u"A001"_s, lecturer1, u"周文彬"_s),
        course(number, today, second, u"社交工程防範"_s, u"A002"_s, lecturer2, u"鄭雅文"_s),
        course(number, today.addDays(1), {u"09:00"_s, u"12:00"_s}, u"個資保護實務"_s, u"A003"_s, lecturer1, u"周文彬"_s)};
    // The old workshop's prefix is the year minus 1913, so its number always differs from the
    // current one.
    const QString oldNumber = PadNumber(today.year() - 1913, 3) + u"AGCY0007"_s;
    const QJsonArray workshops{
        // The name repeats the number, as the agency sometimes writes it; the list drops it.
        QJsonObject{{u"clssno"_s, number}, {u"clsnam"_s, QString(number + u"網站示範講習：資訊安全"_s)},
                    {u"clssdt"_s, roc(today)}, {u"clsedt"_s, roc(today.addDays(1))}, {u"hours"_s, u"6"_s},
                    {u"sctcourse"_s, courses}},
        // Ended long ago: the list shows an empty row for it.
        QJsonObject{{u"clssno"_s, oldNumber}, {u"clsnam"_s, u"已結束的講習"_s},
                    {u"clssdt"_s, roc(today.addDays(-405))}, {u"clsedt"_s, roc(today.addDays(-400))},
                    {u"hours"_s, u"3"_s}, {u"sctcourse"_s, QJsonArray{}}}};

    // The letters string must be at least as long as names, since letters.at(i) picks each
    // trainee's ID letter; both hold ten.
    static const QStringList names = {u"何俊賢"_s, u"羅美華"_s, u"高志遠"_s, u"簡佩珊"_s, u"郭明道"_s,
                                      u"曾淑惠"_s, u"謝家銘"_s, u"賴怡萱"_s, u"許建國"_s, u"潘心如"_s};
    static const QString letters = u"ABEFHKLPST"_s;
    // Roster CSV with every field quoted, header first.
    QString roster = u"\"sno\",\"name\",\"tnsadr\",\"mobile\",\"tel\",\"email\"\n"_s;
    // The visitor's list: each trainee's last five ID digits and name, the digits they type to
    // sign in.
    QString tails = u"\n網站講習 "_s + number + u"（在「講習與報名人員匯入」匯入後輸入身分證末5碼簽到）\n"_s;
    for (int i = 0; i < names.size(); ++i) {
        // Gender alternates 1, 2, and serials step by 191 from 2357000. The same formula below
        // makes the uploaded signs belong to the first four trainees.
        const QString id = DemoNationalId(letters.at(i), i % 2 + 1, 2350000 + 7000 + i * 191);
        roster += u"\""_s + id + u"\",\""_s + names.at(i) + u"\",\"台北市中正區示範路"_s + QString::number(i + 1) +
                  u"號\",\"09123450"_s + PadNumber(i, 2) + u"\",\"02-2345-67"_s + PadNumber(i, 2) +
                  u"\",\"trainee"_s + QString::number(i + 1) + u"@example.com\""_s;
        if (i + 1 < names.size())
            roster += u'\n'; // the agency writes no line feed after the last trainee
        tails += id.right(5) + u"  "_s + names.at(i) + u'\n';
    }

    // Signs "another PC" (computer number 02) uploaded for the first class period: the download
    // merges them with this PC's own.
    QList<QStringList> signs;
    for (int i = 0; i < 4; ++i) {
        const QString id = DemoNationalId(letters.at(i), i % 2 + 1, 2350000 + 7000 + i * 191);
        // The time is the first period's start without its colon plus seconds 10 to 13, so "09:00"
        // gives "090010". The index key names course A001 at that start, and the two RIDs are i+1
        // padded to nine digits. The thirteen values follow the thirteen columns below.
        signs.append({u"02"_s, id, roc(today), QString(first.start).remove(u':') + PadNumber(10 + i, 2), u"0"_s,
                      u"KB"_s, u"N"_s, QString(), number + u"A001"_s + first.start, PadNumber(i + 1, 9),
                      PadNumber(i + 1, 9), QString(), u"Y"_s});
    }
    const QStringList columns = {u"DOOR"_s, u"IDNO"_s, u"IODATE"_s, u"IOTIME"_s, u"IOTYPE"_s, u"IOWay"_s, u"NET"_s,
                                 u"Web"_s, u"INDEX_KEY"_s, u"RID"_s, u"RID2"_s, u"SEATS"_s, u"NTP"_s};

    const QDir dir(folder);
    ZipWriter package(dir.filePath(u"downloads/"_s + number + u".zip"_s));
    // The steps run in order and stop at the first failure, leaving files already written in
    // place. The downloads folder is created before the zip is committed into it.
    return ForceFolder(dir.filePath(u"roster"_s), error) && ForceFolder(dir.filePath(u"downloads"_s), error)
           && package.addData(number + u".csv"_s, SignFile::Text(columns, signs)) && package.commit(error)
           && WriteFileAtomically(dir.filePath(u"workshops.json"_s), QJsonDocument(workshops).toJson(), error)
           && WriteFileAtomically(dir.filePath(u"roster/"_s + number + u".csv"_s), roster.toUtf8(), error)
           && WriteFileAtomically(dir.filePath(u"demo-agency-roster.txt"_s), tails.toUtf8(), error);
}
