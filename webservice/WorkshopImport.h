#pragma once
// Import of the workshops the agency commissioned to this organisation ("講習與報名人員匯入"):
// the list of the service's workshops, and the import of one of them with its roster, its
// courses and their lecturers. A workshop imported again is refreshed: its trainees and courses
// get the new import stamp and trainees no longer on the agency's roster are removed (rows
// entered by hand, with no stamp, stay).
//
// Everything the service sends is checked before anything is written (the workshop number, the
// courses' keys, the roster's ID numbers); a value that breaks its rule refuses the whole import.
// Every value is bound; the workshop, its roster refresh and its courses run in one transaction,
// so a failure anywhere leaves the database as it was.

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct AppContext;
struct ImportedCourse;
struct RosterTrainee;
class AgencyClient;

// One row of the list panel below its title row.
struct WorkshopListRow {
    bool filled = false; // false for a workshop that ended 365 days or more ago
    QString clssno;
    QString name;  // without a leading copy of the number
    QString start; // "YYYY/MM/DD"
    QString end;
    QString hours;
    QByteArray replyText; // the whole list reply (the hidden column)
};

class WorkshopImport final
{
    Q_DISABLE_COPY_MOVE(WorkshopImport)
public:
    WorkshopImport(AppContext& ctx, AgencyClient& client) : m_ctx(ctx), m_client(client) {}

    // The list of the service's workshops, one row per element of the reply's workshop array.
    // A failure shows "無法連結至網站,請確認網路連線是否正常" ("網路連線錯誤") and gives false.
    bool List(QList<WorkshopListRow>* rows);
    // The row for workshop object `w` on `today`.
    static WorkshopListRow RowFor(const QJsonObject& w, const QDate& today);

    // Asks, then imports the workshop of `row` (element `element` of the list reply's workshop
    // array). Returns true when it was imported; `count` holds the trainees handled.
    bool Import(const WorkshopListRow& row, int element, int* count = nullptr);

    // Text of a JSON member as sent: strings as they are, numbers as written, null as "".
    static QString MemberText(const QJsonObject& o, const QString& name);

private:
    // "" when the courses of element `element` all belong to `number`, else the reason.
    QString readCourses(const WorkshopListRow& row, int element, const QString& number, QJsonArray* courses) const;
    // An empty roster would remove every imported trainee: asked first, naming how many.
    bool confirmEmptyRoster(const QString& number, const QString& stamp);
    // A class period of the service's course array, as the roster store imports it.
    static ImportedCourse importedCourse(const QJsonObject& c);
    void reportError(const QString& what, const QString& why) const;

    AppContext& m_ctx;
    AgencyClient& m_client;
};
