#pragma once
// Saves the photo of a recorded sign (kiosk steps "take the photo"). The kiosk passes the
// camera's current frame and the sign's fields; the store names the file (kiosk/PhotoFiles.h),
// creates the folder and writes the JPEG. A retake within five minutes passes the earlier
// sign's time and way, so it lands on the earlier file and replaces it.

#include "kiosk/PhotoFiles.h"

#include <QImage>
#include <QString>

class PhotoStore
{
public:
    virtual ~PhotoStore() = default;
    // The path of the file written, or empty when nothing could be written.
    virtual QString savePhoto(const QImage& frame, const PhotoSign& sign) = 0;
};
