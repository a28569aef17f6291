// The generated sounds and the no-photo picture beside the program, the sound player, and the
// choice of camera.

#include "kiosk/FakeCamera.h"
#include "kiosk/ui/QtCamera.h"
#include "kiosk/ui/QtSoundPlayer.h"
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
