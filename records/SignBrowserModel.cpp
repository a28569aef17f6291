/*
 * Keeps in-place edits of one sign row over the query result. setData() holds the changed cells of
 * a single row in m_pending, keyed by column, and data() shows them over the stored values. The
 * screen then stores pendingValues() or calls discardPending(), and run() drops pending edits so
 * they never land on rows of a new result.
 */
#include "records/SignBrowserModel.h"

#include "records/SignBrowser.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

bool SignBrowserModel::run(const SqlCondition& statement, const QSqlDatabase& db)
{
    discardPending();
    return BoundQueryModel::run(statement, db);
}

int SignBrowserModel::ridAt(int row) const
{
    const int c = columnOf(QStringLiteral("RID"));
    // Reads the stored RID, ignoring pending edits; -1 when the statement has no RID column.
    return c < 0 ? -1 : QSqlQueryModel::data(index(row, c)).toInt();
}

QVariantMap SignBrowserModel::pendingValues() const
{
    QVariantMap out;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        out.insert(fieldOf(it.key()), it.value());
    return out;
}

void SignBrowserModel::discardPending()
{
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_pending.clear();
    // The repaint shows the stored values again; the range check skips a row that is not in the
    // current result.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::ItemFlags SignBrowserModel::flags(const QModelIndex& item) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(item);
    if (item.isValid() && SignBrowser::isEditableField(fieldOf(item.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SignBrowserModel::data(const QModelIndex& item, int role) const
{
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && item.row() == m_pendingRow
        && m_pending.contains(item.column()))
        return m_pending.value(item.column());
    return QSqlQueryModel::data(item, role);
}

bool SignBrowserModel::setData(const QModelIndex& item, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(item) & Qt::ItemIsEditable))
        return false;
    if (m_pendingRow >= 0 && m_pendingRow != item.row())
        return false; // the screen stores or drops the other row first
    // Setting a cell to its stored value, with no change pending on it, is accepted without
    // starting an edit.
    if (QSqlQueryModel::data(item) == value && !m_pending.contains(item.column()))
        return true;
    m_pendingRow = item.row();
    m_pending.insert(item.column(), value);
    emit dataChanged(item, item);
    return true;
}
