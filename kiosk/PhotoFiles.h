#pragma once
// Where the photo of a sign lives. The kiosk writes it; the sign browser, the sign-in sheets and
// the audit package find it by the same layout:
//
//   <photo root>/<sub-folder>/<workshop key><save id><IODATE><IOTIME><IOTYPE><IOWay>.jpg
//
// sub-folder: rule "年月" -> ROC year and month of the sign ("11305"); rule "課程編號" -> the
// workshop number (first course-number-length characters of the workshop key) + "/PIC"; any
// other rule keeps the previous sub-folder. Paths come back with native separators.
// The fields of a sign come in a SignPhotoInfo (kiosk/PhotoStore.h).

#include "kiosk/PhotoStore.h"

#include <QImage>
#include <QString>

class Settings;

QString PhotoSubFolder(const QString& rule, const QString& workshopKey, int courseIdLength, const QString& rocDate,
                       const QString& previous = QString());

// File name without folder; no separator between the parts.
QString PhotoFileName(const SignPhotoInfo& sign);

// root / sub-folder / file name.
QString PhotoFilePath(const QString& root, const QString& subFolder, const SignPhotoInfo& sign);

// The photo root: setting "ImageFileLocationPath". A missing or empty value gives the catalogue
// default (the folder the start-up creates) rather than the drive root.
QString PhotoRoot(const Settings& settings);

// The photo path of a sign from the settings (root, "影像子目錄分類依據", "課程編號長度").
// `previousSubFolder` is what an unknown rule keeps.
QString PhotoFilePath(const Settings& settings, const SignPhotoInfo& sign, const QString& previousSubFolder = QString());

// JPEG quality: setting "影像拍照檔案壓縮比例", kept within 0..100.
int PhotoQuality(const Settings& settings);

// Encodes `image` as JPEG with `quality` and writes it atomically (temporary file + rename), so
// a retake replaces the earlier photo whole. The folder must exist.
bool SaveJpeg(const QImage& image, const QString& path, int quality, QString* error = nullptr);
