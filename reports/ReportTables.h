#pragma once
// The temporary report tables IO_RPT200 (sheet or hours layout), IO_RPT300 and IO_SCORE00:
// dropped and created again by every run, on the server as temporary tables of the connection
// (each PC's run sees its own rows only). Values are always bound.

#include "reports/EvaluationRow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

class QSqlQuery;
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

// Runs a forward-only select with its values bound; false with `error` filled on failure.
bool Select(QSqlQuery& query, const QString& sql, const QVariantList& args, QString* error = nullptr);

// Roster roles (JOBTYPE) of a workshop by upper-cased, trimmed ID. The first row of an ID wins,
// as a lookup of that ID would find it; IDs compare without regard to case.
QHash<QString, QString> RosterRoles(const TDM& dm, const QString& workshopKey, QString* error = nullptr);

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

// New IO_RPT300 rows: "V" in the cos column of each position credited to (id, date); `positions`
// is keyed by the upper-cased id + "\x1f" + date. The table is widened to `widest` columns when needed.
bool InsertCredits(TDM& dm, const QList<std::pair<QString, QString>>& rows, const QHash<QString, QList<int>>& positions,
                   int widest, int* knownColumns, QString* error = nullptr);

// The operator's message for a failed statement of a report run, with the engine's text.
QString FailureText(const QString& engineText);

} // namespace ReportTables
