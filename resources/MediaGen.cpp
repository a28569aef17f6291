// Build-time generator of the kiosk's media, so no binary media is kept in the sources:
//   TolvinOK.wav     rising two-tone chime (sign recorded)
//   TolvinDup.wav    two short equal beeps (already signed)
//   TolvinError.wav  low buzz (not found)
//   unSign.jpg       grey placeholder with a crossed-out camera (no photo)
//   NoSign.jpg       pale placeholder with a crossed-out person (sign-in sheets: no sign)
// Usage: tolvin_mediagen <output folder>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 22050;

struct Tone {
    double frequency; // 0 = silence
    double seconds;
    bool buzz = false; // odd harmonics for a rough, low sound
};

std::vector<qint16> render(const std::vector<Tone>& tones, double volume)
{
    std::vector<qint16> samples;
    const double twoPi = 2.0 * M_PI;
    for (const Tone& t : tones) {
        const int n = int(t.seconds * Rate);
        const int fade = qMin(n / 4, Rate / 100); // 10 ms ramps: no clicks
        for (int i = 0; i < n; ++i) {
            double v = 0;
            if (t.frequency > 0) {
                const double phase = twoPi * t.frequency * i / Rate;
                if (t.buzz)
                    v = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
                else
                    v = std::sin(phase);
                double env = 1.0;
                if (i < fade)
                    env = double(i) / fade;
                else if (i > n - fade)
                    env = double(n - i) / fade;
                v *= env * volume;
            }
            samples.push_back(qint16(qBound(-1.0, v, 1.0) * 32767));
        }
    }
    return samples;
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// RIFF/WAVE, PCM, 16-bit mono.
QByteArray wave(const std::vector<qint16>& samples)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, Rate);
    put32(out, Rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data");
    put32(out, dataBytes);
    for (qint16 s : samples)
        put16(out, quint16(s));
    return out;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage placeholder()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(0xc8, 0xc8, 0xc8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x70, 0x70, 0x70);
    p.setPen(QPen(ink, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Camera body, lens and viewfinder bump.
    p.drawRoundedRect(QRectF(85, 80, 150, 100), 14, 14);
    p.drawRect(QRectF(125, 62, 50, 18));
    p.drawEllipse(QPointF(160, 130), 30, 30);
    // Crossed out.
    p.setPen(QPen(QColor(0xb0, 0x30, 0x30), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(70, 200), QPointF(250, 45));
    return image;
}

// Light enough that a sheet full of them prints quietly beside the real photos.
QImage noSignPicture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xf2, 0xf2));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xa8, 0xa8, 0xa8), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Head and shoulders.
    p.drawEllipse(QPointF(160, 90), 34, 34);
    QPainterPath shoulders;
    shoulders.moveTo(95, 200);
    shoulders.cubicTo(100, 140, 220, 140, 225, 200);
    p.drawPath(shoulders);
    p.setPen(QPen(QColor(0xc0, 0x60, 0x60), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(80, 210), QPointF(240, 40));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolvin_mediagen <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;

    const auto ok = render({{660, 0.12}, {0, 0.02}, {990, 0.20}}, 0.6);
    const auto dup = render({{740, 0.09}, {0, 0.07}, {740, 0.09}}, 0.6);
    const auto error = render({{140, 0.45, true}}, 0.5);
    bool fine = writeFile(out.filePath(u"TolvinOK.wav"_s), wave(ok))
                && writeFile(out.filePath(u"TolvinDup.wav"_s), wave(dup))
                && writeFile(out.filePath(u"TolvinError.wav"_s), wave(error));

    QImageWriter jpeg(out.filePath(u"unSign.jpg"_s), "jpeg");
    jpeg.setQuality(85);
    if (!jpeg.write(placeholder())) {
        std::fprintf(stderr, "cannot write unSign.jpg: %s\n", qPrintable(jpeg.errorString()));
        fine = false;
    }
    QImageWriter noSign(out.filePath(u"NoSign.jpg"_s), "jpeg");
    noSign.setQuality(85);
    if (!noSign.write(noSignPicture())) {
        std::fprintf(stderr, "cannot write NoSign.jpg: %s\n", qPrintable(noSign.errorString()));
        fine = false;
    }
    return fine ? 0 : 1;
}
