/*
 * Turns sign kind codes and way codes into display names; an unknown code gives empty text.
 */
#include "records/SignKindNames.h"

using namespace Qt::StringLiterals;

QString SignKindNames::kioskCaption(int kind)
{
    switch (kind) {
    case 2: return u"午到"_s;
    case 3: return u"午退"_s;
    case 4: return u"晚到"_s;
    case 5: return u"晚退"_s;
    default: return {};
    }
}

QString SignKindNames::kindName(const QString& kind)
{
    const QString k = kind.trimmed();
    if (k == u"0")
        return u"簽到"_s;
    if (k == u"1")
        return u"簽退"_s;
    if (k == u"9")
        return u"點名"_s;
    // A single trimmed digit from 2 to 5 uses the kiosk caption (" 3" gives 午退); "23" gives empty
    // text.
    if (k.size() == 1 && k.at(0) >= u'2' && k.at(0) <= u'5')
        return kioskCaption(k.at(0).digitValue());
    return {};
}

QString SignKindNames::wayName(const QString& way)
{
    const QString w = way.trimmed().toUpper();
    if (w == u"KB")
        return u"鍵盤"_s;
    if (w == u"SC")
        return u"螢幕"_s;
    return {};
}
