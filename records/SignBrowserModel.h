#pragma once
// Rows of the sign statement, editable in place: changed cells of one row are held until the
// row is left (the screen then stores them) or the change is cancelled.

#include "Fun/BoundQueryModel.h"

#include <QMap>
#include <QVariantMap>

class SignBrowserModel final : public BoundQueryModel
{
    Q_OBJECT
public:
    using BoundQueryModel::BoundQueryModel;

    // Runs the statement with its bound values; pending changes are dropped.
    bool run(const SqlCondition& statement, const QSqlDatabase& db) override;
    int ridAt(int row) const;

    bool hasPendingEdit() const { return m_pendingRow >= 0; }
    int pendingRow() const { return m_pendingRow; }
    // Changed fields of the pending row.
    QVariantMap pendingValues() const;
    void discardPending();

    Qt::ItemFlags flags(const QModelIndex& item) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& item, const QVariant& value, int role = Qt::EditRole) override;

private:
    int m_pendingRow = -1;
    QMap<int, QVariant> m_pending; // column -> new value
};
