/*
 * Reads and writes one help-text column of SYS_Help, picked by the public methods as HelpText
 * (system) or HelpText2 (site), keyed by help id and screen name on the connection given to the
 * constructor. Every reader goes through text() and every writer through save(). save() counts the
 * key's rows first, so each save is either an update of the existing rows or an insert of a new
 * one.
 */
#include "stores/HelpStore.h"

#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"

using namespace Qt::StringLiterals;

namespace {
const QString KeyCondition = u" where helpID = ? and JobScreen = ?"_s;
} // namespace

HelpStore::HelpStore(const QSqlDatabase& db) : m_db(db) {}

bool HelpStore::available() const
{
    return TableExistsIn(u"SYS_Help"_s, m_db);
}

QString HelpStore::text(const QString& column, const QString& helpId, const QString& screenName) const
{
    // The column name is concatenated into the statement; only the two fixed names from systemText
    // and customText reach it, while both key values are bound.
    return QueryScalarOn(u" select "_s + column + u" from SYS_Help"_s + KeyCondition, m_db, {helpId, screenName})
        .toString();
}

QString HelpStore::systemText(const QString& helpId, const QString& screenName) const
{
    return text(u"HelpText"_s, helpId, screenName);
}

QString HelpStore::customText(const QString& helpId, const QString& screenName) const
{
    return text(u"HelpText2"_s, helpId, screenName);
}

StoreResult<void> HelpStore::save(const QString& column, const QString& helpId, const QString& screenName,
                                  const QString& text) const
{
    // With duplicate keys the count is above one, and the update then rewrites every matching row.
    const bool present =
        QueryScalarOn(u" select count(*) from SYS_Help"_s + KeyCondition, m_db, {helpId, screenName}).toInt() >= 1;
    const QString sql = present ? u" Update SYS_Help set "_s + column + u" = ?  where helpID = ? and JobScreen = ?"_s
                                : u" insert into SYS_Help (helpID,JobScreen,"_s + column + u") Values(?,?,? )"_s;
    // The argument order follows each statement's placeholders: the update binds the text first,
    // the insert binds it last.
    const SqlArgs args = present ? SqlArgs{text, helpId, screenName} : SqlArgs{helpId, screenName, text};
    QString error;
    if (!ExecSqlQuiet(sql, m_db, args, &error))
        return StoreError{sql + u"執行失敗"_s, error};
    return {};
}

StoreResult<void> HelpStore::saveSystemText(const QString& helpId, const QString& screenName,
                                            const QString& text) const
{
    return save(u"HelpText"_s, helpId, screenName, text);
}

StoreResult<void> HelpStore::saveCustomText(const QString& helpId, const QString& screenName,
                                            const QString& text) const
{
    return save(u"HelpText2"_s, helpId, screenName, text);
}
