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
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    QImage image(m_size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = m_size.width();
    const qreal h = m_size.height();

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

    QFont font = p.font();
    font.setPixelSize(qMax(10, int(h / 16)));
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF band(0, h - h / 8, w, h / 8);
    p.fillRect(band, QColor(0, 0, 0, 140));
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
               now.toString(u"yyyy/MM/dd hh:mm:ss"_s));
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, m_devices.value(m_index));
    return image;
}
