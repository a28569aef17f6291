/*
 * Adapts a Qt Multimedia webcam to the Camera interface. start() builds a QCamera for a listed
 * device and attaches it to the capture session, whose sink passes each new frame to onFrame.
 * onFrame keeps the frame and drops the cached image, so currentFrame() converts a frame to a
 * QImage at most once. start() indexes the list that devices() fills, and fills it itself when it
 * is empty.
 */
#include "kiosk/ui/QtCamera.h"

#include "kiosk/FakeCamera.h"

#include <QCamera>
#include <QCameraFormat>
#include <QMediaDevices>
#include <algorithm>

using namespace Qt::StringLiterals;

QtCamera::QtCamera(QObject* parent) : Camera(parent)
{
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &QtCamera::onFrame);
}

QtCamera::~QtCamera()
{
    stop();
}

QStringList QtCamera::devices() const
{
    // The list is kept so that start() picks by the same index the caller saw; each call refreshes
    // it.
    m_devices = QMediaDevices::videoInputs();
    QStringList names;
    for (const QCameraDevice& d : std::as_const(m_devices))
        names.append(d.description());
    return names;
}

bool QtCamera::start(int index)
{
    if (m_devices.isEmpty())
        devices();
    if (index < 0 || index >= m_devices.size())
        return false;
    // A running camera is detached and destroyed first, so the session never holds two.
    stop();
    m_camera = std::make_unique<QCamera>(m_devices.at(index));
    m_session.setCamera(m_camera.get());
    m_camera->start();
    // Only an error already set when start() returns is reported here; isActive() tells whether
    // the camera actually runs.
    return m_camera->error() == QCamera::NoError;
}

void QtCamera::stop()
{
    if (!m_camera)
        return;
    m_camera->stop();
    // The session lets go of the camera before the camera is destroyed, and the kept frame and
    // image are cleared, so currentFrame() returns a null image after a stop.
    m_session.setCamera(nullptr);
    m_camera.reset();
    m_frame = QVideoFrame();
    m_image = QImage();
}

bool QtCamera::isActive() const
{
    return m_camera && m_camera->isActive();
}

QList<QSize> QtCamera::sizes() const
{
    QList<QSize> out;
    if (!m_camera)
        return out;
    for (const QCameraFormat& f : m_camera->cameraDevice().videoFormats())
        if (!out.contains(f.resolution()))
            out.append(f.resolution());
    // Ordered by pixel count, smallest first: 640x480 (307200) comes before 1280x720 (921600).
    // Formats that differ only in pixel format or rate were already folded into one size above.
    std::sort(out.begin(), out.end(), [](const QSize& a, const QSize& b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    return out;
}

bool QtCamera::setSize(const QSize& size)
{
    if (!m_camera)
        return false;
    // Of the formats with that size, the one with the highest frame rate.
    QCameraFormat best;
    for (const QCameraFormat& f : m_camera->cameraDevice().videoFormats())
        if (f.resolution() == size && (best.isNull() || f.maxFrameRate() > best.maxFrameRate()))
            best = f;
    if (best.isNull())
        return false;
    m_camera->setCameraFormat(best);
    return true;
}

QSize QtCamera::size() const
{
    if (!m_camera)
        return {};
    if (!m_camera->cameraFormat().isNull())
        return m_camera->cameraFormat().resolution();
    // Without a chosen format, the size of the last received frame is used, or an empty size
    // before any frame has come.
    return m_frame.isValid() ? m_frame.size() : QSize();
}

QImage QtCamera::currentFrame() const
{
    if (m_image.isNull() && m_frame.isValid())
        m_image = m_frame.toImage();
    return m_image;
}

void QtCamera::onFrame(const QVideoFrame& frame)
{
    m_frame = frame;
    m_image = QImage();
    emit frameChanged();
}

std::unique_ptr<Camera> CreateKioskCamera(const Clock* clock)
{
    const QString mode = qEnvironmentVariable("TOLVIN_CAMERA").trimmed().toLower();
    // Any other value, including unset, gives the webcam; "auto" falls back to drawn frames only
    // when no video input is listed.
    if (mode == u"fake"_s || (mode == u"auto"_s && QMediaDevices::videoInputs().isEmpty()))
        return std::make_unique<FakeCamera>(QStringList{FakeCamera::DefaultDeviceName()}, clock);
    return std::make_unique<QtCamera>();
}
