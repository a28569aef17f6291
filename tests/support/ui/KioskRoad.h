#pragma once
// The road through the real screens that end-to-end tests share: the kiosk shown, the workshop
// screen opened from its button and driven until it starts the kiosk, and an entry typed.

#include <QString>
#include <functional>

class TFmSetup;
class TFmTolvin;

// Shows the kiosk window at 1366x768, without command-line parameters; true once it is exposed.
bool ShowKiosk(TFmTolvin* kiosk);

// Opens the workshop screen with the kiosk's "BitBtn2" and runs `drive` on it while it is up;
// `drive` ends by starting the kiosk. True when `drive` ran through without a failed check.
bool DriveWorkshopScreen(TFmTolvin* kiosk, TFmSetup* setup, const std::function<void()>& drive);

// Types `entry` into the kiosk's entry field and confirms it with Return.
void TypeEntry(TFmTolvin* kiosk, const QString& entry);
