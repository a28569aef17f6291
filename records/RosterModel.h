#pragma once
// Rows of the roster statement. The per-kind time columns CalIoTime1..6 are shown as
// normalized "HH:MM" texts; everything else as the statement gives it.

#include "Fun/SqlCondition.h"

#include <QSqlQueryModel>

class RosterModel final : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Runs the statement with its bound values; false (and lastError()) on failure.
    bool run(const SqlCondition& statement, const QSqlDatabase& db);

    int columnOf(const QString& field) const;
    QString fieldOf(int column) const;
    QVariant value(int row, const QString& field) const;

    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
};
