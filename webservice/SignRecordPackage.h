#pragma once
// The sign-record package: the workshop's signs as a sign file plus their photos, zipped as
// "<image folder>\upperload\<course number>.zip" for the upload (and for the other PCs of the
// workshop, which download what the agency collected).

#include <QString>

struct AppContext;

class SignRecordPackage final
{
public:
    explicit SignRecordPackage(AppContext& ctx) : m_ctx(ctx) {}

    struct Result {
        bool ok = false; // a package was written (never with 0 signs)
        int signs = 0;
        int photos = 0;
        QString zipPath;
    };

    // Builds the package of the signs whose INDEX_KEY begins with `courseId` (as shown), photos
    // named by the current workshop key; shows the count message. The zip's path becomes the
    // upload file.
    Result build(const QString& courseId);

private:
    AppContext& m_ctx;
};
