#pragma once
// Pictures of screens for a human look: saved as <name>.png into the folder named by the
// environment variable TOLVIN_SHOTS, and not saved at all when it is not set.

#include <QPixmap>
#include <QString>

class QWidget;

// Grabs `w` and saves it when TOLVIN_SHOTS is set; returns the picture either way, so a test
// can check that the screen was drawn.
QPixmap SaveShot(QWidget* w, const QString& name);
