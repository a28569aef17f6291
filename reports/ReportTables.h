#pragma once
// The temporary report tables IO_RPT200 (sheet or hours layout), IO_RPT300 and IO_SCORE00:
// dropped and created again by every run. Values are always bound.

#include "reports/EvaluationRow.h"

#include <QList>
#include <QString>
#include <QVariantList>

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
// Rows of IO_RPT200 (hours layout) of a ROC date, by IDNO.
QList<EvaluationRow> ReadHoursRows(TDM& dm, const QString& rocDate, QString* error = nullptr);
// Writes the boundary times (oTime, iTime2, oTime2, iTime3) of an hours-layout row back.
bool UpdateBoundaryTimes(TDM& dm, const EvaluationRow& row, QString* error = nullptr);
// Number of cos columns IO_RPT300 has.
int CreditColumnCount(TDM& dm);
// "V" into cos<position> of the IO_RPT300 row of `id` and `date`, inserting the row when there is
// none and the column when the table is too narrow (`knownColumns` caches the width; -1 unknown).
bool MarkCredit(TDM& dm, const QString& id, const QString& date, int position, int* knownColumns,
                QString* error = nullptr);

// The operator's message for a failed statement of a report run, with the engine's text.
QString FailureText(const QString& engineText);

} // namespace ReportTables
