#include "kiosk/PhotoWriter.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>

struct PhotoWriter::Inbox {
    QMutex mutex;
    QList<Done> done;
};

PhotoWriter::PhotoWriter(std::function<void()> arrived)
    : m_inbox(std::make_shared<Inbox>()), m_notifier(std::make_unique<QObject>()), m_arrived(std::move(arrived))
{
    // One thread: photos land in the order of their signs, and a retake replaces the first file
    // only after it was written.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

PhotoWriter::~PhotoWriter()
{
    m_pool.waitForDone();
}

void PhotoWriter::write(PhotoStore& store, const QImage& frame, const SignPhotoInfo& sign, int serial)
{
    const std::shared_ptr<Inbox> inbox = m_inbox;
    QObject* notifier = m_notifier.get();
    const std::function<void()> arrived = m_arrived;
    m_pool.start([&store, frame, sign, serial, inbox, notifier, arrived] {
        Done d{serial, store.savePhoto(frame, sign), {}};
        if (d.path.isEmpty())
            d.error = store.lastError();
        {
            const QMutexLocker lock(&inbox->mutex);
            inbox->done.append(d);
        }
        // The notifier lives as long as the writer, which waits for this job before it goes.
        if (arrived)
            QMetaObject::invokeMethod(notifier, arrived, Qt::QueuedConnection);
    });
}

QList<PhotoWriter::Done> PhotoWriter::take()
{
    const QMutexLocker lock(&m_inbox->mutex);
    return std::exchange(m_inbox->done, {});
}

bool PhotoWriter::waitForAll(int ms)
{
    return m_pool.waitForDone(ms);
}
