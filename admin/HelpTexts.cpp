/*
 * Reads and writes the help texts of one screen through HelpStore objects built afresh on each
 * call: the system text over the ConSample connection and the custom text over Con1. activate
 * raises the shared help-editing flag and collects both texts, reading the custom one only when
 * the Con1 store reports it is available. Each save passes its store result through reported, so
 * any failed write reaches the operator as an error prompt and comes back as false.
 */
#include "admin/HelpTexts.h"

#include "Fun/Prompter.h"
#include "app/AppContext.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "stores/HelpStore.h"

using namespace Qt::StringLiterals;

namespace {
// A failed write is shown as the statement that failed.
bool reported(const StoreResult<void>& saved, Prompter& prompter)
{
    // Returns true on success; otherwise the store's error message is shown as an error prompt and
    // false comes back, so callers can combine results with &&.
    if (saved)
        return true;
    prompter.message(saved.error().message, Prompter::Kind::Error);
    return false;
}
} // namespace

HelpTexts::HelpTexts(AppContext& ctx) : m_ctx(ctx) {}

HelpTexts::Loaded HelpTexts::activate(const QString& helpId, const QString& screenName)
{
    m_ctx.state.helpEditing = true;
    Loaded loaded;
    loaded.systemText = systemText(helpId, screenName);
    loaded.customAvailable = customAvailable();
    // customText stays empty when the working database has no help table, and the caller can tell
    // the two cases apart through customAvailable.
    if (loaded.customAvailable)
        loaded.customText = customText(helpId, screenName);
    return loaded;
}

QString HelpTexts::systemText(const QString& helpId, const QString& screenName) const
{
    return HelpStore(m_ctx.dm.ConSample()).systemText(helpId, screenName);
}

bool HelpTexts::customAvailable() const
{
    return HelpStore(m_ctx.dm.Con1()).available();
}

QString HelpTexts::customText(const QString& helpId, const QString& screenName) const
{
    return HelpStore(m_ctx.dm.Con1()).customText(helpId, screenName);
}

bool HelpTexts::saveSystemText(const QString& helpId, const QString& screenName, const QString& text)
{
    // Both copies report a failed write: a help text that seems saved but is not would be lost.
    bool ok = true;
    // When Con1 is unavailable its write is skipped and ok stays true, so only the template write
    // decides the result.
    if (customAvailable())
        ok = reported(HelpStore(m_ctx.dm.Con1()).saveSystemText(helpId, screenName, text), m_ctx.prompter);
    // The template write runs even after a failed working write, because ok sits on the right of
    // &&; a failure in either leaves false.
    ok = reported(HelpStore(m_ctx.dm.ConSample()).saveSystemText(helpId, screenName, text), m_ctx.prompter) && ok;
    return ok;
}

bool HelpTexts::saveCustomText(const QString& helpId, const QString& screenName, const QString& text)
{
    // Nothing is written or reported in this case.
    if (!customAvailable())
        return false;
    return reported(HelpStore(m_ctx.dm.Con1()).saveCustomText(helpId, screenName, text), m_ctx.prompter);
}

HelpTexts::MemoLayout HelpTexts::layoutFor(bool customEmpty)
{
    // In both layouts the lower memo starts 50 below the upper memo's height: 600 - 550 and 490 -
    // 440.
    if (customEmpty)
        return {550, 600, 70};
    return {440, 490, 178};
}
