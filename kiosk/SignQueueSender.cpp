#include "kiosk/SignQueueSender.h"

#include <QElapsedTimer>

namespace {
// The marks of a few signs are committed together, but never held long: the kiosk adds its own
// signs to the same file meanwhile and must not wait for the write lock.
constexpr int MarksPerCommit = 50;
constexpr int MarkHoldMs = 50;
} // namespace

SignQueueSender::Pass SignQueueSender::sendPending(SignQueue& queue, const SignStore& store, const SentHook& sent)
{
    Pass pass;
    int open = 0; // marks not yet committed
    QElapsedTimer held;
    const auto commit = [&] {
        if (open == 0)
            return true;
        open = 0;
        return queue.commitMarks(&pass.error);
    };
    QList<std::pair<QueuedSign, SignQueue::State>> marked; // told to `sent` once committed
    const auto tell = [&] {
        if (sent)
            for (const auto& [s, state] : marked)
                sent(s, state);
        marked.clear();
    };
    for (;;) {
        const QList<QueuedSign> batch = queue.pending(200);
        if (batch.isEmpty()) {
            pass.done = true;
            return pass;
        }
        for (const QueuedSign& s : batch) {
            const RecordResult r =
                store.recordOnce(s.sign, s.ntp, SignStore::sameDayUnder(s.sameKey, s.sign.date), s.repeatAllowed);
            if (r.outcome == RecordResult::Outcome::Failed) {
                const QString why = r.failedStep + u' ' + r.error;
                if (commit())
                    tell();
                pass.error = why;
                queue.noteFailure(s.qid, why);
                return pass;
            }
            const SignQueue::State state = r.outcome == RecordResult::Outcome::Duplicate ? SignQueue::State::Duplicate
                                                                                           : SignQueue::State::Stored;
            if (open == 0) {
                if (!queue.beginMarks(&pass.error))
                    return pass;
                held.start();
            }
            // A failed mark leaves the row pending; sending it again finds it stored (see above).
            if (!queue.markSent(s.qid, state, r.earlierTime, &pass.error)) {
                (void)queue.commitMarks(); // keeps what was marked before; the rest is sent again
                return pass;
            }
            ++open;
            ++pass.sent;
            marked.append({s, state});
            if (open >= MarksPerCommit || held.elapsed() >= MarkHoldMs) {
                if (!commit())
                    return pass;
                tell();
            }
        }
        if (!commit())
            return pass;
        tell();
    }
}
