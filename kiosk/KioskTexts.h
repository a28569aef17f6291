#pragma once
// Small text rules of the kiosk: course codes of the today's-course lines, merging of time-slot
// strings, kind captions and colours, and the time of a list line.

#include <QColor>
#include <QString>

// Course code of a today's-course line "A01:法規(09:00)": the trimmed part before the first ":"
// followed by the trimmed five characters after the first "(" ("A0109:00").
QString get_codes(const QString& line);

// Slot-by-slot merge of two time-slot strings: a "0000" side takes the other side's value,
// starts (odd slots) take the earlier, ends (even slots) the later time.
QString amplify_Timestring(const QString& a, const QString& b);

// Caption of a sign kind: "簽到", "簽退", "午到", "午退", "晚到", "晚退", "點名"; "@@@" otherwise.
QString VioTypec(const QString& kind);

// Font colour of a kind button, used for the list line of a sign of that kind.
QColor KindColor(const QString& kind);

// "HHMM" of the first "HH:MM" in a list line whose four digits read as a number above zero;
// empty when there is none.
QString get_iotime(const QString& lineText);
