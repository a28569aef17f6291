/*
 * Maps sign kind and sign way codes to record-screen captions; kind captions come from SignKinds.
 */
#include "base/SignKindNames.h"

#include "base/SignKinds.h"

using namespace Qt::StringLiterals;

QString SignKindNames::kioskCaption(int kind)
{
    // Kinds outside 2..5, such as 0 or 9, give an empty caption even though SignKinds names them.
    return kind >= 2 && kind <= 5 ? SignKinds::caption(QString::number(kind)) : QString();
}

QString SignKindNames::kindName(const QString& kind)
{
    return SignKinds::caption(kind);
}

QString SignKindNames::wayName(const QString& way)
{
    // Trimmed and upper-cased, so " kb" matches KB.
    const QString w = way.trimmed().toUpper();
    if (w == u"KB")
        return u"鍵盤"_s;
    if (w == u"SC")
        return u"螢幕"_s;
    return {};
}
