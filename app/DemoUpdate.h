#pragma once
// The update the demo's agency stand-in offers: a version one build above the running one and a
// package carrying the updater built beside the program, so "版本更新偵測" can be tried to the
// end (download, unpack, hand-over, files replaced, program started again).

#include <QString>

// The update address ("版更網址") on the stand-in at `agencyUrl` ("https://127.0.0.1:<port>/cco").
QString DemoUpdateUrl(const QString& agencyUrl);

// The version after `version`: its last part one higher ("1.0.0.1" gives "1.0.0.2").
QString NextVersion(const QString& version);

// The private key a build without a site key made for itself ("update-key/private.pem" in the
// build folder, beside the program), which signs the demo's update.
QString DemoUpdateKeyPath(const QString& programBinaryFolder);

// Writes "files/daror/TolvinVer.txt", "files/daror/TolvinUpdate.zip" and its signature below the
// stand-in's fixture folder, signed with the private key at `signingKeyPath`. Without a built
// updater at `updaterPath`, or without that key (a build that trusts a site's key), nothing is
// offered.
bool WriteDemoUpdate(const QString& agencyFolder, const QString& updaterPath, const QString& signingKeyPath,
                     QString* error);
