#pragma once
// Signs, photos and packages for the exchange tests: a workshop "11300000001"/"00" chosen on
// the workshop screen, photos kept by workshop number ("課程編號"), this PC numbered "03".

#include "base/AppContext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDM;
class TestEnv;

namespace Exchange {

inline const QString Number = QStringLiteral("11300000001");
inline const QString Key = QStringLiteral("1130000000100");

// Settings and state of the exchange tests on `env`.
void Prepare(TestEnv& env);

// A PSIO row with every column given (null where the QVariant is null).
struct Sign {
    QVariant door, idno, ioDate, ioTime, ioType, ioWay, net, web, indexKey, rid2, seats, ntp;
};
void AddSignRow(TDM& dm, const Sign& s);
// Rows of PSIO as "DOOR|IDNO|IODATE|IOTIME|IOTYPE|IOWay|NET|Web|INDEX_KEY|RID2|NTP" in RID order.
QStringList SignRows(TDM& dm);

// The photo path of a sign of the current workshop in the workshop's photo folder.
QString PhotoPath(TestEnv& env, const QString& idno, const QString& date, const QString& time,
                  const QString& type, const QString& way);
bool WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

// A sign package as another PC uploads it: "<number>.csv" (header + `lines`, CR LF, BOM) and
// photos under "PIC".
bool MakePackage(const QString& zipPath, const QString& number, const QStringList& lines,
                 const QList<QPair<QString, QByteArray>>& photos = {});

} // namespace Exchange
