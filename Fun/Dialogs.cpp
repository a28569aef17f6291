/*
 * Wraps Prompter::ask in yes/no helpers. Each helper shows two captions with the second as the
 * default and turns the chosen index into a bool. Only index 0 gives true, so any other index
 * counts as refusal, including the one for a closed dialog.
 */
#include "Fun/Dialogs.h"

using namespace Qt::StringLiterals;

int MessageWithButtons(Prompter& prompter, const QString& text, Prompter::Kind kind,
                       const QStringList& captions, int defaultIndex)
{
    return prompter.ask(text, kind, captions, defaultIndex);
}

bool ConfirmDelete(Prompter& prompter)
{
    // Default index 1 puts the focus on "取消", so pressing Enter does not delete.
    return MessageWithButtons(prompter, u"是否確定刪除此筆資料?"_s, Prompter::Kind::Confirmation,
                              {u"刪除"_s, u"取消"_s}, 1)
           == 0;
}

bool ConfirmDeleteNamed(Prompter& prompter, const QString& name)
{
    return MessageWithButtons(prompter, u"刪除這筆 "_s + name + u" ??"_s, Prompter::Kind::Confirmation,
                              {u"刪除"_s, u"取消"_s}, 1)
           == 0;
}

bool AskTwoButtons(Prompter& prompter, const QString& text, const QString& yesCaption, const QString& noCaption)
{
    return MessageWithButtons(prompter, text, Prompter::Kind::Confirmation, {yesCaption, noCaption}, 1) == 0;
}

bool AskYesNo(Prompter& prompter, const QString& text)
{
    return MessageWithButtons(prompter, text, Prompter::Kind::Confirmation, {u"Yes"_s, u"No"_s}, 1) == 0;
}
