#include "records/RosterModel.h"

#include "Fun/DateText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

bool RosterModel::run(const SqlCondition& statement, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(false);
    if (!q.prepare(statement.sql))
        return false;
    for (const QVariant& a : statement.args)
        q.addBindValue(a);
    if (!q.exec())
        return false;
    setQuery(std::move(q));
    while (canFetchMore())
        fetchMore();
    return !lastError().isValid();
}

int RosterModel::columnOf(const QString& field) const
{
    return record().indexOf(field);
}

QString RosterModel::fieldOf(int column) const
{
    return record().fieldName(column);
}

QVariant RosterModel::value(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0)
        return {};
    return data(index(row, c));
}

QVariant RosterModel::data(const QModelIndex& item, int role) const
{
    QVariant v = QSqlQueryModel::data(item, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString field = fieldOf(item.column());
        if (field.size() == 10 && field.startsWith(u"CalIoTime"_s))
            return NormalizeTimeText(v.toString(), u"HH:MM"_s);
    }
    return v;
}
