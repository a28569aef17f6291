#pragma once
// Signs this PC queued for the networked database while the server was away must not be left
// behind by a setting: turning the networked mode off, or another data folder (the queue file
// stays in the old one). Before such a change they are sent when the server can be reached, and
// what is still waiting is told with its count.

#include <QString>

struct AppContext;

class StrandedQueue final
{
public:
    struct Outcome {
        int waiting = 0; // pending signs found
        int sent = 0;    // of them, sent now
        QString error;   // why the rest could not be sent
        int left() const { return waiting - sent; }
    };

    // The pending signs of the queue file in `dataFolder`; when there are any and `connection`
    // names a server, they are sent first, on a thread of its own (the caller's events go on
    // meanwhile; every statement is bounded by the sign's deadline).
    static Outcome sendFirst(const AppContext& ctx, const QString& dataFolder, const QString& connection);
    // The operator's warning: how many signs still wait, where, and what to do, before the
    // setting is changed or at a kiosk start after it was.
    enum class When { BeforeChange, AfterChange };
    static QString warningText(int left, const QString& dataFolder, When when);
};
