#pragma once
// Window geometry kept in "Tolvin.ini", section "FormSize", keys "<form>_top/_left/_width/_height".

#include "Fun/SettingKeys.h"

class QRect;
class QWidget;
class Settings;

// Writes the four keys of the form's object name.
void SaveFormGeometry(Settings& settings, const QWidget* form);

// Reads "_top", "_left", "_height" and "_Width" with the given defaults and applies them; the
// position is the window frame's, so the title bar stays on the screen. The window then fits
// the free area of the screen it lands on (the primary one when it would be off every screen):
// a size kept from a larger screen, or a default wider than a 1024x768 screen, never cuts it.
void RestoreFormGeometry(const Settings& settings, QWidget* form, int top, int left, int width, int height);
void RestoreFormGeometry(const Settings& settings, QWidget* form, const FormGeometryDefault& defaults);

// Makes the window, frame included, no larger than `available` and moves it inside. A window
// whose layout needs more keeps its minimum size at the area's top left.
void FitFormToArea(QWidget* form, const QRect& available);
