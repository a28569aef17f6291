// The generated sounds and the no-photo picture beside the program, the sound player, and the
// choice of camera.

#include "kiosk/FakeCamera.h"
#include "kiosk/ui/QtCamera.h"
#include "kiosk/ui/QtSoundPlayer.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaDevices>
#include <QSet>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {
QString programFolder()
{
    return QFileInfo(TestEnv::builtTemplatePath()).absolutePath();
}
} // namespace

class TestKioskDevices final : public QObject
{
    Q_OBJECT

private slots:
    void waveFiles_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& f : QtSoundPlayer::KioskSounds())
            QTest::newRow(qPrintable(f)) << f;
    }
    void waveFiles()
    {
        QFETCH(QString, file);
        QFile f(programFolder() + u'/' + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray data = f.readAll();
        QVERIFY(data.size() > 44);
        QCOMPARE(data.left(4), QByteArray("RIFF"));
        QCOMPARE(data.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 20), quint16(1)); // PCM
        const quint32 rate = qFromLittleEndian<quint32>(data.constData() + 24);
        const quint32 bytes = qFromLittleEndian<quint32>(data.constData() + 40);
        QCOMPARE(qsizetype(bytes), data.size() - 44);
        const double seconds = double(bytes) / (rate * 2);
        QVERIFY2(seconds > 0.1 && seconds < 1.0, qPrintable(QString::number(seconds))); // short
    }

    void soundsDiffer()
    {
        QSet<QByteArray> contents;
        for (const QString& name : QtSoundPlayer::KioskSounds()) {
            QFile f(programFolder() + u'/' + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            contents.insert(f.readAll());
        }
        QCOMPARE(contents.size(), 3);
    }

    void placeholderPicture()
    {
        QImageReader reader(programFolder() + u"/unSign.jpg"_s);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(5, 5).red(), image.pixelColor(5, 5).blue()); // grey
    }

    // Playing returns at once, also for a file that is missing.
    void playerNeverBlocks()
    {
        QtSoundPlayer player(programFolder());
        QElapsedTimer t;
        t.start();
        player.play(u"TolvinOK.wav"_s);
        player.play(u"TolvinDup.wav"_s);
        player.play(u"NoSuchSound.wav"_s);
        QVERIFY2(t.elapsed() < 200, qPrintable(QString::number(t.elapsed())));
    }

    // The drawn camera's frame shows the time to the second: within a second the same picture
    // comes back unchanged (nothing to scale or paint again), the next second a new stamp on it.
    void demoCameraFrames()
    {
        SettableClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)));
        FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
        QVERIFY(camera.start(0));
        const QImage first = camera.currentFrame();
        QCOMPARE(first.size(), QSize(640, 480));
        clock.set(clock.now().addMSecs(400));
        QCOMPARE(camera.currentFrame().cacheKey(), first.cacheKey());
        clock.set(clock.now().addMSecs(700));
        const QImage next = camera.currentFrame();
        QVERIFY(next.cacheKey() != first.cacheKey());
        // Only the band with the stamp differs.
        const int band = first.height() - first.height() / 8;
        QCOMPARE(next.copy(0, 0, next.width(), band - 1), first.copy(0, 0, first.width(), band - 1));
        QVERIFY(next.copy(0, band, next.width(), next.height() - band) != first.copy(0, band, first.width(), first.height() - band));
        // Another size is drawn anew, at that size.
        QVERIFY(camera.setSize(QSize(320, 240)));
        QCOMPARE(camera.currentFrame().size(), QSize(320, 240));
        camera.stop();
        QVERIFY(camera.currentFrame().isNull());
    }

    void cameraChoice()
    {
        qputenv("TOLVIN_CAMERA", "fake");
        auto fake = CreateKioskCamera();
        QCOMPARE(fake->devices(), QStringList{FakeCamera::DefaultDeviceName()});
        qputenv("TOLVIN_CAMERA", "auto");
        auto automatic = CreateKioskCamera();
        QCOMPARE(automatic->devices().isEmpty(), false); // a webcam, or the drawn one
        qunsetenv("TOLVIN_CAMERA");
        auto real = CreateKioskCamera();
        QCOMPARE(real->devices().size(), QMediaDevices::videoInputs().size());
        // No device at that position: nothing starts.
        QVERIFY(!real->start(int(real->devices().size())));
        QVERIFY(!real->isActive());
        QVERIFY(real->currentFrame().isNull());
    }
};

TOLVIN_TEST(TestKioskDevices)
#include "tst_kioskdevices.moc"
