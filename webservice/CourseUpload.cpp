/*
 * Builds and sends the course upload. run checks the computer number, reads the workshop's course
 * rows, writes each through CourseObject into one JSON array, and refuses any row without a
 * teacher ID, Subject or CNo4. Only then does it fetch a service token and upload. Every outcome
 * reaches the operator through the prompter, and only the service's answer text decides success.
 */
#include "webservice/CourseUpload.h"

#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/SqlCondition.h"
#include "app/AppContext.h"
#include "app/TDM.h"
#include "stores/CourseStore.h"
#include "webservice/AgencyClient.h"
#include "workshop/WorkshopRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// One JSON value written by QJsonDocument (its escaping), taken out of a one-element array.
QByteArray jsonValueText(const QJsonValue& v)
{
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // For the string a"b the array text is ["a\"b"]; mid(1, size - 2) drops the two brackets and
    // keeps the escaped value with its quotes.
    return a.mid(1, a.size() - 2);
}

bool isNumeric(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray CourseUpload::CourseObject(const QSqlRecord& row)
{
    // Written member by member: a QJsonObject would sort the members by name.
    QByteArray out = "{";
    bool first = true;
    for (int i = 0; i < row.count(); ++i) {
        const QSqlField f = row.field(i);
        const QString name = f.name();
        // RID and INDEX_KEY are matched without regard to case, so "rid" is skipped as well.
        if (name.compare(u"RID"_s, Qt::CaseInsensitive) == 0 || name.compare(u"INDEX_KEY"_s, Qt::CaseInsensitive) == 0)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += jsonValueText(name.toLower()) + ':';
        if (isNumeric(f) || name.compare(u"Hours"_s, Qt::CaseInsensitive) == 0) {
            // An empty number would make the array unreadable; the service gets 0 instead.
            bool ok = false;
            // The value is read as text so that an empty or unreadable value gives ok false and
            // becomes 0, while " 2.5 " becomes 2.5.
            const double n = f.value().toString().trimmed().toDouble(&ok);
            out += jsonValueText(ok ? n : 0.0);
        } else {
            // Only CR LF pairs are removed, so a lone LF stays in the string.
            out += jsonValueText(f.isNull() ? QString() : f.value().toString().remove(u"\r\n"_s));
        }
    }
    return out + '}';
}

bool CourseUpload::run(const QString& courseId, const QString& echelon)
{
    Prompter& p = m_ctx.prompter;
    // The computer number must be exactly "00"; " 00" or "0" is refused.
    if (m_ctx.settings.read(Keys::ComputerNo) != u"00"_s) {
        p.message(u"本上傳作業限制電腦編號必須為00"_s, Prompter::Kind::Warning);
        return false;
    }
    const QString key = WorkshopRules::workshopKey(courseId, echelon);
    // The courses the course screen lists for this workshop, in date and start order.
    const StoreResult<QList<QSqlRecord>> periods = CourseStore(m_ctx.dm.Con1()).periodsOf(key);
    if (!periods) {
        p.message(periods.error().message + u'\n' + periods.error().engine, Prompter::Kind::Error);
        return false;
    }
    QByteArray data = "[";
    int rows = 0;
    for (const QSqlRecord& r : *periods) {
        if (rows++ > 0)
            data += ',';
        // The row is appended before it is checked; a failing row returns before anything is sent,
        // so the partly built array is simply dropped.
        data += CourseObject(r);
        if (r.value(u"teacherID"_s).toString().trimmed().isEmpty()) {
            p.message(u"所有課程需填講師身分證資料"_s, Prompter::Kind::Warning);
            return false;
        }
        if (r.value(u"Subject"_s).toString().trimmed().isEmpty() || r.value(u"CNo4"_s).toString().trimmed().isEmpty()) {
            p.message(u"所有課程需填課程編號與課程名稱"_s, Prompter::Kind::Warning);
            return false;
        }
    }
    data += ']';
    // With no rows the array is "[]", and it is refused rather than sent.
    if (rows == 0) {
        p.message(u"無課程資料可上傳"_s, Prompter::Kind::Warning);
        return false;
    }

    QString token;
    QString msg;
    QString error;
    // The token fetch and the upload share one error text; a failed fetch skips the upload through
    // short-circuiting.
    if (!m_client.FetchServiceToken(&token, &error) || !m_client.UploadCourses(token, courseId.trimmed(), data, &msg, &error)) {
        p.message(u"資料上傳失敗:"_s + error, Prompter::Kind::Error);
        return false;
    }
    // Reaching the service is not enough: only the answer "OK" counts, and any other text is shown
    // as the refusal.
    if (msg == u"OK"_s) {
        p.message(u"資料成功上傳"_s, Prompter::Kind::Information);
        return true;
    }
    p.message(u"資料上傳失敗:"_s + msg, Prompter::Kind::Warning);
    return false;
}
