#include "admin/HelpTexts.h"

#include "Fun/Statements.h"
#include "base/AppContext.h"
#include "base/AppState.h"
#include "base/TDM.h"

using namespace Qt::StringLiterals;

namespace {
const QString HelpTable = u"SYS_Help"_s;
const QString KeyCondition = u" where helpID = ? and JobScreen = ?"_s;
} // namespace

HelpTexts::HelpTexts(AppContext& ctx) : m_ctx(ctx) {}

HelpTexts::Loaded HelpTexts::activate(const QString& helpId, const QString& screenName)
{
    m_ctx.state.helpEditing = true;
    Loaded loaded;
    loaded.systemText = systemText(helpId, screenName);
    loaded.customAvailable = customAvailable();
    if (loaded.customAvailable)
        loaded.customText = customText(helpId, screenName);
    return loaded;
}

QString HelpTexts::systemText(const QString& helpId, const QString& screenName) const
{
    return QueryScalarOn(u" select HelpText from SYS_Help"_s + KeyCondition, m_ctx.dm.ConSample(),
                         {helpId, screenName})
        .toString();
}

bool HelpTexts::customAvailable() const
{
    return m_ctx.dm.TableExists(HelpTable);
}

QString HelpTexts::customText(const QString& helpId, const QString& screenName) const
{
    return m_ctx.dm.QueryScalar(u" select HelpText2 from SYS_Help"_s + KeyCondition, {helpId, screenName})
        .toString();
}

bool HelpTexts::saveSystemText(const QString& helpId, const QString& screenName, const QString& text)
{
    const SqlArgs key{helpId, screenName};
    const QString count = u" select count(*) from SYS_Help"_s + KeyCondition;
    const QString update = u" Update SYS_Help set HelpText = ?  where helpID = ? and JobScreen = ?"_s;
    const QString insert = u" insert into SYS_Help (helpID,JobScreen,HelpText) Values(?,?,? )"_s;

    // Both copies report a failed write: a help text that seems saved but is not would be lost.
    bool ok = true;
    if (customAvailable()) {
        const QSqlDatabase work = m_ctx.dm.Con1();
        if (m_ctx.dm.QueryScalar(count, key).toInt() >= 1)
            ok = ExecSqlOn(update, work, &m_ctx.prompter, {text, helpId, screenName});
        else
            ok = ExecSqlOn(insert, work, &m_ctx.prompter, {helpId, screenName, text});
    }

    const QSqlDatabase tpl = m_ctx.dm.ConSample();
    if (QueryScalarOn(count, tpl, key).toInt() >= 1)
        ok = ExecSqlOn(update, tpl, &m_ctx.prompter, {text, helpId, screenName}) && ok;
    else
        ok = ExecSqlOn(insert, tpl, &m_ctx.prompter, {helpId, screenName, text}) && ok;
    return ok;
}

bool HelpTexts::saveCustomText(const QString& helpId, const QString& screenName, const QString& text)
{
    if (!customAvailable())
        return false;
    const QSqlDatabase work = m_ctx.dm.Con1();
    if (m_ctx.dm.QueryScalar(u" select count(*) from SYS_Help"_s + KeyCondition, {helpId, screenName}).toInt() >= 1)
        return ExecSqlOn(u" Update SYS_Help set HelpText2 = ?  where helpID = ? and JobScreen = ?"_s, work,
                         &m_ctx.prompter, {text, helpId, screenName});
    return ExecSqlOn(u" insert into SYS_Help (helpID,JobScreen,HelpText2) Values(?,?,? )"_s, work, &m_ctx.prompter,
                     {helpId, screenName, text});
}

HelpTexts::MemoLayout HelpTexts::layoutFor(bool customEmpty)
{
    if (customEmpty)
        return {550, 600, 70};
    return {440, 490, 178};
}
