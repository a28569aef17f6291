#pragma once
// A piece of SQL together with the values bound to its "?" placeholders, in order.

#include "Fun/Statements.h"

#include <QString>

struct SqlCondition {
    QString sql;
    SqlArgs args;

    bool isEmpty() const { return sql.isEmpty(); }
    SqlCondition& operator+=(const SqlCondition& other)
    {
        sql += other.sql;
        args += other.args;
        return *this;
    }
    SqlCondition& operator+=(const QString& text)
    {
        sql += text;
        return *this;
    }
};

inline SqlCondition operator+(SqlCondition a, const SqlCondition& b) { return a += b; }
