#pragma once
// Window geometry kept in "Tolvin.ini", section "FormSize", keys "<form>_top/_left/_width/_height".

#include "Fun/SettingKeys.h"

class QWidget;
class Settings;

// Writes the four keys of the form's object name.
void SaveFormGeometry(Settings& settings, const QWidget* form);

// Reads "_top", "_left", "_height" and "_Width" with the given defaults and applies them; the
// position is the window frame's, so the title bar stays on the screen. A window that would
// end up off every screen is moved back to the primary one.
void RestoreFormGeometry(const Settings& settings, QWidget* form, int top, int left, int width, int height);
void RestoreFormGeometry(const Settings& settings, QWidget* form, const FormGeometryDefault& defaults);
