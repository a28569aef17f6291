#pragma once
// The course upload ("課程上傳" of the course screen): the courses of the chosen workshop, checked
// row by row, go to the agency as a JSON array. Nothing is sent after a refusal.

#include <QByteArray>
#include <QString>

struct AppContext;
class AgencyClient;
class QSqlRecord;

class CourseUpload final
{
    Q_DISABLE_COPY_MOVE(CourseUpload)
public:
    CourseUpload(AppContext& ctx, AgencyClient& client) : m_ctx(ctx), m_client(client) {}

    // Uploads the courses of workshop `courseId` + `echelon` (as on the workshop screen); every
    // outcome is shown. Returns true when the service answered "OK".
    bool run(const QString& courseId, const QString& echelon);

    // A course row as the service reads it: every column except RID and INDEX_KEY in the table's
    // order under its lower-case name; Hours a bare number (0 when empty), the others strings
    // without CR LF pairs (null as "").
    static QByteArray CourseObject(const QSqlRecord& row);

private:
    AppContext& m_ctx;
    AgencyClient& m_client;
};
