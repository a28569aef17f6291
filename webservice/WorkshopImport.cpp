/*
 * Lists the agency's workshops and imports one of them with its roster and courses. List fetches
 * the list and turns each workshop into a row through RowFor, keeping the raw reply on each filled
 * row. Import asks for confirmation, checks the number, and re-reads the chosen workshop's courses
 * from that reply through readCourses. It then downloads and reads the roster and checks every
 * trainee ID. Before an empty roster replaces already imported trainees, it asks the user. Only
 * then does a single RosterStore import write the workshop, its trainees and its courses together.
 */
#include "webservice/WorkshopImport.h"

#include "Fun/Clock.h"
#include "Fun/DateText.h"
#include "Fun/Dialogs.h"
#include "Fun/Identifiers.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "app/AppContext.h"
#include "app/TDM.h"
#include "stores/RosterStore.h"
#include "webservice/AgencyClient.h"
#include "webservice/RosterDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QString DateFormat = u"YYYY/MM/DD"_s;

QString dateFromRoc(const QString& roc)
{
    // Reads the service's date in the "YYYMMDD" pattern and writes it out as "YYYY/MM/DD".
    return FormatDateText(DateFormat, ParseDateText(roc.trimmed(), u"YYYMMDD"_s));
}

} // namespace

QString WorkshopImport::MemberText(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    if (v.isString())
        return v.toString();
    // Numbers use up to 15 significant digits, so 3 gives "3" and 1.5 gives "1.5"; null, arrays,
    // objects and absent members give an empty text.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return QString();
}

WorkshopListRow WorkshopImport::RowFor(const QJsonObject& w, const QDate& today)
{
    WorkshopListRow row;
    const QDate last = ParseDateText(MemberText(w, u"clsedt"_s).trimmed(), u"YYYMMDD"_s);
    // A workshop whose last day is 365 days or more before today gives an unfilled row; a missing
    // or unreadable last day keeps the row.
    if (last.isValid() && last.daysTo(today) >= 365)
        return row;
    row.filled = true;
    row.clssno = MemberText(w, u"clssno"_s);
    row.name = MemberText(w, u"clsnam"_s);
    // A name that repeats the number in front loses it: number "A12" with name "A12 Safety" leaves
    // " Safety", which is not trimmed.
    if (!row.clssno.isEmpty() && row.name.startsWith(row.clssno))
        row.name = row.name.mid(row.clssno.size());
    row.start = dateFromRoc(MemberText(w, u"clssdt"_s));
    row.end = dateFromRoc(MemberText(w, u"clsedt"_s));
    row.hours = MemberText(w, u"hours"_s);
    return row;
}

bool WorkshopImport::List(QList<WorkshopListRow>* rows)
{
    QJsonArray workshops;
    QByteArray text;
    QString error;
    // Any fetch failure shows the fixed network message; the client's own error text is not shown.
    if (!m_client.FetchWorkshopList(&workshops, &text, &error)) {
        m_ctx.prompter.titledMessage(u"網路連線錯誤"_s, u"無法連結至網站,請確認網路連線是否正常"_s, Prompter::Kind::Error);
        return false;
    }
    rows->clear();
    const QDate today = m_ctx.clock.today();
    // Every workshop adds a row, filled or not, so a row's position in `rows` is its workshop's
    // position in the fetched list.
    for (const QJsonValue& w : workshops) {
        WorkshopListRow row = RowFor(w.toObject(), today);
        // Only filled rows carry the reply; readCourses parses it again on import.
        if (row.filled)
            row.replyText = text;
        rows->append(row);
    }
    return true;
}

void WorkshopImport::reportError(const QString& what, const QString& why) const
{
    m_ctx.prompter.message(what + u"\n"_s + why, Prompter::Kind::Error);
}

bool WorkshopImport::Import(const WorkshopListRow& row, int element, int* count)
{
    // Cleared first so that every early false leaves 0.
    if (count)
        *count = 0;
    if (!AskYesNo(m_ctx.prompter, u"匯入編號: "_s + row.clssno + u" 講習名稱:"_s + row.name + u" ??"_s))
        return false;
    // One stamp serves both the stored import and the empty-roster count.
    const QString stamp = FormatDateText(u"YYYYMMDDHHMMSS"_s, m_ctx.clock.now());
    const QString number = row.clssno.trimmed();

    // Everything from the service is checked before anything is written: the number becomes a
    // key, a LIKE prefix and a folder name.
    QString problem = WorkshopNumberProblem(number, m_ctx.settings.readInt(Keys::CourseIdLength));
    QJsonArray courses;
    // Courses are read only for a valid number, since each course key is checked against it.
    if (problem.isEmpty())
        problem = readCourses(row, element, number, &courses);
    if (!problem.isEmpty()) {
        reportError(u"講習未匯入: "_s + number, problem);
        return false;
    }

    QString token;
    QByteArray document;
    QString error;
    // The roster request needs the service token; either failure stops the import before anything
    // is written.
    if (!m_client.FetchServiceToken(&token, &error) || !m_client.FetchRosterDocument(number, token, &document, &error)) {
        m_ctx.prompter.message(u"學員名冊無法下載,講習未匯入: "_s + number + u"\n"_s + error, Prompter::Kind::Error);
        return false;
    }
    QList<RosterTrainee> trainees;
    if (!RosterDocument::Read(document, &trainees, &error)) {
        reportError(u"學員名冊無法讀取,講習未匯入: "_s + number, error);
        return false;
    }
    for (const RosterTrainee& t : std::as_const(trainees)) {
        // A single trainee ID that fails the file-name rule refuses the whole roster.
        const QString why = FileNameProblem(t.sno);
        if (!why.isEmpty()) {
            reportError(u"學員名冊的身分證號不正確,講習未匯入: "_s + number, why);
            return false;
        }
    }
    // An empty roster goes ahead silently unless trainees of this workshop are already imported;
    // in that case the user must agree.
    if (trainees.isEmpty() && !confirmEmptyRoster(number, stamp))
        return false;

    // The workshop, its roster and its courses land together or not at all.
    ImportedWorkshop w{number, row.name, row.start, row.end, row.hours, m_ctx.settings.read(Keys::CompanyName), {}, {},
                       stamp};
    for (const RosterTrainee& t : std::as_const(trainees))
        w.trainees.append({t.sno, t.name, t.tnsadr, t.tel, t.mobile, t.email});
    for (const QJsonValue& v : std::as_const(courses))
        w.courses.append(importedCourse(v.toObject()));
    // On failure, the store's message and the engine text are shown.
    const StoreResult<void> stored = RosterStore(m_ctx.dm.Con1()).import(w);
    if (!stored) {
        reportError(stored.error().message + u": "_s + number, stored.error().engine);
        return false;
    }
    if (count)
        *count = int(trainees.size());
    m_ctx.prompter.message(u"匯入課程編號 :"_s + number + u" 及學員 "_s + QString::number(trainees.size()) + u"筆"_s,
                           Prompter::Kind::Information);
    return true;
}

QString WorkshopImport::readCourses(const WorkshopListRow& row, int element, const QString& number,
                                    QJsonArray* courses) const
{
    // JSON nulls read as empty texts (MemberText); replacing "null" in the text would also
    // break every value that merely contains those letters.
    const QByteArray& text = row.replyText;
    QJsonArray workshops;
    QJsonObject reply;
    QString error;
    if (ReadJsonObjectReply(text, &reply, &error)) {
        // The workshops come from the reply's second member in text order, which JsonMemberOrder
        // supplies, since QJsonObject does not keep member order.
        const QStringList order = JsonMemberOrder(text);
        if (order.size() > 1)
            workshops = reply.value(order.at(1)).toArray();
    }
    // A reply that was not parsed, or an index outside the array, ends here, with the parse error
    // when there is one.
    if (element < 0 || element >= workshops.size())
        return error.isEmpty() ? u"網站回應中沒有這個講習"_s : error;
    *courses = workshops.at(element).toObject().value(u"sctcourse"_s).toArray();
    for (const QJsonValue& v : std::as_const(*courses)) {
        const QJsonObject c = v.toObject();
        // A course keyed to another workshop (or to none) would rewrite that workshop's periods.
        QString why = CoursePeriodKeyProblem(MemberText(c, u"index_key"_s).trimmed(), number);
        const QString teacherId = MemberText(c, u"teacherid"_s);
        // A blank teacher ID is allowed; any other must pass the file-name rule.
        if (why.isEmpty() && !teacherId.trimmed().isEmpty())
            why = FileNameProblem(teacherId);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

bool WorkshopImport::confirmEmptyRoster(const QString& number, const QString& stamp)
{
    const int imported = RosterStore(m_ctx.dm.Con1()).countImportedTrainees(number, stamp);
    // No imported trainee would be lost, so no question is asked.
    if (imported == 0)
        return true;
    return AskYesNo(m_ctx.prompter, u"主辦機關的學員名冊中沒有任何學員,匯入將刪除講習 "_s + number + u" 已匯入的 "_s
                                        + QString::number(imported) + u" 位學員,是否繼續匯入?"_s);
}

ImportedCourse WorkshopImport::importedCourse(const QJsonObject& c)
{
    auto m = [&c](const char* name) { return MemberText(c, QString::fromLatin1(name)); };
    const QString hours = m("hours");
    // An empty number stays NULL rather than an empty text in the integer column.
    const QVariant hoursValue = hours.trimmed().isEmpty() ? QVariant() : QVariant(hours);
    // The values follow ImportedCourse's field order; every value except hours is the member's
    // text.
    return {m("index_key"), m("subject"), m("cno2"), m("cno4"), m("datestart"), m("timestart"), m("timeend"),
            hoursValue, m("teacherid"), m("teacher"), m("noonrs"), m("noonre"), m("nightrs"), m("nightre"),
            m("r1"), m("r2"), m("r3")};
}
