#pragma once
// The files an update server serves, and how a site makes them: the package (a zip holding the
// program files and their list), its signature beside it, and the version file.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// "TolvinUpdate.zip", "TolvinUpdate.zip.sig", "TolvinVer.txt".
QString UpdatePackageName();
QString UpdateSignatureName();
QString UpdateVersionName();

// Writes the three files into `folder`: a package holding `files` (name relative to the program
// folder, content) and their list for `version`, signed with `privatePem`. Names are checked
// with the same rule the program applies when it unpacks.
bool WriteSignedUpdate(const QString& folder, const QByteArray& privatePem, const QString& version,
                       const QList<QPair<QString, QByteArray>>& files, QString* error);
