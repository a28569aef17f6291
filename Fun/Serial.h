#pragma once
// Running numbers such as the generated "VID0000042" person identifiers.

#include "Fun/SqlCondition.h"

// Next number after the greatest stored value of `column` that starts with `prefix` (without a
// prefix: among values below "A", so lettered ones are left out). `width` <= 0 takes the column's
// declared size.
QString NextSerial(const QSqlDatabase& db, const QString& table, const QString& prefix, const QString& column,
                   int width);

// The same, limited by `condition` (SQL ending with " and ", with its bound values).
QString NextSerialWhere(const QSqlDatabase& db, const QString& table, const SqlCondition& condition,
                        const QString& prefix, const QString& column);
