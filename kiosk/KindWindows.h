#pragma once
// Time windows of the sign kinds "0".."5", built from today's time-slot string and the two
// margins: an arrival kind opens `before` minutes ahead of its slot and closes at the slot's
// end; a leave kind opens at the slot's start and closes `after` minutes after its end.

#include <QString>
#include <QStringList>

class KindWindows final
{
public:
    // `dayTimeString`: six "HHMM" slots; `before` / `after`: the margins as "HH:MM".
    void build(const QString& dayTimeString, const QString& before, const QString& after);

    // Today's slots without the empty ones ("0000").
    const QStringList& slotList() const { return m_slots; }
    // "HHMM" bounds of kind `code` ("0".."5"); empty when the day has no such window.
    QString start(const QString& code) const;
    QString end(const QString& code) const;
    // Whether `nowHHMM` lies in the kind's window; kinds without windows ("9") always do.
    bool accepts(const QString& code, const QString& nowHHMM) const;

private:
    QStringList m_slots;
    QString m_starts; // four characters per entry
    QString m_ends;
};
