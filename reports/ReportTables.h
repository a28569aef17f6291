#pragma once
// The temporary report tables IO_RPT200 (sheet or hours layout), IO_RPT300 and IO_SCORE00:
// dropped and created again by every run. Values are always bound.

#include "reports/EvaluationRow.h"

#include <QList>
#include <QString>

class TDM;

namespace ReportTables {

inline const QString Rpt200 = QStringLiteral("IO_RPT200");
inline const QString Rpt300 = QStringLiteral("IO_RPT300");
inline const QString Score = QStringLiteral("IO_SCORE00");

// Column lists after the table name.
QString SheetLayoutColumns();
QString HoursLayoutColumns();
// IO_RPT300 with cos1..cos<max(8, courseColumns)> so that no credited course loses its mark.
QString CreditColumns(int courseColumns);
QString ScoreColumns();

// Drops `table` when it exists and creates it with `columns`.
bool Recreate(TDM& dm, const QString& table, const QString& columns, QString* error = nullptr);

// Inserts rows into IO_RPT200 in one transaction; `hoursLayout` adds cno4 and IODATE.
bool InsertRows(TDM& dm, const QList<EvaluationRow>& rows, bool hoursLayout, QString* error = nullptr);
// Reads rows of IO_RPT200 (hours layout) of a date, with RID-less identity (IDNO, CNO4, IODATE).
QList<EvaluationRow> ReadHoursRows(TDM& dm, const QString& where, const QVariantList& args,
                                   QString* error = nullptr);
// Number of cos columns IO_RPT300 has.
int CreditColumnCount(TDM& dm);

} // namespace ReportTables
