/*
 * Appends and reads TimeLog rows on one connection. last returns the newest row by RID, and after
 * lists the time texts that sort above a given one, in the order they were written.
 */
#include "stores/TimeLogStore.h"

#include "Fun/Statements.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

StoreResult<void> TimeLogStore::add(const QString& timeText, const QString& status) const
{
    QString error;
    if (!ExecSqlQuiet(u"insert into TimeLog (TimeStr,STATUS) values (?,?)"_s, m_db, {timeText, status}, &error))
        return StoreError{u"校時紀錄未寫入"_s, error};
    return {};
}

QString TimeLogStore::last() const
{
    return QueryScalarOn(u"select TimeStr from TimeLog order by RID desc limit 1"_s, m_db).toString();
}

StoreResult<QStringList> TimeLogStore::after(const QString& from) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString error;
    // The filter compares text, so it follows time only while all time texts share one fixed
    // width.
    if (!PrepareAndRun(q, u"select TimeStr from TimeLog where TimeStr > ? order by RID"_s, {from}, &error))
        return StoreError{u"校時紀錄讀取失敗"_s, error};
    QStringList stamps;
    while (q.next())
        stamps.append(q.value(0).toString());
    return stamps;
}
