/*
 * Keeps the sign kinds in one static list, built on first use, and answers every lookup by trimmed
 * code; caption, colour and arrival each fall back to empty, black or false for an unknown code.
 */
#include "base/SignKinds.h"

using namespace Qt::StringLiterals;

const QList<SignKind>& SignKinds::all()
{
    // Arrivals in cool colours, leaves in warm ones, so the list reads at a glance.
    static const QList<SignKind> kinds = {
        {u"0"_s, u"簽到"_s, QColor(0x00, 0x33, 0xcc), true},
        {u"1"_s, u"簽退"_s, QColor(0xcc, 0x00, 0x00), false},
        {u"2"_s, u"午到"_s, QColor(0x00, 0x80, 0x40), true},
        {u"3"_s, u"午退"_s, QColor(0xcc, 0x55, 0x00), false},
        {u"4"_s, u"晚到"_s, QColor(0x00, 0x70, 0x90), true},
        {u"5"_s, u"晚退"_s, QColor(0x99, 0x00, 0x66), false},
        {u"9"_s, u"點名"_s, QColor(Qt::black), false},
    };
    return kinds;
}

const SignKind* SignKinds::find(const QString& code)
{
    // Trimming lets " 2 " match kind "2"; the returned pointer stays valid because the list is a
    // function-local static that lives until exit.
    const QString c = code.trimmed();
    for (const SignKind& k : all())
        if (k.code == c)
            return &k;
    return nullptr;
}

QString SignKinds::caption(const QString& code)
{
    const SignKind* k = find(code);
    return k ? k->caption : QString();
}

QColor SignKinds::color(const QString& code)
{
    const SignKind* k = find(code);
    return k ? k->color : QColor(Qt::black);
}

bool SignKinds::isArrival(const QString& code)
{
    const SignKind* k = find(code);
    return k && k->arrival;
}
