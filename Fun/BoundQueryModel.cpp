#include "Fun/BoundQueryModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool BoundQueryModel::run(const SqlCondition& statement, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!PrepareAndRun(q, statement.sql, statement.args))
        return false;
    setQuery(std::move(q));
    while (canFetchMore())
        fetchMore();
    return !lastError().isValid();
}

int BoundQueryModel::columnOf(const QString& field) const
{
    return record().indexOf(field);
}

QString BoundQueryModel::fieldOf(int column) const
{
    return record().fieldName(column);
}

QVariant BoundQueryModel::value(int row, const QString& field) const
{
    const int c = columnOf(field);
    return c < 0 ? QVariant() : data(index(row, c));
}
