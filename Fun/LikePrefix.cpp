/*
 * Builds LIKE patterns in which backslash, percent and underscore match only themselves: the
 * prefix "a_b" becomes "a\_b%", and an empty prefix gives a null string value.
 */
#include "Fun/LikePrefix.h"

using namespace Qt::StringLiterals;

QString LikeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QVariant LikePrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return QVariant(LikeEscaped(prefix) + u'%');
}
