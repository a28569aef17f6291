#pragma once
// Sends a kiosk's queued signs to the server, oldest first, each through the sign store's
// recording, so the duplicate rule is applied as the sign arrives.
//
// Safe against a crash at any point: the sign is committed on the server before its queue row is
// marked sent. A crash before the server's commit leaves nothing there (the server rolls back the
// transaction of a lost connection) and the row pending: it is sent again. A crash after the
// commit but before the mark is on disk (marks are committed a few at a time) leaves the row
// pending too, and the next try finds the very sign
// (same person, day, time, kind, key and door) in the same transaction and under the same
// person-and-day lock that would insert it (SignStore::recordOnce): it is marked stored and not
// written twice. A row marked sent is never sent again. So a sign is stored at most once and
// never lost.

#include "stores/SignQueue.h"

#include <functional>

class SignQueueSender final
{
public:
    struct Pass {
        int sent = 0;      // rows that got their result in this pass
        bool done = false; // no pending row is left
        QString error;     // why the pass stopped early
    };
    using SentHook = std::function<void(const QueuedSign&, SignQueue::State)>;

    // Sends pending rows until none is left or one fails; a failed row stops the pass so that
    // later signs never overtake it. `sent` hears of every row marked.
    static Pass sendPending(SignQueue& queue, const SignStore& store, const SentHook& sent = {});
};
