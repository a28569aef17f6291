/*
 * Merges a site's old sys_code and SYS_Help rows into a database that already holds the template's
 * rows, one prepared statement per kind of step. codes() maps the old columns onto the template's
 * by name, then, for each old row, finds or adds the template row with the same CODE_TYPE and
 * CODE_SEQ and overwrites its carried columns; help() only copies HelpText2 onto matching rows.
 * Every failure goes through fail(), which records the old row number and message for failedRow()
 * and error().
 */
#include "admin/SiteRowsMerge.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

SiteRowsMerge::SiteRowsMerge(QSqlDatabase into, RowFn progress)
    : m_into(std::move(into)), m_progress(std::move(progress))
{
}

bool SiteRowsMerge::fail(qint64 row, const QString& why)
{
    m_failedRow = row;
    m_error = why;
    return false;
}

bool SiteRowsMerge::codes(const QList<QSqlRecord>& oldRows)
{
    // Reset on every call, so added() reports only the most recent codes().
    m_added = 0;
    if (oldRows.isEmpty())
        return true;
    // Old columns by position and the template's spelling of their names; names come from the
    // two schemas only.
    const QSqlRecord oldColumns = oldRows.first();
    const QSqlRecord newColumns = TableColumns(u"sys_code"_s, m_into);
    QList<int> carried;
    QStringList sets;
    QStringList missing;
    // Example: old columns RID, RW, CODE_TYPE, CODE_SEQ give carried = [2, 3] and "update sys_code
    // set CODE_TYPE = ?, CODE_SEQ = ? where RID = ?", with the template's spelling of each name.
    for (int i = 0; i < oldColumns.count(); ++i) {
        const QString name = oldColumns.fieldName(i);
        if (name.compare(u"RID"_s, Qt::CaseInsensitive) == 0 || name == u"識別碼"_s
            || name.compare(u"RW"_s, Qt::CaseInsensitive) == 0)
            continue;
        const int at = newColumns.indexOf(name);
        // A missing column is not an error yet: it only fails the merge once some row is actually
        // carried.
        if (at < 0) {
            missing.append(name);
            continue;
        }
        carried.append(i);
        sets.append(newColumns.fieldName(at) + u" = ?"_s);
    }

    QSqlQuery find(m_into);
    QSqlQuery add(m_into);
    QSqlQuery update(m_into);
    if (!find.prepare(u"select RID from sys_code where Code_Type = ? and Code_SEQ = ? order by RID"_s)
        || !add.prepare(u"insert into sys_code (RW) values (?)"_s)
        || (!sets.isEmpty() && !update.prepare(u"update sys_code set "_s + sets.join(u", "_s) + u" where RID = ?"_s)))
        return fail(0, find.lastError().text() + add.lastError().text() + update.lastError().text());

    const qint64 total = oldRows.size();
    // Rows count from 1 so that a failedRow() of 0 can mean a failure not tied to one row.
    for (qint64 row = 1; row <= total; ++row) {
        const QSqlRecord& old = oldRows.at(row - 1);
        if (m_progress)
            m_progress(row, total);
        const QVariant rw = old.value(u"RW"_s);
        // Trimmed, so a padded "0000000" is skipped too.
        if (rw.toString().trimmed() == u"0000000"_s)
            continue;
        if (!missing.isEmpty())
            return fail(row, u"範本資料庫的代碼表沒有欄位 "_s + missing.join(u", "_s));
        QString why;
        if (!RunPrepared(find, {old.value(u"CODE_TYPE"_s), old.value(u"CODE_SEQ"_s)}, &why))
            return fail(row, why);
        QVariant rid;
        // With duplicates, only the lowest RID gets the old values.
        if (find.next()) {
            rid = find.value(0);
        } else {
            // The new row gets only RW here; the update below fills the rest.
            if (!RunPrepared(add, {rw}, &why))
                return fail(row, why);
            rid = InsertedRid(add, m_into);
            ++m_added;
        }
        // Releases the result so the prepared find can run again for the next row.
        find.finish();
        if (sets.isEmpty())
            continue;
        SqlArgs values;
        for (int i : carried)
            values.append(old.value(i));
        // The RID goes last to bind the trailing "where RID = ?".
        values.append(rid);
        if (!RunPrepared(update, values, &why))
            return fail(row, why);
    }
    return true;
}

bool SiteRowsMerge::help(const QList<QSqlRecord>& oldRows)
{
    // Old rows without a HelpText2 column have nothing to carry.
    if (oldRows.isEmpty() || oldRows.first().indexOf(u"HelpText2"_s) < 0)
        return true;
    QSqlQuery update(m_into);
    if (!update.prepare(u"update SYS_Help set HelpText2 = ? where helpId = ? and JobScreen = ?"_s))
        return fail(0, update.lastError().text());
    const qint64 total = oldRows.size();
    for (qint64 row = 1; row <= total; ++row) {
        const QSqlRecord& old = oldRows.at(row - 1);
        if (m_progress)
            m_progress(row, total);
        QString why;
        // An old row with no template counterpart updates no rows and is not an error.
        if (!RunPrepared(update, {old.value(u"HelpText2"_s), old.value(u"helpID"_s), old.value(u"JobScreen"_s)}, &why))
            return fail(row, why);
    }
    return true;
}
