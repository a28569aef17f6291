#pragma once
// Saving the evidence photo of a sign. The kiosk hands over the camera's current frame and the
// values of the sign's row; the store builds the folder layout and the file name and writes the
// JPEG with the configured quality.

#include <QImage>
#include <QString>

// The parts of a sign that name its photo file.
struct SignPhotoInfo {
    QString workshopKey; // served workshop key
    QString saveId;      // PSIO.IDNO
    QString ioDate;      // ROC "yyymmdd"
    QString ioTime;      // "HHMMSS"
    QString ioType;
    QString ioWay;
};

class PhotoStore
{
public:
    virtual ~PhotoStore() = default;
    // Writes `frame` as the photo of the sign (replacing an earlier file of the same name) and
    // returns its path; empty when nothing could be written.
    virtual QString savePhoto(const QImage& frame, const SignPhotoInfo& sign) = 0;
    // Why the last save wrote nothing.
    virtual QString lastError() const = 0;
};
