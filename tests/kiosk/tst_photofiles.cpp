// Photo files of signs: sub-folder rules, file names, the JPEG store, and the camera start with
// its resolution setting.

#include "Fun/SettingKeys.h"
#include "kiosk/CameraStart.h"
#include "kiosk/FakeCamera.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/PhotoFiles.h"
#include "tests/support/OldContentWitness.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected paths are written with forward slashes and converted here, because the compared results
// are expected in the platform's separators.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// One fixed sign feeds every name and path check; fileName shows the file name is these six fields
// joined in order plus ".jpg", with no separators between them.
SignPhotoInfo sampleSign()
{
    return {u"1130000000100"_s, u"A123456789"_s, u"1130515"_s, u"093015"_s, u"0"_s, u"KB"_s};
}

// The photo root the tests expect when no root is written is a fixed sub-folder of the
// environment's data folder.
QString photoRoot(const TestEnv& env)
{
    return env.dataFolder() + u"/查核資料檔案"_s;
}

} // namespace

class TestPhotoFiles final : public QObject
{
    Q_OBJECT

private slots:
    // For rule 年月 the sub-folder is the first five characters of the date, so 1130515 gives 11305.
    // For 課程編號 it is the first `length` characters of the key plus PIC: 11 of 1130000000100 gives
    // 11300000001, and 6 of ABC12300 gives ABC123.
    void subFolder_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("workshopKey");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("rocDate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year and month") << u"年月"_s << u"1130000000100"_s << 11 << u"1130515"_s << u"11305"_s;
        QTest::newRow("workshop number") << u"課程編號"_s << u"1130000000100"_s << 11 << u"1130515"_s
                                         << native(u"11300000001/PIC"_s);
        QTest::newRow("shorter number length") << u"課程編號"_s << u"ABC12300"_s << 6 << u"1130515"_s
                                               << native(u"ABC123/PIC"_s);
        // A rule text outside the two known ones gives back the previous sub-folder unchanged,
        // here 11304.
        QTest::newRow("other rule keeps previous") << u"月份"_s << u"1130000000100"_s << 11 << u"1130515"_s
                                                   << u"11304"_s;
    }
    void subFolder()
    {
        QFETCH(QString, rule);
        QFETCH(QString, workshopKey);
        QFETCH(int, length);
        QFETCH(QString, rocDate);
        QFETCH(QString, expected);
        // The last argument is the previous sub-folder, which is returned only when the rule is
        // not recognised.
        QCOMPARE(PhotoSubFolder(rule, workshopKey, length, rocDate, u"11304"_s), expected);
    }

    void fileName()
    {
        SignPhotoInfo s = sampleSign();
        // The spaces around the identifier must not reach the name, so PhotoFileName trims this
        // field.
        s.saveId = u" A123456789 "_s;
        // The literal is split only for readability; the two halves concatenate to one name ending
        // in kind 0 and KB.
        QCOMPARE(PhotoFileName(s), u"1130000000100A1234567891130515093015" "0KB.jpg"_s);
        QCOMPARE(PhotoFilePath(u"/R"_s, u"11305"_s, s),
                 native(u"/R/11305/1130000000100A1234567891130515093015" "0KB.jpg"_s));

        // Two kinds at the same second: two files that differ in the kind character.
        SignPhotoInfo out = s;
        out.ioType = u"1"_s;
        QVERIFY(PhotoFileName(out) != PhotoFileName(s));
        // The kind sits at index 36 because the fields before it are 13 + 10 + 7 + 6 = 36
        // characters long.
        QCOMPARE(PhotoFileName(out).at(36), u'1');
        // With that one character removed both names are equal, so the kind is the only difference
        // between an in and an out photo at the same second.
        QCOMPARE(PhotoFileName(out).remove(36, 1), PhotoFileName(s).remove(36, 1));
    }

    void pathFromSettings_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("sub");
        // An empty rule writes nothing, so the stored default rule must give the year-month
        // folder.
        QTest::newRow("default rule") << QString() << u"11305"_s;
        QTest::newRow("年月") << u"年月"_s << u"11305"_s;
        QTest::newRow("課程編號") << u"課程編號"_s << u"11300000001/PIC"_s;
    }
    void pathFromSettings()
    {
        QFETCH(QString, rule);
        QFETCH(QString, sub);
        TestEnv env(false);
        if (!rule.isEmpty())
            env.settings->write(Keys::PhotoFolderRule, rule);
        QCOMPARE(PhotoFilePath(*env.settings, sampleSign()),
                 native(photoRoot(env) + u'/' + sub + u'/' + PhotoFileName(sampleSign())));
    }

    // Without a photo root the photos go to the folder the start-up creates, not the drive root.
    void missingRoot()
    {
        TestEnv env(false);
        // With the root setting emptied, PhotoRoot falls back to the resolved default of the same
        // key, which must not be empty.
        env.settings->write(Keys::ImageFileLocationPath, QString());
        QCOMPARE(PhotoRoot(*env.settings), ResolvedDefault(Keys::ImageFileLocationPath));
        QVERIFY(!PhotoRoot(*env.settings).isEmpty());
    }

    void storeWritesJpeg()
    {
        TestEnv env(false);
        FakeCamera camera;
        // The fake camera yields a null frame until it is started, and only device 0 exists here.
        QVERIFY(camera.start(0));
        JpegPhotoStore store(*env.settings);
        // No quality setting is written, so 15 is the store's default.
        QCOMPARE(store.quality(), 15);

        const QString path = store.savePhoto(camera.currentFrame(), sampleSign());
        QCOMPARE(path, PhotoFilePath(*env.settings, sampleSign()));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // 640x480 is the fake camera's frame size before any size is set.
        QCOMPARE(reader.size(), QSize(640, 480));
        QCOMPARE(store.subFolder(), u"11305"_s);

        // A retake lands on the same file and replaces it whole: a new file is put in place, the
        // first one is never written into (a second name of it keeps the first photo), and no
        // temporary file stays behind.
        const QByteArray first = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // The retake is taken at another size, so the replaced file can be told apart by its
        // dimensions as well as by its bytes.
        QVERIFY(camera.setSize(QSize(320, 240)));
        {
            OldContentWitness firstPhoto(path);
            QVERIFY2(firstPhoto.isValid(), qPrintable(firstPhoto.error()));
            QCOMPARE(store.savePhoto(camera.currentFrame(), sampleSign()), path);
            QCOMPARE(firstPhoto.linkedContent(), first);
        }
        QCOMPARE(QImageReader(path).size(), QSize(320, 240));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(again.readAll() != first);
        // The folder must hold only the photo; Hidden is included so a leftover temporary file
        // would be counted too.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    }

    void qualitySetting()
    {
        FakeCamera camera;
        camera.start(0);
        const QImage frame = camera.currentFrame();
        // The sizes are stored in loop order: index 0 for quality 15 and index 1 for quality 90.
        qint64 sizes[2] = {0, 0};
        int i = 0;
        for (const QString& quality : {u"15"_s, u"90"_s}) {
            // Each quality gets its own environment and store, so the two files never share a
            // folder.
            TestEnv env(false);
            env.settings->write(Keys::PhotoQuality, quality);
            JpegPhotoStore store(*env.settings);
            env.settings->write(Keys::PhotoQuality, u"100"_s); // read only when the store is made
            const QString path = store.savePhoto(frame, sampleSign());
            QVERIFY(!path.isEmpty());
            sizes[i++] = QFileInfo(path).size();
        }
        // At quality 15 the file must be less than half the size of the quality-90 file of the
        // same frame.
        QVERIFY2(sizes[0] * 2 < sizes[1], qPrintable(u"%1 vs %2"_s.arg(sizes[0]).arg(sizes[1])));
    }

    void noFrameNoFile()
    {
        TestEnv env(false);
        JpegPhotoStore store(*env.settings);
        // A null image gives an empty path and a non-empty lastError, and the expected file is
        // never created.
        QVERIFY(store.savePhoto(QImage(), sampleSign()).isEmpty());
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(!QFileInfo::exists(PhotoFilePath(*env.settings, sampleSign())));
    }

    void cameraStart_data()
    {
        QTest::addColumn<bool>("photoOn");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("deviceNo");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("photoOnAfter");
        QTest::addColumn<QStringList>("messages");
        const QStringList one{u"Cam A"_s};
        const QStringList none;
        const QStringList endMessage{u"未連接攝影機.\n程式即將結束."_s};
        // With photos off nothing is started and nothing is shown.
        QTest::newRow("photos off, no camera") << false << none << u"0"_s << int(CameraStartResult::NotNeeded) << false
                                               << QStringList{};
        QTest::newRow("started") << true << one << u"0"_s << int(CameraStartResult::Started) << true << QStringList{};
        // A missing camera, or a device number past the list (1 when only one device exists), ends
        // the program with one message and leaves photoOn true.
        QTest::newRow("no camera") << true << none << u"0"_s << int(CameraStartResult::EndProgram) << true
                                   << endMessage;
        // Device -1 turns photos off and continues without a camera, even when a camera is
        // present.
        QTest::newRow("device -1, no camera") << true << none << u"-1"_s << int(CameraStartResult::WithoutCamera)
                                              << false << QStringList{};
        QTest::newRow("device -1 with a camera") << true << one << u"-1"_s << int(CameraStartResult::WithoutCamera)
                                                 << false << QStringList{};
        QTest::newRow("device number beyond the list") << true << one << u"1"_s << int(CameraStartResult::EndProgram)
                                                       << true << endMessage;
    }
    void cameraStart()
    {
        QFETCH(bool, photoOn);
        QFETCH(QStringList, devices);
        QFETCH(QString, deviceNo);
        QFETCH(int, result);
        QFETCH(bool, photoOnAfter);
        QFETCH(QStringList, messages);
        TestEnv env(false);
        env.settings->write(Keys::CameraIndex, deviceNo);
        env.state.photoOn = photoOn;
        FakeCamera camera(devices);
        QCOMPARE(int(StartKioskCamera(camera, *env.settings, env.prompter, env.state)), result);
        QCOMPARE(env.state.photoOn, photoOnAfter);
        QCOMPARE(env.prompter.texts(), messages);
        // The camera stays active only when the result is Started.
        QCOMPARE(camera.isActive(), result == int(CameraStartResult::Started));
    }

    void videoSize_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        // The index column is what ApplyVideoSizeSetting returns: -1 for an empty or unlisted
        // text, otherwise the position in the list checked below, so 1280x720 gives 2.
        QTest::newRow("empty: device default") << QString() << -1 << QSize(640, 480);
        QTest::newRow("saved size") << u"1280x720"_s << 2 << QSize(1280, 720);
        QTest::newRow("unknown text: default stays") << u"800x600"_s << -1 << QSize(640, 480);
    }
    void videoSize()
    {
        QFETCH(QString, setting);
        QFETCH(int, index);
        QFETCH(QSize, size);
        TestEnv env(false);
        env.settings->write(Keys::VideoSize, setting);
        env.state.photoOn = true;
        FakeCamera camera;
        QCOMPARE(VideoSizeTexts(camera), (QStringList{u"320x240"_s, u"640x480"_s, u"1280x720"_s}));
        // The saved size is already applied by the start, before ApplyVideoSizeSetting is called
        // again.
        QCOMPARE(StartKioskCamera(camera, *env.settings, env.prompter, env.state), CameraStartResult::Started);
        QCOMPARE(camera.size(), size);
        QCOMPARE(ApplyVideoSizeSetting(camera, *env.settings), index);
        QCOMPARE(camera.currentFrame().size(), size);
    }

    void resolutionBox()
    {
        TestEnv env(false);
        FakeCamera camera;
        camera.start(0);
        QVERIFY(SelectVideoSize(camera, 0)); // choosing an item sets it at once
        QCOMPARE(camera.size(), QSize(320, 240));
        // Index 3 is past the three listed sizes, so the selection fails.
        QVERIFY(!SelectVideoSize(camera, 3));
        // Saving only stores the text; the camera keeps its current size.
        QVERIFY(SaveVideoSizeSetting(*env.settings, u"320x240"_s)); // double-click
        QCOMPARE(env.settings->read(Keys::VideoSize), u"320x240"_s);
        QVERIFY(SelectVideoSize(camera, 2));
        // Applying the saved 320x240 returns index 0 and undoes the selection of index 2.
        QCOMPARE(ApplyVideoSizeSetting(camera, *env.settings), 0); // applied at the next start
        QCOMPARE(camera.size(), QSize(320, 240));
    }

    void fakeCameraFrames()
    {
        // An injected clock makes the frame's time stamp change only when the test advances it.
        SettableClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
        FakeCamera camera({FakeCamera::DefaultDeviceName()}, &clock);
        QVERIFY(camera.currentFrame().isNull()); // nothing before the start
        // Only one device is listed, so device 1 cannot start.
        QVERIFY(!camera.start(1));
        QVERIFY(camera.start(0));
        const QImage a = camera.currentFrame();
        QCOMPARE(a.size(), QSize(640, 480));
        clock.advanceSecs(1);
        QVERIFY(camera.currentFrame() != a); // the time stamp moves
        camera.stop();
        // Stopping brings back the null frame of the unstarted camera.
        QVERIFY(camera.currentFrame().isNull());
    }
};

TOLVIN_TEST(TestPhotoFiles)
#include "tst_photofiles.moc"
