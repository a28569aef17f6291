#pragma once
// Search conditions built from the operator's search boxes.
//
// A search box holds a value and a hint naming the column it filters:
//   "Field"               a text column (a hint all in lower case means a numeric column)
//   "Date:Field", "Numeric:Field", "Stringc:Field"   an explicit type
//   "Table->Field"        the column of another table, matched through an IN sub-query
//   "F1|F2|F3"            the value is matched with LIKE against any of the columns
// What a user types never becomes SQL text. A value may be a condition of its own, and these
// forms are understood on the searched column: alternatives joined by " OR " (each may repeat the
// column name), "IN (a, b, ...)", a leading comparison operator ("=", ">", ">=", "<", "<=", "<>")
// and "IS NULL" / "IS NOT NULL". Each becomes placeholders with bound values; anything else is a
// plain value (begins-with, or equality on a numeric column).

#include "Fun/SqlCondition.h"

#include <QList>

struct SearchInput {
    QString hint;
    QString value;
};

// The comparison that follows a column name for one alternative, e.g. " LIKE ?" with "abc%".
SqlCondition BuildCondition(const QString& value, const QString& typeName);

// The whole condition on `column` (an expression from code): one alternative gives
// column + BuildCondition, several give " ( column c1 OR column c2 ... ) ". `name` is the
// column's bare name, which an alternative may repeat ("= 'a' OR NAME = 'b'").
SqlCondition BuildColumnCondition(const QString& column, const QString& name, const QString& value,
                                  const QString& typeName);

// " ( c1 Like ? Or c2 Like ? ) " for a column list with "|"; empty without "|".
SqlCondition BuildLikeAny(const QString& columnList, const QString& value);

// Appends the conditions of the inputs (in order) to `base`; inputs with an empty value are
// skipped. Conditions on another table go into `subQueryHead`, which is then added as
// "<inColumn> in ( <sub-query> )".
SqlCondition BuildFormFilter(const QList<SearchInput>& inputs, const SqlCondition& base,
                             const QString& subQueryHead, const QString& inColumn);

// The column expression for a hint ("val(column)" for numeric columns).
QString SearchColumnOf(const QString& hint);
