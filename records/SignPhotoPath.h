#pragma once
// Where the photo of a sign is stored: <root>/<sub-folder>/<workshop key><id><date><time><kind><way>.jpg.
// The sub-folder depends on the photo sub-folder rule: "課程編號" files the photos under
// "<CourseId>/PIC", "年月" under the ROC year and month of the sign date ("yyymm").

#include <QString>

class SignPhotoPath final
{
public:
    // The sub-folder for a sign; a rule text other than the two known ones keeps `previous`.
    static QString subFolder(const QString& rule, const QString& courseId, const QString& rocDate,
                             const QString& previous);

    // Full file path, with the platform's separators.
    static QString file(const QString& root, const QString& subFolder, const QString& workshopKey,
                        const QString& idno, const QString& rocDate, const QString& time, const QString& kind,
                        const QString& way);
};
