#pragma once
// Rows of the roster statement. The per-kind time columns CalIoTime1..6 are shown as
// normalized "HH:MM" texts; everything else as the statement gives it.

#include "Fun/BoundQueryModel.h"

class RosterModel final : public BoundQueryModel
{
    Q_OBJECT
public:
    using BoundQueryModel::BoundQueryModel;

    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
};
