#pragma once
// A read-only query model for grids, filled from a statement with bound values, with access to
// cells by field name.

#include "Fun/SqlCondition.h"

#include <QSqlQueryModel>

class BoundQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Runs the statement with its bound values and fetches every row; false (and lastError())
    // on failure.
    virtual bool run(const SqlCondition& statement, const QSqlDatabase& db);

    int columnOf(const QString& field) const;
    QString fieldOf(int column) const;
    // The cell as data() shows it; invalid for an unknown field.
    QVariant value(int row, const QString& field) const;
};
