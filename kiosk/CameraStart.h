#pragma once
// Camera start of the kiosk and the resolution box's rules, on the Camera seam.
//
// Start (photos on, camera not yet started): the device number "攝影裝置編號" picks the device;
// -1 runs this session without a camera (photos off, no dialog). No device at that number (none
// connected, or fewer than the number says, or it will not start) shows "未連接攝影機.\n程式即將結束."
// and the kiosk ends the program: photos are the evidence of every sign. Once started, the saved
// size "影像拍照VideoSize" is applied.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class Camera;
class Prompter;
class Settings;
struct AppState;

enum class CameraStartResult {
    NotNeeded,     // photos off: nothing started, nothing shown
    Started,       // the camera runs
    WithoutCamera, // device number -1: photos off for this run
    EndProgram,    // the no-camera message was shown; the kiosk ends the program
};

QString NoCameraMessage();

// Uses state.photoOn (the kiosk's photo flag, read before) and may clear it.
CameraStartResult StartKioskCamera(Camera& camera, const Settings& settings, Prompter& prompter, AppState& state);

// A size as the resolution box and the setting write it: "640x480".
QString VideoSizeText(const QSize& size);
// The box's items for the running device.
QStringList VideoSizeTexts(const Camera& camera);

// Applies the saved size: the item at that text's position in the box's list. An empty text or
// one not in the list keeps the device's default. Returns the index applied, or -1.
int ApplyVideoSizeSetting(Camera& camera, const Settings& settings);

// Choosing an item of the box sets that size at once.
bool SelectVideoSize(Camera& camera, int index);

// Double-click on the box: its text becomes the size of the next start.
bool SaveVideoSizeSetting(Settings& settings, const QString& boxText, QString* error = nullptr);
