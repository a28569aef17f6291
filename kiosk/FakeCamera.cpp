#include "kiosk/FakeCamera.h"

#include "Fun/Clock.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>

using namespace Qt::StringLiterals;

QString FakeCamera::DefaultDeviceName()
{
    return u"Tolvin demo camera"_s;
}

FakeCamera::FakeCamera(QStringList devices, const Clock* clock, QObject* parent)
    : Camera(parent), m_devices(std::move(devices)), m_clock(clock)
{
    // A few frames a second are enough for the live picture and keep the kiosk idle.
    m_ticker.setInterval(250);
    connect(&m_ticker, &QTimer::timeout, this, &Camera::frameChanged);
}

bool FakeCamera::start(int index)
{
    if (index < 0 || index >= m_devices.size())
        return false;
    m_index = index;
    m_ticker.start();
    emit frameChanged();
    return true;
}

void FakeCamera::stop()
{
    m_index = -1;
    m_ticker.stop();
}

QList<QSize> FakeCamera::sizes() const
{
    return {QSize(320, 240), QSize(640, 480), QSize(1280, 720)};
}

bool FakeCamera::setSize(const QSize& size)
{
    if (!sizes().contains(size))
        return false;
    m_size = size;
    emit frameChanged();
    return true;
}

QImage FakeCamera::currentFrame() const
{
    if (!isActive())
        return {};
    const QString stamp = (m_clock ? m_clock->now() : QDateTime::currentDateTime()).toString(u"yyyy/MM/dd hh:mm:ss"_s);
    const QString device = m_devices.value(m_index);
    // The same second shows the same frame: the screen sees an unchanged picture and keeps it.
    if (m_frame.size() == m_size && m_frameStamp == stamp && m_frameDevice == device)
        return m_frame;
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    if (m_backdrop.size() != m_size) {
        // Only the stamp changes from frame to frame: the rest is drawn once per size.
        QImage image(m_size, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(0x5b, 0x7a, 0x99));
        sky.setColorAt(1, QColor(0x2c, 0x3e, 0x50));
        p.fillRect(image.rect(), sky);

        // A head and shoulders, so the list pictures look like a photo of someone.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0x8a, 0x3a));
        p.drawEllipse(QPointF(w / 2, h * 1.02), w * 0.30, h * 0.36);
        p.setBrush(QColor(0xe8, 0xc9, 0xa8));
        p.drawRect(QRectF(w * 0.46, h * 0.52, w * 0.08, h * 0.16));
        p.drawEllipse(QPointF(w / 2, h * 0.40), w * 0.11, h * 0.17);
        p.fillRect(QRectF(0, h - h / 8, w, h / 8), QColor(0, 0, 0, 140));
        p.end();
        m_backdrop = image;
    }
    QImage image = m_backdrop.copy();
    QPainter p(&image);
    QFont font = p.font();
    font.setPixelSize(qMax(10, int(h / 16)));
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF band(0, h - h / 8, w, h / 8);
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, stamp);
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, device);
    p.end();
    m_frame = image;
    m_frameStamp = stamp;
    m_frameDevice = device;
    return image;
}
