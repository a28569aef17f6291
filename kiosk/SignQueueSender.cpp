#include "kiosk/SignQueueSender.h"

#include <QElapsedTimer>

namespace {
// The results of a few signs are noted together, one write to disk for all of them. The file's
// write lock is taken only for noting them, never while the server is asked: the kiosk adds its
// own signs to the same file meanwhile.
constexpr int MarksPerCommit = 50;
constexpr int MarkHoldMs = 50;
} // namespace

SignQueueSender::Pass SignQueueSender::sendPending(SignQueue& queue, const SignStore& store, const SentHook& sent)
{
    Pass pass;
    QList<SignQueue::Mark> marks;                          // results not yet on disk
    QList<std::pair<QueuedSign, SignQueue::State>> marked; // told to `sent` once on disk
    QElapsedTimer oldest;
    const auto note = [&] {
        if (marks.isEmpty())
            return true;
        // A failed note leaves the rows pending; sending them again finds them stored.
        const bool ok = queue.markAll(marks, &pass.error);
        if (ok)
            pass.sent += int(marks.size());
        if (ok && sent)
            for (const auto& [s, state] : marked)
                sent(s, state);
        marks.clear();
        marked.clear();
        return ok;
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
                (void)note(); // what was sent before stays sent
                pass.error = why;
                queue.noteFailure(s.qid, why);
                return pass;
            }
            const SignQueue::State state = r.outcome == RecordResult::Outcome::Duplicate ? SignQueue::State::Duplicate
                                                                                           : SignQueue::State::Stored;
            if (marks.isEmpty())
                oldest.start();
            marks.append({s.qid, state, r.earlierTime});
            marked.append({s, state});
            if ((marks.size() >= MarksPerCommit || oldest.elapsed() >= MarkHoldMs) && !note())
                return pass;
        }
        // The next batch is read from the file: the marks must be there first.
        if (!note())
            return pass;
    }
}
