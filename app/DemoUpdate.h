#pragma once
// The update the demo's agency stand-in offers: a version one build above the running one and a
// package carrying the updater built beside the program, so "版本更新偵測" can be tried to the
// end (download, unpack, hand-over, files replaced, program started again).

#include <QString>

// The update address ("版更網址") on the stand-in at `agencyUrl` ("https://127.0.0.1:<port>/cco").
QString DemoUpdateUrl(const QString& agencyUrl);

// The version after `version`: its last part one higher ("1.0.0.1" gives "1.0.0.2").
QString NextVersion(const QString& version);

// Writes "files/daror/TolvinVer.txt" and "files/daror/TolvinUpdate.zip" below the stand-in's
// fixture folder. Without a built updater at `updaterPath` nothing is offered.
bool WriteDemoUpdate(const QString& agencyFolder, const QString& updaterPath, QString* error);
