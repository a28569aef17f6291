/*
 * Finds the next running number for a column. Both public functions go through nextAfter, which
 * asks for the greatest stored value in scope, reads the digits after the prefix, and returns the
 * prefix with that number plus one, padded to the column's width.
 */
#include "Fun/Serial.h"

#include "Fun/DateText.h"
#include "Fun/LikePrefix.h"

using namespace Qt::StringLiterals;

namespace {

QString nextAfter(const QSqlDatabase& db, const QString& table, const SqlCondition& condition,
                  const QString& prefix, const QString& column, int width)
{
    // The condition is appended straight after " where ", so it must be empty or end with " and "
    // for the query to stay valid.
    SqlCondition q{u"select "_s + column + u" from "_s + table + u" where "_s, {}};
    q += condition;
    if (prefix.isEmpty())
        q += SqlCondition{column + u" < 'A' order by "_s + column + u" desc limit 1"_s, {}};
    else
        q += SqlCondition{column + u" like ? ESCAPE '\\' order by "_s + column + u" desc limit 1"_s, {LikePrefix(prefix)}};
    const int w = width > 0 ? width : ColumnSizeOn(table, column, db);
    const int digits = qMax(0, w - int(prefix.size()));
    const QVariant greatest = QueryScalarOn(q.sql, db, q.args);
    // No matching row, or an empty stored value, starts the series at 1.
    if (!greatest.isValid() || greatest.toString().isEmpty())
        return prefix + PadNumber(1, digits);
    // 64 bits: the usual eleven-digit workshop numbers do not fit an int.
    const qint64 last = greatest.toString().mid(prefix.size(), digits).trimmed().toLongLong();
    return prefix + PadNumber(last + 1, digits);
}

} // namespace

QString NextSerial(const QSqlDatabase& db, const QString& table, const QString& prefix, const QString& column,
                   int width)
{
    return nextAfter(db, table, {}, prefix, column, width);
}

QString NextSerialWhere(const QSqlDatabase& db, const QString& table, const SqlCondition& condition,
                        const QString& prefix, const QString& column)
{
    return nextAfter(db, table, condition, prefix, column, 0);
}
