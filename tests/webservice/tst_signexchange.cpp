// The sign exchange without the network: the sign file's layout, the sign-record package, the
// time-stamp check and the import of a downloaded sign file.

#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"
#include "tests/webservice/ExchangeFixture.h"
#include "tests/webservice/ZipContents.h"

#include "Fun/SettingKeys.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "webservice/AgencyClient.h"
#include "webservice/AuditFolders.h"
#include "webservice/SignDownload.h"
#include "webservice/SignFile.h"
#include "webservice/SignRecordPackage.h"
#include "webservice/TimeStampCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Exchange;

namespace {

// The expected package below shows this key as 11300000001A00109:00, which is the INDEX_KEY every
// sign of the tested workshop carries.
const QString CourseKey = Number + u"A00109:00"_s;
// Column order of the sign file; every file written or expected here starts with a UTF-8 byte
// order mark, then this line, then CRLF.
const QByteArray Header = "DOOR,IDNO,IODATE,IOTIME,IOTYPE,IOWay,NET,Web,INDEX_KEY,RID,RID2,SEATS,NTP";

// Two signs of the workshop (the first without RID2, SEATS and Web, stored by PC "07") and one
// of another workshop.
void addWorkshopSigns(TestEnv& env)
{
    // The values follow the header's order without RID, which the expected package shows numbered
    // 1, 2 in insertion order; the second row carries blanks around IDNO and SEATS to show
    // trimming on export.
    AddSignRow(*env.dm, {u"07"_s, u"A123456789"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s, u"N"_s, QVariant(),
                         CourseKey, QVariant(), QVariant(), u"Y"_s});
    AddSignRow(*env.dm, {u"07"_s, u" B223456789 "_s, u"1130501"_s, u"120000"_s, u"1"_s, u"SC"_s, u"N"_s, u"W"_s,
                         CourseKey, 42, u" 3A "_s, u"N"_s});
    // This row's INDEX_KEY belongs to another workshop, so the package counts only the two rows
    // above.
    AddSignRow(*env.dm, {u"07"_s, u"C323456789"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s, u"N"_s, QVariant(),
                         u"11399999999A00109:00"_s, 1, QVariant(), u"Y"_s});
}

QString importFolderCsv(TestEnv& env)
{
    // The import reads the sign file at <extraction folder of Number>/<Number>.csv.
    return AuditFolders(*env.settings, Key).extractionFolder(Number) + u"/"_s + Number + u".csv"_s;
}

void writeDownloadedFile(TestEnv& env, const QStringList& lines)
{
    QByteArray csv = "\xEF\xBB\xBF" + Header + "\r\n";
    for (const QString& l : lines)
        csv += l.toUtf8() + "\r\n";
    QVERIFY(WriteFile(importFolderCsv(env), csv));
}

QString line(const QString& door, const QString& idno, const QString& time, const QString& indexKey,
             const QString& rid2 = u"000000007"_s)
{
    // Builds a full 13-field line: date 1130501, type 0, way KB, NET N, empty Web, RID 000000099,
    // empty SEATS and NTP Y. The default RID2 000000007 is stored as 7, as SignRows shows.
    return door + u","_s + idno + u",1130501,"_s + time + u",0,KB,N,,"_s + indexKey + u",000000099,"_s + rid2 +
           u",,Y"_s;
}

} // namespace

class TestSignExchange : public QObject
{
    Q_OBJECT
private slots:
    void fieldText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("text");
        // Text is trimmed and null text is empty; with whole set, numbers are zero-padded to nine
        // digits and null becomes nine zeros; a value holding a comma is wrapped in quotes.
        QTest::newRow("text trimmed") << QVariant(u"  A12 "_s) << false << u"A12"_s;
        QTest::newRow("null text") << QVariant() << false << QString();
        QTest::newRow("number padded") << QVariant(42) << true << u"000000042"_s;
        QTest::newRow("null number") << QVariant() << true << u"000000000"_s;
        QTest::newRow("comma quoted") << QVariant(u"3,A"_s) << false << u"\"3,A\""_s;
    }
    void fieldText()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, whole);
        QFETCH(QString, text);
        QCOMPARE(SignFile::FieldText(value, whole), text);
    }

    void splitLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        // Empty fields are kept in place; quotes are stripped, a comma inside quotes stays in its
        // field, and a doubled quote becomes one; blanks around each field are trimmed.
        QTest::newRow("plain") << u"03,A1,,X"_s << QStringList{u"03"_s, u"A1"_s, QString(), u"X"_s};
        QTest::newRow("quoted") << u"\"03\",\"a,b\",\"say \"\"hi\"\"\""_s
                                << QStringList{u"03"_s, u"a,b"_s, u"say \"hi\""_s};
        QTest::newRow("blanks") << u" 03 , A1 "_s << QStringList{u"03"_s, u"A1"_s};
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(SignFile::SplitLine(line), fields);
    }

    void packageHoldsTheSignFileByteForByteAndThePhotos()
    {
        TestEnv env;
        Prepare(env);
        addWorkshopSigns(env);
        // Only the first sign gets a photo, so the package must count one photo for two signs.
        const QString photo = PhotoPath(env, u"A123456789"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s);
        QVERIFY(WriteFile(photo, "jpeg-1"));

        // Trailing blanks on the number are ignored: the package is still named after Number.
        const SignRecordPackage::Result r = SignRecordPackage(*env.ctx).build(Number + u"  "_s);
        QVERIFY(r.ok);
        QCOMPARE(r.signs, 2);
        QCOMPARE(r.photos, 1);
        const AuditFolders folders(*env.settings, Key);
        QCOMPARE(r.zipPath, folders.uploadZip());
        // The built zip is recorded in the shared state as the file to upload.
        QCOMPARE(env.state.uploadFile, r.zipPath);
        QCOMPARE(env.prompter.texts(),
                 QStringList{u"匯出檔案"_s + folders.uploadWorkFolder() + QDir::separator() + Number + u".csv 資料筆數:2"_s});

        const QMap<QString, QByteArray> zip = ReadZip(r.zipPath);
        QCOMPARE(zip.keys(), (QStringList{Number + u".csv"_s, u"PIC/"_s + QFileInfo(photo).fileName()}));
        QCOMPARE(zip.value(u"PIC/"_s + QFileInfo(photo).fileName()), "jpeg-1"_ba);
        // DOOR is written as 03 although both rows were stored with 07. Null RID2 becomes
        // 000000000, null Web and SEATS stay empty, and " B223456789 " and " 3A " are trimmed.
        // Every line ends in CRLF.
        const QByteArray expected = "\xEF\xBB\xBF" + Header + "\r\n"
                                    "03,A123456789,1130501,090000,0,KB,N,,11300000001A00109:00,000000001,000000000,,Y\r\n"
                                    "03,B223456789,1130501,120000,1,SC,N,W,11300000001A00109:00,000000002,000000042,3A,N\r\n";
        QCOMPARE(zip.value(Number + u".csv"_s), expected);
        // The working folder is gone after zipping.
        QVERIFY(!QFileInfo::exists(folders.uploadWorkFolder()));
    }

    void secondPackageStartsFromAnEmptyPictureFolder()
    {
        TestEnv env;
        Prepare(env);
        addWorkshopSigns(env);
        const AuditFolders folders(*env.settings, Key);
        // Left behind by an earlier run that stopped half-way.
        QVERIFY(WriteFile(folders.uploadWorkFolder() + u"/PIC/stale.jpg"_s, "old"));
        QVERIFY(WriteFile(folders.uploadZip(), "an older package"));
        const SignRecordPackage::Result r = SignRecordPackage(*env.ctx).build(Number);
        QVERIFY(r.ok);
        const QMap<QString, QByteArray> zip = ReadZip(r.zipPath);
        QCOMPARE(zip.keys(), QStringList{Number + u".csv"_s});
        QVERIFY(!QFileInfo::exists(folders.uploadZip() + u".part"_s));
    }

    void workshopWithoutSignsStopsAfterTheCount()
    {
        TestEnv env;
        Prepare(env);
        // With no signs, build reports a count of 0 and stops: no zip is made and the upload file
        // stays unset.
        const SignRecordPackage::Result r = SignRecordPackage(*env.ctx).build(Number);
        QVERIFY(!r.ok);
        QVERIFY(env.prompter.lastText().endsWith(u".csv 資料筆數:0"_s));
        QVERIFY(!QFileInfo::exists(AuditFolders(*env.settings, Key).uploadZip()));
        QVERIFY(env.state.uploadFile.isEmpty());
    }

    void photosKeptByMonthAreRefused()
    {
        TestEnv env;
        Prepare(env);
        // With photos kept in monthly folders the package is refused before any working folder is
        // created, and the only prompt is the wrong-rule message.
        env.settings->write(Keys::PhotoFolderRule, Keys::PhotoFolderByMonth.toString());
        addWorkshopSigns(env);
        QVERIFY(!SignRecordPackage(*env.ctx).build(Number).ok);
        QCOMPARE(env.prompter.texts(), QStringList{AuditFolders::WrongRuleMessage});
        QVERIFY(!QFileInfo::exists(AuditFolders(*env.settings, Key).uploadWorkFolder()));
    }

    void timeStampText_data()
    {
        QTest::addColumn<QStringList>("stamps");
        QTest::addColumn<QByteArray>("text");
        // Output is the first stamp, then every stamp with each backward step marked by its
        // running count, then the last stamp. Here: 080000, then 080000, 090000, 085000(1), then
        // 085000. For 3, 2, 1 both later steps go back, giving 3, then 3, 2(1), 1(2), then 1.
        // Rising, equal or no stamps give empty text.
        QTest::newRow("backward step")
            << QStringList{u"240501080000"_s, u"240501090000"_s, u"240501085000"_s}
            << "240501080000\r\n240501080000\r\n240501090000\r\n240501085000(1)\r\n240501085000\r\n"_ba;
        QTest::newRow("rising") << QStringList{u"240501080000"_s, u"240501090000"_s, u"240501100000"_s} << QByteArray();
        // Two signs in the same second: the clock stood still, it did not go back.
        QTest::newRow("equal stamps") << QStringList{u"240501080000"_s, u"240501080000"_s, u"240501090000"_s}
                                      << QByteArray();
        QTest::newRow("two steps")
            << QStringList{u"3"_s, u"2"_s, u"1"_s} << "3\r\n3\r\n2(1)\r\n1(2)\r\n1\r\n"_ba;
        QTest::newRow("none") << QStringList{} << QByteArray();
    }
    void timeStampText()
    {
        QFETCH(QStringList, stamps);
        QFETCH(QByteArray, text);
        QCOMPARE(TimeStampCheck::Text(stamps), text);
    }

    void timeStampFileOnlySinceTheFirstDay()
    {
        TestEnv env;
        // The first stamp lies before 2024/05/01 and is left out, so the check sees 090000 then
        // 080000: one backward step.
        for (const QString& stamp : {u"240430235900"_s, u"240501090000"_s, u"240501080000"_s})
            QVERIFY(ExecSqlQuiet(u"insert into TimeLog (TimeStr, STATUS) values (?, 'x')"_s, env.dm->Con1(), {stamp}));
        const QString folder = env.root() + u"/ws"_s;
        QDir().mkpath(folder);
        // The text is written to <Number>_TimeErr.txt in the folder, and Run returns 1 here; from
        // 2024/05/02 no stamps remain, so Run returns 0 and writes no file.
        QCOMPARE(TimeStampCheck::Run(env.dm->Con1(), u"2024/05/01"_s, folder, Number), 1);
        QCOMPARE(ReadFile(folder + u"/"_s + Number + u"_TimeErr.txt"_s),
                 "240501090000\r\n240501090000\r\n240501080000(1)\r\n240501080000\r\n"_ba);
        // From the next day on nothing goes back: no file.
        const QString other = env.root() + u"/ws2"_s;
        QDir().mkpath(other);
        QCOMPARE(TimeStampCheck::Run(env.dm->Con1(), u"2024/05/02"_s, other, Number), 0);
        QVERIFY(QDir(other).isEmpty());
    }

    void timeStampCheckReportsAStatementThatCannotBePrepared()
    {
        TestEnv env;
        // Dropping TimeLog makes the query fail to prepare; Run must return -1, fill the error and
        // write nothing.
        QVERIFY(ExecSqlQuiet(u"drop table TimeLog"_s, env.dm->Con1()));
        const QString folder = env.root() + u"/ws"_s;
        QDir().mkpath(folder);
        QString error;
        QCOMPARE(TimeStampCheck::Run(env.dm->Con1(), u"2024/05/01"_s, folder, Number, &error), -1);
        // The engine's own text, naming the missing table, not a later symptom of the failed prepare.
        QVERIFY2(error.contains(u"timelog"_s, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(QDir(folder).isEmpty());
    }

    void importTwiceLeavesOneRowPerSign()
    {
        TestEnv env;
        Prepare(env);
        // The second line's RID2 "x" is no number: it is stored as 0 and reported in a prompt.
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey),
                                  line(u"02"_s, u"A2"_s, u"090100"_s, CourseKey, u"x"_s)});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        const SignDownload::Result first = download.importSignFile(Number);
        QCOMPARE(first.count, 2);
        const QStringList rows = SignRows(*env.dm);
        QCOMPARE(rows, (QStringList{u"02|A1|1130501|090000|0|KB|N||"_s + CourseKey + u"|7|Y"_s,
                                    u"02|A2|1130501|090100|0|KB|N||"_s + CourseKey + u"|0|Y"_s}));
        // A RID2 that is no number is reported and read as 0.
        QVERIFY(env.prompter.texts().first().startsWith(u"編號："_s));
        QCOMPARE(env.prompter.lastText(), u"總共 匯入筆數：2 筆\n"_s);

        env.prompter.clear();
        // A second import of the same file matches every sign again, so the rows stay exactly as
        // after the first one.
        QCOMPARE(download.importSignFile(Number).count, 2);
        QCOMPARE(SignRows(*env.dm), rows);
        QCOMPARE(env.prompter.lastText(), u"總共 匯入筆數：2 筆\n"_s);
    }

    void signOfAnotherWorkshopIsOverwrittenWithItsKey()
    {
        TestEnv env;
        Prepare(env);
        // Stored as a1 under another workshop: it matches the file's A1 with case ignored and
        // takes the file's IDNO, way, NET, key, RID2 and NTP.
        AddSignRow(*env.dm, {u"02"_s, u"a1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"SC"_s, u"Y"_s, QVariant(),
                             u"11399999999A00109:00"_s, 5, u"9"_s, u"N"_s});
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey)});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        QCOMPARE(download.importSignFile(Number).count, 1);
        QCOMPARE(SignRows(*env.dm), QStringList{u"02|A1|1130501|090000|0|KB|N||"_s + CourseKey + u"|7|Y"_s});
        // SEATS is empty in the file, so the stored 9 is kept.
        QCOMPARE(QueryScalarOn(u"select SEATS from PSIO"_s, env.dm->Con1()).toString(), u"9"_s);
    }

    void sameSignOfAnotherPcIsAdded()
    {
        TestEnv env;
        Prepare(env);
        // Same person, time and key but DOOR 01 instead of 02: DOOR is part of the match, so the
        // file's sign is added beside it.
        AddSignRow(*env.dm, {u"01"_s, u"A1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s, u"N"_s, QVariant(),
                             CourseKey, 1, QVariant(), u"Y"_s});
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey)});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        QCOMPARE(download.importSignFile(Number).count, 1);
        QCOMPARE(SignRows(*env.dm).size(), 2);
    }

    void linesOfOneSignEndAsOneRowAndNewSignsKeepTheFileOrder()
    {
        TestEnv env;
        Prepare(env);
        // B1 is stored twice (two workshops): only the first by RID is changed.
        AddSignRow(*env.dm, {u"02"_s, u"B1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"SC"_s, u"N"_s, QVariant(),
                             u"11399999999A00109:00"_s, 5, QVariant(), u"N"_s});
        AddSignRow(*env.dm, {u"02"_s, u"B1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"SC"_s, u"N"_s, QVariant(),
                             u"11388888888A00109:00"_s, 6, QVariant(), u"N"_s});
        // Z9 comes before A1 in the file and in the match order after it; a1 names the same sign
        // as A1 (letter case ignored), its values stand.
        writeDownloadedFile(env, {line(u"02"_s, u"Z9"_s, u"090000"_s, CourseKey),
                                  line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey, u"000000001"_s),
                                  line(u"02"_s, u"B1"_s, u"090000"_s, CourseKey),
                                  line(u"02"_s, u"a1"_s, u"090000"_s, CourseKey, u"000000002"_s)});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        // All four lines are counted, though A1 and a1 end as one row holding a1's RID2 of 2.
        QCOMPARE(download.importSignFile(Number).count, 4);
        QCOMPARE(SignRows(*env.dm),
                 (QStringList{u"02|B1|1130501|090000|0|KB|N||"_s + CourseKey + u"|7|Y"_s,
                              u"02|B1|1130501|090000|0|SC|N||11388888888A00109:00|6|N"_s,
                              u"02|Z9|1130501|090000|0|KB|N||"_s + CourseKey + u"|7|Y"_s,
                              u"02|a1|1130501|090000|0|KB|N||"_s + CourseKey + u"|2|Y"_s}));
    }

    void largeFileMergesInChunks()
    {
        // More lines than one statement takes, half of them known to this PC under another key.
        TestEnv env;
        Prepare(env);
        constexpr int Lines = 150;
        QStringList lines;
        for (int i = 0; i < Lines; ++i) {
            const QString idno = u"P"_s + QString::number(1000 + i);
            // Times run from 091000 to 091149, so every line is a distinct sign; even i already
            // exist under key OLD with SEATS S.
            const QString time = u"09"_s + QString::number(1000 + i).right(4);
            if (i % 2 == 0)
                AddSignRow(*env.dm, {u"02"_s, idno, u"1130501"_s, time, u"0"_s, u"SC"_s, u"N"_s, QVariant(),
                                     u"OLD"_s, 1, u"S"_s, u"N"_s});
            lines.append(line(u"02"_s, idno, time, CourseKey));
        }
        writeDownloadedFile(env, lines);
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        // The page cache is read before the merge so that both runs can check it is given back.
        const int cache = PageCacheSetting(env.dm->Con1());
        for (int run = 0; run < 2; ++run) {
            // The second run finds all 150 signs already stored, changes them in place and adds
            // none.
            QCOMPARE(download.importSignFile(Number).count, Lines);
            // The merge's larger page cache is given back.
            QCOMPARE(PageCacheSetting(env.dm->Con1()), cache);
            QCOMPARE(QueryScalarOn(u"select count(*) from PSIO"_s, env.dm->Con1()).toInt(), Lines);
            QCOMPARE(QueryScalarOn(u"select count(*) from PSIO where INDEX_KEY = ? and RID2 = 7"_s, env.dm->Con1(),
                                   {CourseKey})
                         .toInt(),
                     Lines);
            // Changed rows keep what the file does not carry.
            QCOMPARE(QueryScalarOn(u"select count(*) from PSIO where SEATS = 'S'"_s, env.dm->Con1()).toInt(), Lines / 2);
            // The added signs follow the file's order.
            const QStringList added = QueryColumnListOn(QString(), u"select IDNO from PSIO where SEATS is null order by RID"_s,
                                                        env.dm->Con1());
            QCOMPARE(added.size(), Lines / 2);
            // The added signs are the 75 odd ones, P1001 to P1149, and by RID they come in the
            // file's order.
            QCOMPARE(added.first(), u"P1001"_s);
            QCOMPARE(added.last(), u"P1149"_s);
            QVERIFY(std::is_sorted(added.begin(), added.end()));
        }
    }

    void localPhotoIsKeptAndMissingOnesCopied()
    {
        TestEnv env;
        Prepare(env);
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey),
                                  line(u"02"_s, u"A2"_s, u"090100"_s, CourseKey)});
        const QString mine = PhotoPath(env, u"A1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"KB"_s);
        const QString theirs = PhotoPath(env, u"A2"_s, u"1130501"_s, u"090100"_s, u"0"_s, u"KB"_s);
        QVERIFY(WriteFile(mine, "local"));
        const QString pic = AuditFolders(*env.settings, Key).extractionFolder(Number) + u"/PIC/"_s;
        // A1's photo already exists locally, so only A2's downloaded photo is copied: one photo,
        // and the local file keeps its content.
        QVERIFY(WriteFile(pic + QFileInfo(mine).fileName(), "downloaded-1"));
        QVERIFY(WriteFile(pic + QFileInfo(theirs).fileName(), "downloaded-2"));
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        QCOMPARE(download.importSignFile(Number).photos, 1);
        QCOMPARE(ReadFile(mine), "local"_ba);
        QCOMPARE(ReadFile(theirs), "downloaded-2"_ba);
    }

    void headerOnlyFileImportsNothing()
    {
        TestEnv env;
        Prepare(env);
        writeDownloadedFile(env, {});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        QCOMPARE(download.importSignFile(Number).count, 0);
        // A file with only the header reports a total of 0 and then the no-data prompt.
        QCOMPARE(env.prompter.texts(), (QStringList{u"總共 匯入筆數：0 筆\n"_s, u"無資料匯入"_s}));
    }

    void noSignFileImportsNothing()
    {
        TestEnv env;
        Prepare(env);
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        // Without a sign file nothing is imported and only the no-data prompt appears.
        QVERIFY(!download.importSignFile(Number).imported);
        QCOMPARE(env.prompter.texts(), QStringList{u"無資料匯入"_s});
    }

    void shortLinesAreSkippedAndCounted()
    {
        TestEnv env;
        Prepare(env);
        // The second line has only three fields: it is skipped, counted in skipped and named in a
        // second line of the final prompt.
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey), u"02,A9,1130501"_s});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        const SignDownload::Result r = download.importSignFile(Number);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(env.prompter.lastText(), u"總共 匯入筆數：1 筆\n欄位不足未匯入筆數：1 筆"_s);
        QCOMPARE(SignRows(*env.dm).size(), 1);
    }

    void failureHalfWayLeavesTheTableAsItWas()
    {
        TestEnv env;
        Prepare(env);
        AddSignRow(*env.dm, {u"02"_s, u"A1"_s, u"1130501"_s, u"090000"_s, u"0"_s, u"SC"_s, u"Y"_s, QVariant(),
                             u"OLD"_s, 5, QVariant(), u"N"_s});
        const QStringList before = SignRows(*env.dm);
        // The trigger refuses only the BAD insert, after A1 would be changed and A2 added; the
        // table must still equal the earlier snapshot, so the import's changes are all undone
        // together.
        QVERIFY(RefusingTrigger(u"refuse"_s, u"PSIO"_s, u"insert"_s, u"NEW.IDNO = 'BAD'"_s)
                    .install(env.dm->Con1(), u"refused"_s));
        writeDownloadedFile(env, {line(u"02"_s, u"A1"_s, u"090000"_s, CourseKey),
                                  line(u"02"_s, u"A2"_s, u"090100"_s, CourseKey),
                                  line(u"02"_s, u"BAD"_s, u"090200"_s, CourseKey)});
        AgencyClient client(*env.ctx); // not reached: the file is already there
        SignDownload download(*env.ctx, client);
        const SignDownload::Result r = download.importSignFile(Number);
        QVERIFY(!r.imported);
        QCOMPARE(SignRows(*env.dm), before);
        QVERIFY(env.prompter.lastText().startsWith(u"刷卡紀錄匯入失敗，資料未變更："_s));
    }
};

TOLVIN_TEST(TestSignExchange)
#include "tst_signexchange.moc"
