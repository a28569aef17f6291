#pragma once
// The real devices of the kiosk, made once by the application: the webcam (or the drawn camera
// the environment asks for), the wave player, the JPEG photo store, the SNTP client and the PC
// clock setter.

#include "kiosk/KioskDevices.h"

#include <QtGlobal>

#include <memory>

struct AppContext;

class KioskDeviceSet final
{
    Q_DISABLE_COPY_MOVE(KioskDeviceSet)
public:
    explicit KioskDeviceSet(AppContext& ctx);
    ~KioskDeviceSet();

    KioskDevices devices() const;

private:
    std::unique_ptr<Camera> m_camera;
    std::unique_ptr<SoundPlayer> m_sound;
    std::unique_ptr<PhotoStore> m_photos;
    std::unique_ptr<TimeServer> m_timeServer;
    std::unique_ptr<SystemClockSetter> m_clockSetter;
};
