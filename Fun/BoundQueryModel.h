#pragma once
// A read-only query model for grids, filled from a statement with bound values, with access to
// cells by field name.

#include "Fun/SqlCondition.h"

#include <QSqlQueryModel>
#include <QSqlRecord>

class BoundQueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Runs the statement with its bound values and fetches every row; false (and lastError())
    // on failure.
    virtual bool run(const SqlCondition& statement, const QSqlDatabase& db);

    int columnOf(const QString& field) const;
    // The field's name as the program writes it, on either engine.
    QString fieldOf(int column) const;
    // Without a caption of its own a column is titled with its field's name.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The cell as data() shows it; invalid for an unknown field.
    QVariant value(int row, const QString& field) const;

private:
    QSqlRecord m_written;
};
