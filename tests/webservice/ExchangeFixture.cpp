/*
 * Sets a TestEnv up for the exchange tests and reads or writes the data they use: PSIO rows
 * through Con1, photo files at the paths the program computes, and zipped sign packages. PhotoPath
 * depends on the folder rule that Prepare writes, so Prepare runs first.
 */
#include "tests/webservice/ExchangeFixture.h"

#include "Fun/Files.h"
#include "Fun/SettingKeys.h"
#include "Fun/ZipWriter.h"
#include "kiosk/PhotoFiles.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Exchange {

void Prepare(TestEnv& env)
{
    // Photos are kept by workshop number, which puts them in a folder per workshop.
    env.settings->write(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString());
    env.settings->write(Keys::ComputerNo, u"03"_s);
    env.state.currentWorkshopKey = Key;
}

void AddSignRow(TDM& dm, const Sign& s)
{
    QSqlQuery q(dm.Con1());
    // Twelve columns are given; RID is left out of the insert.
    q.prepare(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, Web, INDEX_KEY, RID2, SEATS, NTP) "
              "values (?,?,?,?,?,?,?,?,?,?,?,?)"_s);
    // The binding order must match the column list above; a null QVariant binds SQL NULL.
    for (const QVariant& v : {s.door, s.idno, s.ioDate, s.ioTime, s.ioType, s.ioWay, s.net, s.web, s.indexKey, s.rid2,
                              s.seats, s.ntp})
        q.addBindValue(v);
    // A failed insert ends the run with the database's error text.
    if (!q.exec())
        qFatal("insert PSIO: %s", qPrintable(q.lastError().text()));
}

QStringList SignRows(TDM& dm)
{
    QStringList out;
    QSqlQuery q(dm.Con1());
    // RID is used only for ordering; SEATS is inserted but not read back here.
    q.exec(u"select DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, Web, INDEX_KEY, RID2, NTP from PSIO order by RID"_s);
    while (q.next()) {
        QStringList f;
        // The 11 matches the 11 selected columns and has to follow any change to the select.
        for (int i = 0; i < 11; ++i)
            f.append(q.value(i).toString());
        out.append(f.join(u'|'));
    }
    return out;
}

QString PhotoPath(TestEnv& env, const QString& idno, const QString& date, const QString& time, const QString& type,
                  const QString& way)
{
    // The current workshop's Key is always passed, so the path does not depend on the state's
    // current workshop.
    return PhotoFilePath(*env.settings, {Key, idno, date, time, type, way});
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    // ForceFolder makes the parent folder first; the atomic write runs only when that succeeded.
    return ForceFolder(QFileInfo(path).path()) && WriteFileAtomically(path, data);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool MakePackage(const QString& zipPath, const QString& number, const QStringList& lines,
                 const QList<QPair<QString, QByteArray>>& photos)
{
    // The header has 13 columns, RID included, so each line must give 13 comma-separated fields;
    // the file starts with a UTF-8 byte order mark and every line ends in CR LF.
    QByteArray csv = "\xEF\xBB\xBF" "DOOR,IDNO,IODATE,IOTIME,IOTYPE,IOWay,NET,Web,INDEX_KEY,RID,RID2,SEATS,NTP\r\n";
    for (const QString& line : lines)
        csv += line.toUtf8() + "\r\n";
    ZipWriter zip(zipPath);
    // ok chains the steps, so the first failure skips every later add and commit runs only when
    // all of them succeeded.
    bool ok = ForceFolder(QFileInfo(zipPath).path()) && zip.addData(number + u".csv"_s, csv);
    // Photos are stored under "PIC/" inside the archive, each under the name given with it.
    for (const auto& [name, data] : photos)
        ok = ok && zip.addData(u"PIC/"_s + name, data);
    return ok && zip.commit();
}

} // namespace Exchange
