/*
 * A query model whose `run` executes a statement with bound values and loads every row at once. It
 * keeps a second record, m_written, with each field's name as the program writes it. fieldOf and
 * headerData prefer that record over the engine's own field names.
 */
#include "Fun/BoundQueryModel.h"

#include "Fun/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool BoundQueryModel::run(const SqlCondition& statement, const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!PrepareAndRun(q, statement.sql, statement.args))
        return false;
    m_written = WrittenNames(q.record(), statement.sql, db);
    // Taking the query after PrepareAndRun succeeded.
    setQuery(std::move(q));
    // Without this loop the model would hold only the first fetched batch, and rowCount() and
    // value() would miss later rows.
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
    // Columns beyond m_written fall back to the engine's name.
    return column >= 0 && column < m_written.count() ? m_written.fieldName(column) : record().fieldName(column);
}

QVariant BoundQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant header = QSqlQueryModel::headerData(section, orientation, role);
    // Only replaces a title that is still the raw field name, so a caption set with setHeaderData
    // stays.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_written.count()
        && header.toString() == record().fieldName(section))
        return m_written.fieldName(section);
    return header;
}

QVariant BoundQueryModel::value(int row, const QString& field) const
{
    const int c = columnOf(field);
    // indexOf gives -1 for an unknown field, giving an invalid QVariant instead of an out-of-range
    // index.
    return c < 0 ? QVariant() : data(index(row, c));
}
