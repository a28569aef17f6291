/*
 * Starts the kiosk camera when photos are on and keeps its capture size in step with a saved text
 * setting. StartKioskCamera reads the device number, starts that device, then calls
 * ApplyVideoSizeSetting. That function finds the saved text among VideoSizeTexts and passes its
 * position to SelectVideoSize, so a size round-trips by an exact "WxH" text match.
 */
#include "kiosk/CameraStart.h"

#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/AppState.h"
#include "kiosk/Camera.h"

using namespace Qt::StringLiterals;

QString NoCameraMessage()
{
    return u"未連接攝影機.\n程式即將結束."_s;
}

CameraStartResult StartKioskCamera(Camera& camera, const Settings& settings, Prompter& prompter, AppState& state)
{
    if (!state.photoOn)
        return CameraStartResult::NotNeeded;
    const int device = settings.readInt(Keys::CameraIndex);
    // Clears photoOn without any message, so the rest of this run takes no photos.
    if (device == -1) {
        state.photoOn = false;
        return CameraStartResult::WithoutCamera;
    }
    const QStringList devices = camera.devices();
    // An empty device list and a failed start both lead to the error message and the end of the
    // program.
    if (devices.isEmpty() || !camera.start(device)) {
        prompter.message(NoCameraMessage(), Prompter::Kind::Error);
        return CameraStartResult::EndProgram;
    }
    ApplyVideoSizeSetting(camera, settings);
    return CameraStartResult::Started;
}

QString VideoSizeText(const QSize& size)
{
    return QString::number(size.width()) + u'x' + QString::number(size.height());
}

QStringList VideoSizeTexts(const Camera& camera)
{
    QStringList texts;
    for (const QSize& s : camera.sizes())
        texts.append(VideoSizeText(s));
    return texts;
}

int ApplyVideoSizeSetting(Camera& camera, const Settings& settings)
{
    const QString text = settings.read(Keys::VideoSize);
    if (text.isEmpty())
        return -1;
    // An exact text match: a saved "640x480" at position 2 selects the third entry of sizes().
    // This relies on sizes() giving the same order in both calls.
    const int index = int(VideoSizeTexts(camera).indexOf(text));
    if (index < 0 || !SelectVideoSize(camera, index))
        return -1;
    return index;
}

bool SelectVideoSize(Camera& camera, int index)
{
    const QList<QSize> sizes = camera.sizes();
    // An index out of range returns false and leaves the size unchanged.
    if (index < 0 || index >= sizes.size())
        return false;
    return camera.setSize(sizes.at(index));
}

bool SaveVideoSizeSetting(Settings& settings, const QString& boxText, QString* error)
{
    return settings.write(Keys::VideoSize, boxText, error);
}
