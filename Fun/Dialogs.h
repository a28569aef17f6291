#pragma once
// Questions with the program's own button captions. A refused confirmation is a "silent abort":
// the functions return false and the caller ends the operation without a further message.

#include "Fun/Prompter.h"

// Shows `text` with buttons carrying `captions`; returns the chosen index (-1 when closed).
int MessageWithButtons(Prompter& prompter, const QString& text, Prompter::Kind kind,
                       const QStringList& captions, int defaultIndex);

// "是否確定刪除此筆資料?" with "刪除" / "取消"; true means delete.
bool ConfirmDelete(Prompter& prompter);

// "刪除這筆 <name> ??" with "刪除" / "取消"; true means delete.
bool ConfirmDeleteNamed(Prompter& prompter, const QString& name);

// `text` with two captions, the second being the default; true for the first.
bool AskTwoButtons(Prompter& prompter, const QString& text, const QString& yesCaption, const QString& noCaption);

// Plain Yes/No question ("是" is not used: the standard buttons read Yes / No).
bool AskYesNo(Prompter& prompter, const QString& text);
