#pragma once
// Files made by tests for a human look (PDFs, pictures of screens) go into the folder named by
// the environment variable TOLVIN_SHOTS; nothing is kept when it is not set.

#include <QString>

// The folder, made when missing; empty when TOLVIN_SHOTS is not set or the folder cannot be made.
QString ShotsFolder();

// Copies a made file (a PDF, ...) into that folder under `name` (its own file name when empty),
// replacing an older copy.
void KeepShotFile(const QString& file, const QString& name = QString());
