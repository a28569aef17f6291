/*
 * Cuts flag and search texts at a colon, an arrow or a one-character separator, overlays one flag
 * string on another and counts characters; each function works on its arguments alone and keeps no
 * state.
 */
#include "Fun/TextSplit.h"

using namespace Qt::StringLiterals;

QString TextBeforeColon(const QString& text)
{
    const qsizetype at = text.indexOf(u':');
    return (at < 0 ? text : text.left(at)).trimmed();
}

QString TextAfterColon(const QString& text)
{
    const qsizetype at = text.indexOf(u':');
    return (at < 0 ? text : text.mid(at + 1)).trimmed();
}

QString TextAfterArrow(const QString& text)
{
    const qsizetype at = text.indexOf(u"->"_s);
    if (at < 0)
        return text.trimmed();
    return text.mid(at + 2, 30).trimmed();
}

QString TextBeforeArrow(const QString& text)
{
    const qsizetype at = text.indexOf(u"->"_s);
    return at < 0 ? QString() : text.left(at).trimmed();
}

QString OverlayNonZero(const QString& base, const QString& overlay)
{
    QString out = base;
    for (qsizetype i = 0; i < out.size() && i < overlay.size(); ++i) {
        const QChar c = overlay.at(i);
        if (c != u'0' && c != u' ')
            out[i] = c;
    }
    return out;
}

QStringList SplitText(const QString& text, QChar separator)
{
    QStringList out;
    QString rest = text;
    // With ',' the text "a, b ,c" gives "a", "b " and "c": each remainder is trimmed, so a blank
    // after a separator goes but a blank before one stays.
    qsizetype at = rest.indexOf(separator);
    while (at >= 0) {
        out.append(rest.left(at));
        rest = rest.mid(at + 1).trimmed();
        at = rest.indexOf(separator);
    }
    out.append(rest);
    return out;
}

int CountChar(const QString& text, QChar c)
{
    return int(text.count(c));
}
