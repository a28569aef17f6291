#include "kiosk/KindWindows.h"

#include "Fun/DateText.h"

using namespace Qt::StringLiterals;

void KindWindows::build(const QString& dayTimeString, const QString& before, const QString& after)
{
    m_slots.clear();
    m_starts.clear();
    m_ends.clear();
    for (int i = 0; i < 6; ++i) {
        const QString slot = dayTimeString.mid(i * 4, 4);
        if (slot.isEmpty() || slot.toInt() == 0)
            continue;
        m_slots.append(slot);
    }
    const QString b = ColonTimeToHHMM(before);
    const QString a = ColonTimeToHHMM(after);
    const auto S = [this](int j) { return j >= 1 && j <= m_slots.size() ? m_slots.at(j - 1) : QString(); };
    // A missing slot appended as it is adds nothing, so later entries move forward; with a margin
    // it still adds the margin itself. Kinds of a day that lacks their slots end up refused.
    for (int i = 1; i <= 6; ++i) {
        if (i % 2 == 1) {
            m_starts += TimeArithmetic(S(i), u"-"_s, b);
            m_ends += S(i + 1);
        } else {
            m_starts += S(i - 1);
            m_ends += TimeArithmetic(S(i), u"+"_s, a);
        }
    }
}

QString KindWindows::start(const QString& code) const
{
    return m_starts.mid(code.toInt() * 4, 4);
}

QString KindWindows::end(const QString& code) const
{
    return m_ends.mid(code.toInt() * 4, 4);
}

bool KindWindows::accepts(const QString& code, const QString& nowHHMM) const
{
    const int p = code.toInt() + 1;
    if (p >= 7)
        return true;
    return start(code) <= nowHHMM && nowHHMM <= end(code);
}
