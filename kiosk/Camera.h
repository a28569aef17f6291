#pragma once
// The webcam seam: the kiosk lists devices, starts one, picks a capture size, shows the live
// picture and saves the current frame with each sign. Real implementation on Qt Multimedia;
// tests and machines without a camera use a fake that draws its frame.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>

class Camera : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Camera() override = default;

    virtual QStringList devices() const = 0;
    // Starts the device at `index` of devices(); false when there is no such device or it fails.
    virtual bool start(int index) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Capture sizes the running device offers, and the one in use.
    virtual QList<QSize> sizes() const = 0;
    virtual bool setSize(const QSize& size) = 0;
    virtual QSize size() const = 0;
    // The latest frame; null when nothing has arrived yet.
    virtual QImage currentFrame() const = 0;

signals:
    void frameChanged();
};
