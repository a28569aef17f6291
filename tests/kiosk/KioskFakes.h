#pragma once
// Test stand-ins for the kiosk's devices: a sound player and a photo store that record what
// they were asked; the drawn camera and the time server stand-in come with the kiosk.

#include "kiosk/FakeCamera.h"
#include "tests/support/FakeTimeServer.h"
#include "kiosk/KioskDesk.h"
#include "tests/support/RecordingClockSetter.h"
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

class FakePhotoStore final : public PhotoStore
{
public:
    QString savePhoto(const QImage& frame, const SignPhotoInfo& sign) override
    {
        error = frame.isNull() ? QStringLiteral("攝影機沒有畫面") : failure;
        if (!error.isEmpty())
            return {};
        saved.append(sign);
        return sign.workshopKey + sign.saveId + sign.ioDate + sign.ioTime + sign.ioType + sign.ioWay + QStringLiteral(".jpg");
    }
    QString lastError() const override { return error; }
    QList<SignPhotoInfo> saved;
    QString failure; // set: every save fails with this reason
    QString error;
};

// A kiosk on a fresh working database with fake devices. `cameras` lists the connected
// cameras; `withClock` adds a time server answering with the test clock's time.
struct KioskFixture {
    explicit KioskFixture(const QStringList& cameras = {FakeCamera::DefaultDeviceName()}, bool withClock = false)
        : camera(cameras, &env.clock), setter(&env.clock),
          desk(*env.ctx, KioskDevices{&camera, &sound, &photos, withClock ? &timeServer : nullptr,
                                      withClock ? &setter : nullptr})
    {
    }

    // Sets the clock to `time` on the workshop's day and runs the start sequence.
    bool activate(const QTime& time, const QDate& date = QDate(2024, 5, 1))
    {
        env.clock.set(QDateTime(date, time));
        return desk.FormActivate();
    }
    void at(const QTime& time, const QDate& date = QDate(2024, 5, 1)) { env.clock.set(QDateTime(date, time)); }
    int signCount() const { return env.dm->QueryScalar(QStringLiteral("select count(*) from PSIO")).toInt(); }

    // The statuses of the TimeLog rows, oldest first.
    QStringList clockLog() const
    {
        return env.dm->QueryColumnList(QStringLiteral("STATUS"), QStringLiteral("select STATUS from TimeLog order by RID"));
    }

    TestEnv env;
    FakeSoundPlayer sound;
    FakeCamera camera;
    FakePhotoStore photos;
    FakeTimeServer timeServer;
    RecordingClockSetter setter;
    KioskDesk desk;
};
