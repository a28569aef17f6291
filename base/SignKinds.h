#pragma once
// The one table of sign kinds: code, caption, colour, and whether the kind is an arrival or a
// leave. The kiosk's buttons and list, the roster and the sign browser all read it.

#include <QColor>
#include <QList>
#include <QString>

struct SignKind {
    QString code;    // IOTYPE: "0".."5", "9"
    QString caption; // "簽到", "簽退", "午到", "午退", "晚到", "晚退", "點名"
    QColor color;    // font colour of the kind's button and of its list lines
    bool arrival = false;
};

class SignKinds final
{
public:
    // Every kind in code order: the six day kinds, then the roll call.
    static const QList<SignKind>& all();
    // The kind of `code` (trimmed); nullptr for an unknown code.
    static const SignKind* find(const QString& code);
    // Caption of a kind; empty for an unknown code.
    static QString caption(const QString& code);
    // Colour of a kind; black for an unknown code.
    static QColor color(const QString& code);
    // "0", "2" and "4" arrive; every other code does not.
    static bool isArrival(const QString& code);
};
