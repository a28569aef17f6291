#pragma once
// Search conditions built from the operator's search boxes.
//
// A search box holds a value and a hint naming the column it filters:
//   "Field"               a text column (a hint all in lower case means a numeric column)
//   "Date:Field", "Numeric:Field", "Stringc:Field"   an explicit type
//   "Table->Field"        the column of another table, matched through an IN sub-query
//   "F1|F2|F3"            the value is matched with LIKE against any of the columns
// Values are always bound. A value that is a condition of its own (it contains " OR ", or "IN"
// with parentheses) is kept as SQL text: that is a feature of the search boxes, and it only ever
// runs inside the one prepared SELECT, which cannot change data.

#include "Fun/SqlCondition.h"

#include <QList>

struct SearchInput {
    QString hint;
    QString value;
};

// The comparison that follows a column name, e.g. " LIKE ?" with "abc%".
SqlCondition BuildCondition(const QString& value, const QString& typeName);

// " ( c1 Like ? Or c2 Like ? ) " for a column list with "|"; empty without "|".
SqlCondition BuildLikeAny(const QString& columnList, const QString& value);

// Appends the conditions of the inputs (in order) to `base`; inputs with an empty value are
// skipped. Conditions on another table go into `subQueryHead`, which is then added as
// "<inColumn> in ( <sub-query> )".
SqlCondition BuildFormFilter(const QList<SearchInput>& inputs, const SqlCondition& base,
                             const QString& subQueryHead, const QString& inColumn);

// The column expression for a hint ("val(column)" for numeric columns).
QString SearchColumnOf(const QString& hint);
