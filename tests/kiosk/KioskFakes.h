#pragma once
// Test stand-ins for the kiosk's devices: a sound player and a photo store that record what
// they were asked, and a camera that yields a drawn frame.

#include "kiosk/Camera.h"
#include "kiosk/KioskDesk.h"
#include "kiosk/PhotoStore.h"
#include "kiosk/SoundPlayer.h"
#include "tests/support/Builders.h"
#include "tests/support/TestEnv.h"

#include <QColor>
#include <QImage>

class FakeSoundPlayer final : public SoundPlayer
{
public:
    void play(const QString& file) override { played.append(file); }
    QStringList played;
};

class FakeCamera final : public Camera
{
public:
    FakeCamera() : m_frame(64, 48, QImage::Format_RGB32) { m_frame.fill(QColor(30, 120, 200)); }
    QStringList devices() const override { return deviceNames; }
    bool start(int index) override
    {
        m_active = index >= 0 && index < deviceNames.size();
        return m_active;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    QList<QSize> sizes() const override { return {QSize(640, 480), QSize(1280, 720)}; }
    bool setSize(const QSize& size) override
    {
        m_size = size;
        return true;
    }
    QSize size() const override { return m_size; }
    QImage currentFrame() const override { return m_frame; }

    QStringList deviceNames{QStringLiteral("Fake camera")};

private:
    QImage m_frame;
    QSize m_size{640, 480};
    bool m_active = false;
};

class FakePhotoStore final : public PhotoStore
{
public:
    QString savePhoto(const QImage& frame, const SignPhotoInfo& sign) override
    {
        if (frame.isNull())
            return {};
        saved.append(sign);
        return sign.workshopKey + sign.saveId + sign.ioDate + sign.ioTime + sign.ioType + sign.ioWay + QStringLiteral(".jpg");
    }
    QList<SignPhotoInfo> saved;
};

// A kiosk on a fresh working database with fake devices.
struct KioskFixture {
    KioskFixture() : desk(*env.ctx, KioskDevices{&camera, &sound, &photos, nullptr, nullptr}) {}

    // Sets the clock to `time` on the workshop's day and runs the start sequence.
    bool activate(const QTime& time, const QDate& date = QDate(2024, 5, 1))
    {
        env.clock.set(QDateTime(date, time));
        return desk.FormActivate();
    }
    void at(const QTime& time, const QDate& date = QDate(2024, 5, 1)) { env.clock.set(QDateTime(date, time)); }
    int signCount() const { return env.dm->QueryScalar(QStringLiteral("select count(*) from PSIO")).toInt(); }

    TestEnv env;
    FakeSoundPlayer sound;
    FakeCamera camera;
    FakePhotoStore photos;
    KioskDesk desk;
};
