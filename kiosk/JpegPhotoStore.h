#pragma once
// The photo store of the kiosk: JPEG files under the photo root, written atomically. The JPEG
// quality is read once, when the store is made (at the kiosk's creation); root, sub-folder rule
// and course-number length are read at every photo.

#include "kiosk/PhotoStore.h"

class Settings;

class JpegPhotoStore final : public PhotoStore
{
    Q_DISABLE_COPY_MOVE(JpegPhotoStore)
public:
    explicit JpegPhotoStore(const Settings& settings);

    QString savePhoto(const QImage& frame, const SignPhotoInfo& sign) override;

    // The sub-folder of the last photo (what an unknown rule keeps), and why the last save failed.
    QString subFolder() const { return m_subFolder; }
    QString lastError() const override { return m_lastError; }
    int quality() const { return m_quality; }

private:
    const Settings& m_settings;
    int m_quality;
    QString m_subFolder;
    QString m_lastError;
};
