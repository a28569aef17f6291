#pragma once
// Reads a zip back in tests: entry name -> bytes.

#include <QByteArray>
#include <QMap>
#include <QString>

QMap<QString, QByteArray> ReadZip(const QString& path);
QMap<QString, QByteArray> ReadZipData(const QByteArray& zip);
