/*
 * Small text helpers of the kiosk that parse course codes and times out of list lines, merge two
 * time-slot strings slot by slot, and look up sign-kind captions and colours in SignKinds.
 */
#include "kiosk/KioskTexts.h"

#include "Fun/DateText.h"
#include "base/SignKinds.h"

using namespace Qt::StringLiterals;

QString get_codes(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    // With no ":" the whole trimmed line is the code; the first ":" may also lie inside the
    // parentheses when the code part has none.
    const QString code = (colon < 0 ? line : line.left(colon)).trimmed();
    const qsizetype paren = line.indexOf(u'(');
    if (paren < 0)
        return code;
    return code + line.mid(paren + 1, 5).trimmed();
}

QString amplify_Timestring(const QString& a, const QString& b)
{
    const QString zero = u"0000"_s;
    QString out;
    // Six 4-character slots are taken, and a missing slot counts as "0000"; for example,
    // "08001700" and "07301800" give "0730" then "1800" for the first two slots.
    for (int i = 0; i < 6; ++i) {
        QString x = a.mid(i * 4, 4);
        QString y = b.mid(i * 4, 4);
        if (x.isEmpty())
            x = zero;
        if (y.isEmpty())
            y = zero;
        if (x == zero)
            x = y;
        if (y == zero)
            y = x;
        out += (i % 2 == 0) ? EarlierText(x, y) : LaterText(x, y);
    }
    return out;
}

QString VioTypec(const QString& kind)
{
    const SignKind* k = SignKinds::find(kind);
    return k ? k->caption : u"@@@"_s;
}

QColor KindColor(const QString& kind)
{
    return SignKinds::color(kind);
}

QString get_iotime(const QString& lineText)
{
    qsizetype at = lineText.indexOf(u':');
    while (at >= 0) {
        // A colon needs two characters on each side; a "00:00" reads as zero, so the search moves
        // on to the next colon.
        if (at >= 2 && at + 2 < lineText.size()) {
            const QString hhmm = lineText.mid(at - 2, 2) + lineText.mid(at + 1, 2);
            bool ok = false;
            const int value = hhmm.toInt(&ok);
            if (ok && value > 0)
                return hhmm;
        }
        at = lineText.indexOf(u':', at + 1);
    }
    return {};
}
