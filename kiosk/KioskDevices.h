#pragma once
// The devices the kiosk works with, handed in by whoever builds the kiosk (the application
// with the real ones, tests with fakes). A null device is simply absent: no camera, no sound.

class Camera;
class PhotoStore;
class SoundPlayer;
class SystemClockSetter;
class TimeServer;

struct KioskDevices {
    Camera* camera = nullptr;
    SoundPlayer* sound = nullptr;
    PhotoStore* photos = nullptr;
    TimeServer* timeServer = nullptr;
    SystemClockSetter* clockSetter = nullptr;
};
