/*
 * Shows every CalIoTime column (the plain one and CalIoTime1 to CalIoTime6, but not CalIoType)
 * normalized to "HH:MM:SS" for display and editing.
 */
#include "records/RosterModel.h"

#include "Fun/DateText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

QVariant RosterModel::data(const QModelIndex& item, int role) const
{
    QVariant v = BoundQueryModel::data(item, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString field = fieldOf(item.column());
        if (field.size() <= 10 && field.startsWith(u"CalIoTime"_s))
            return NormalizeTimeText(v.toString(), u"HH:MM:SS"_s); // a manual sign-in's seconds too
    }
    return v;
}
