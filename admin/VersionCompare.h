#pragma once
// Program versions "major.minor.release.build" compared part by part as numbers, so 1.0.10.0
// is newer than 1.0.9.0. Missing parts count as 0 (1.0 equals 1.0.0.0).

#include <QString>

// Whether `text` is a version: numbers separated by single dots.
bool IsVersionText(const QString& text);

// Negative when a is older than b, 0 when equal, positive when newer. Texts that are not
// versions are older than any version.
int CompareVersions(const QString& a, const QString& b);
