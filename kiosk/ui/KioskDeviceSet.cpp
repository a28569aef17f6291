/*
 * Owns one of each real kiosk device, built from the application context when the set is made, and
 * hands out non-owning pointers through devices(); those pointers are valid only while the set
 * lives.
 */
#include "kiosk/ui/KioskDeviceSet.h"

#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "kiosk/JpegPhotoStore.h"
#include "kiosk/SntpClient.h"
#include "kiosk/ui/PlatformClockSetter.h"
#include "kiosk/ui/QtCamera.h"
#include "kiosk/ui/QtSoundPlayer.h"

KioskDeviceSet::KioskDeviceSet(AppContext& ctx)
    : m_camera(CreateKioskCamera(&ctx.clock)), m_sound(std::make_unique<QtSoundPlayer>(ctx.paths.programFolder())),
      m_photos(std::make_unique<JpegPhotoStore>(ctx.settings)), m_timeServer(std::make_unique<SntpClient>()),
      m_clockSetter(std::make_unique<PlatformClockSetter>())
{
}

KioskDeviceSet::~KioskDeviceSet() = default;

KioskDevices KioskDeviceSet::devices() const
{
    return {m_camera.get(), m_sound.get(), m_photos.get(), m_timeServer.get(), m_clockSetter.get()};
}
