#pragma once
// Writes the photos of signs on a thread of its own, one after the other in the order given.
// Encoding a frame and syncing its file take a millisecond or more; the screen's thread hands
// the frame over once the sign is committed and shows the frame it already holds meanwhile.
// Results come back on the thread that made the writer: `arrived` is called there (from its event
// loop) whenever results wait to be taken.

#include "kiosk/PhotoStore.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>

class QObject;

class PhotoWriter final
{
    Q_DISABLE_COPY_MOVE(PhotoWriter)
public:
    struct Done {
        int serial = 0;
        QString path;  // the file written; empty when it failed
        QString error; // why nothing was written
    };

    explicit PhotoWriter(std::function<void()> arrived);
    // Waits for the photos still being written: a confirmed sign's photo is not dropped.
    ~PhotoWriter();

    // `store` must outlive the writer; `serial` comes back with the result.
    void write(PhotoStore& store, const QImage& frame, const SignPhotoInfo& sign, int serial);
    // The results that arrived so far, oldest first.
    QList<Done> take();
    // Waits at most `ms` for every photo given so far; true when none is left.
    bool waitForAll(int ms);

    struct Inbox;

private:
    std::shared_ptr<Inbox> m_inbox;
    std::unique_ptr<QObject> m_notifier;
    std::function<void()> m_arrived;
    QThreadPool m_pool;
};
