/*
 * Reads SYS_code through the held connection. codes lists one type's rows, and the layout lookups
 * return single values of the PSPN_DBGRID1 rows, matched by column name or by caption.
 */
#include "stores/CodeStore.h"

#include "Fun/Statements.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {
// The CODE_TYPE every layout lookup filters on.
const QString LayoutType = u"PSPN_DBGRID1"_s;
} // namespace

QList<QPair<QString, QString>> CodeStore::codes(const QString& type) const
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q(m_db);
    if (PrepareAndRun(q, u"select CODE_SEQ, CODE_DESC from sys_code where CODE_TYPE = ? order by CODE_SEQ"_s, {type}))
        while (q.next())
            out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

QString CodeStore::layoutValue(const QString& value, const QString& column) const
{
    // `value` is placed into the select list as column text. The column name is compared with
    // upper() on both sides, so "rname" matches "RNAME".
    return QueryScalarOn(u"select "_s + value + u" from SYS_code where CODE_TYPE = ? and upper(CODE_SEQ) = upper(?) "_s,
                         m_db, {LayoutType, column})
        .toString();
}

QString CodeStore::layoutCaption(const QString& column) const
{
    return layoutValue(u"CODE_DESC"_s, column);
}

QString CodeStore::layoutMark(const QString& column) const
{
    return layoutValue(u"Mark"_s, column);
}

bool CodeStore::layoutHasCaption(const QString& caption) const
{
    // Uses ">= 1", so a caption stored more than once still counts as present.
    return QueryScalarOn(u"select count(*) from SYS_code where CODE_TYPE = ? and CODE_DESC = ? "_s, m_db,
                         {LayoutType, caption})
               .toInt() >= 1;
}

QString CodeStore::layoutColumn(const QString& caption) const
{
    // With duplicate captions, nothing orders the rows, so which CODE_SEQ comes back is not fixed.
    return QueryScalarOn(u"select CODE_SEQ from SYS_code where CODE_TYPE = ? and CODE_DESC = ? "_s, m_db,
                         {LayoutType, caption})
        .toString();
}
