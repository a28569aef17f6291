#pragma once
// The webcam through Qt Multimedia: devices from QMediaDevices::videoInputs(), a QCamera in a
// capture session whose video sink keeps the latest frame; the capture sizes are the
// resolutions of the device's video formats.

#include "kiosk/Camera.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

class Clock;
class QCamera;

class QtCamera final : public Camera
{
    Q_OBJECT
public:
    explicit QtCamera(QObject* parent = nullptr);
    ~QtCamera() override;

    QStringList devices() const override;
    bool start(int index) override;
    void stop() override;
    bool isActive() const override;
    QList<QSize> sizes() const override;
    bool setSize(const QSize& size) override;
    QSize size() const override;
    QImage currentFrame() const override;

private:
    void onFrame(const QVideoFrame& frame);

    mutable QList<QCameraDevice> m_devices;
    // The sink outlives the session that feeds it, the session the camera it holds.
    QVideoSink m_sink;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QVideoFrame m_frame;
    mutable QImage m_image; // m_frame converted on demand
};

// The kiosk's camera. Environment TOLVIN_CAMERA: "fake" always draws frames (FakeCamera); "auto"
// uses a webcam when one is connected and the drawn frames otherwise (the demo); unset, the
// webcam only.
std::unique_ptr<Camera> CreateKioskCamera(const Clock* clock = nullptr);
