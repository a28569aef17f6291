#pragma once
// A camera that draws its frames: a grey-blue picture with a figure, the device name and the
// time of the frame. Used by tests and by the demo on machines without a webcam. An empty device
// list behaves like a PC with no camera connected.

#include "kiosk/Camera.h"

#include <QImage>
#include <QTimer>

class Clock;

class FakeCamera final : public Camera
{
    Q_OBJECT
public:
    static QString DefaultDeviceName();

    // `clock` stamps the frames (system time when none).
    explicit FakeCamera(QStringList devices = {DefaultDeviceName()}, const Clock* clock = nullptr,
                        QObject* parent = nullptr);

    QStringList devices() const override { return m_devices; }
    bool start(int index) override;
    void stop() override;
    bool isActive() const override { return m_index >= 0; }
    QList<QSize> sizes() const override;
    bool setSize(const QSize& size) override;
    QSize size() const override { return m_size; }
    QImage currentFrame() const override;

    // The device index started last (-1 when stopped).
    int startedIndex() const { return m_index; }

private:
    QStringList m_devices;
    const Clock* m_clock;
    QSize m_size{640, 480};
    int m_index = -1;
    QTimer m_ticker;
    // The picture without its stamp, and the last frame with the stamp and device it shows.
    mutable QImage m_backdrop;
    mutable QImage m_frame;
    mutable QString m_frameStamp;
    mutable QString m_frameDevice;
};
