/*
 * Checks version texts against a pattern and orders them part by part as numbers.
 */
#include "admin/VersionCompare.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

bool IsVersionText(const QString& text)
{
    // Each part has one to nine digits, so it fits qint64; "1..2", ".1" and "1." all fail.
    static const QRegularExpression pattern(u"^\\d{1,9}(\\.\\d{1,9})*$"_s);
    return pattern.match(text).hasMatch();
}

int CompareVersions(const QString& a, const QString& b)
{
    const bool va = IsVersionText(a);
    const bool vb = IsVersionText(b);
    // A valid version ranks above an invalid text, and two invalid texts compare equal.
    if (!va || !vb)
        return int(va) - int(vb);
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
