#pragma once
// The kiosk's way through a networked database that cannot be reached. Offline, the working
// connection is opened on the local roster copy, so identification, the workshop and its class
// periods are looked up as usual, and each sign goes into the offline queue instead of to the
// server; a thread sends the queue when the server is back, and the kiosk returns to the server
// once nothing is left to send (later signs never overtake queued ones).
//
// With the database on a file (no "useNetDB") none of this takes part.

#include "stores/SignStore.h"

#include <QList>
#include <QString>
#include <memory>

struct AppContext;
class SignQueue;
class SignQueueThread;

class OfflineDesk final
{
    Q_DISABLE_COPY_MOVE(OfflineDesk)
public:
    explicit OfflineDesk(AppContext& ctx);
    ~OfflineDesk();

    bool offline() const { return m_offline; }
    QString queuePath() const;
    QString copyPath() const;

    // At activation, before the working database is opened: true when the kiosk works offline
    // (the server does not answer, or signs of an earlier offline time still wait) and the
    // working connection is on the roster copy; false when the database is to be opened as usual.
    bool activate();
    // After an activation on the server: the roster copy of the served workshop is written anew.
    void activated();
    // A sign could not be recorded: true when the server is gone; the kiosk is offline then.
    bool serverLost();
    // Offline recording: the repeat check against the signs known here (the roster copy's signs
    // of the day, the signs stored on the server since, the queue), then one committed queue row.
    RecordResult record(const NewSign& sign, const QString& sameKey, bool repeatAllowed);
    // A sign the server stored: offline, a repeat of it is told as a repeat.
    void storedOnServer(const NewSign& sign);
    // The kiosk's timer: back on the server once the queue is sent and the server answered.
    void tick();
    // Offline: why the server cannot be reached, in Chinese with the server's own words after it
    // (the last try of the sending thread, else the one that took the kiosk offline).
    QString trouble() const;
    // Whether a roster copy is there to look people up in.
    bool hasCopy() const;

    // How often the thread tries the server; tests shorten it.
    int retryMs = 5000;

private:
    AppContext& m_ctx;
    bool m_offline = false;
    std::unique_ptr<SignQueue> m_queue;
    std::unique_ptr<SignQueueThread> m_thread;
    // Signs stored on the server since the roster copy was taken, of one day.
    QList<NewSign> m_storedSinceCopy;

    bool networked() const;
    QString connectionText() const;
    bool openQueue(QString* error);
    bool serverAnswers(QString* why) const;
    QString m_reason;
    void goOffline();
    // Without the networked mode: the signs still queued are sent when the server answers, and told.
    void handOver();
};
