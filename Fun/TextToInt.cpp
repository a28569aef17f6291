/*
 * Turns operator-typed text into an int, giving 0 for blank or non-numeric text and reporting the
 * bad value only when a prompter is passed.
 */
#include "Fun/TextToInt.h"

#include "Fun/Prompter.h"

using namespace Qt::StringLiterals;

int TextToInt(const QString& text, Prompter* prompter)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int value = t.toInt(&ok);
    if (ok)
        return value;
    if (prompter)
        prompter->message(u"編號：:EConvertError\n'"_s + t + u"' is not a valid integer value"_s,
                          Prompter::Kind::Error);
    return 0;
}
