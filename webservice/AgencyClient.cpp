/*
 * Builds each request of the agency service from the current settings and AppState, sends it
 * through HttpClient, and turns the reply into plain values or into an error text for the caller.
 * Every request goes through options(), which reads the settings afresh and shares the run's
 * cookies kept in AppState. It also goes through serviceUrl(), which appends a path to the
 * configured address. Replies are parsed by ReadJsonObjectReply, and the workshop list is picked
 * by position with JsonMemberOrder, because QJsonObject loses the written order. The certificate
 * token that RequestCertificateToken stores is what IsCertificateVerified and UploadPackage later
 * send: without it IsCertificateVerified answers false and UploadPackage sends an empty token.
 */
#include "webservice/AgencyClient.h"

#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/AppContext.h"
#include "base/AppState.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

const QByteArray AgencyClient::AcceptHeader = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray AgencyClient::UserAgentHeader =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/93.0.4577.63 Safari/537.36";

namespace {

// Stores the text only when the caller passed an error pointer, and always returns false, so a
// failing path can end with return fail(...).
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Percent-encodes every character except the unreserved ones, so a value holding '/', '?' or '&'
// stays one path segment or query value instead of reshaping the URL.
QString urlPart(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

bool ReadJsonObjectReply(const QByteArray& text, QJsonObject* object, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    // Refuses both text that does not parse and valid JSON of another kind, such as an array. The
    // message carries the parser's error or "not an object".
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return fail(error, u"網站回應的資料格式不正確: "_s +
                               (parse.error != QJsonParseError::NoError ? parse.errorString() : u"not an object"_s));
    *object = doc.object();
    return true;
}

// Scans the bytes once and counts depth on braces and brackets outside strings. A string at depth
// 1 that is followed, after white space, by ':' is a member name of the outer object. For
// {"a":1,"b":["c"]} the result is a, b: "c" sits at depth 2, and a value such as "x" in {"a":"x"}
// has no colon after it.
QStringList JsonMemberOrder(const QByteArray& text)
{
    // Only strings and nesting are followed; the values themselves are read by QJsonDocument.
    QStringList names;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text.at(i);
        if (c == '"') {
            const qsizetype start = i++;
            // A backslash skips the escaped character as well, so an escaped quote inside a name
            // does not end the string.
            while (i < n && text.at(i) != '"')
                i += text.at(i) == '\\' ? 2 : 1;
            // end lies just past the closing quote, and scanning resumes there, so braces or
            // brackets inside a string never change the depth.
            const qsizetype end = ++i;
            if (depth != 1)
                continue;
            qsizetype j = i;
            while (j < n && QChar::isSpace(uchar(text.at(j))))
                ++j;
            if (j < n && text.at(j) == ':') {
                // Wrapping the quoted name in [ ] lets QJsonDocument undo its escapes, so the name
                // comes back as the decoded text and not as raw bytes.
                const QJsonDocument one = QJsonDocument::fromJson("[" + text.mid(start, end - start) + "]");
                names.append(one.array().at(0).toString());
            }
            continue;
        }
        // Reached only outside strings, because strings are skipped whole above.
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        ++i;
    }
    return names;
}

AgencyClient::AgencyClient(AppContext& ctx) : m_ctx(ctx)
{
    // The default opener; tests replace it, and the member may also be cleared, in which case
    // RequestCertificateToken skips opening.
    openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

HttpOptions AgencyClient::options() const
{
    // Built anew for every request, so a time-out or CA file changed in the settings applies from
    // the next call.
    HttpOptions o = HttpOptionsFromSettings(m_ctx.settings);
    // A pointer into AppState: every request of the run sends and keeps the same cookies.
    o.cookies = &m_ctx.state.webCookies;
    o.headers = {{"Accept", AcceptHeader}, {"User-Agent", UserAgentHeader}};
    // May be null, in which case the request cannot be cancelled.
    o.cancel = cancel;
    return o;
}

QUrl AgencyClient::serviceUrl(const QString& pathAndQuery) const
{
    // No separator is added, so each path passed here starts with '/'. Spaces around the setting
    // are dropped: " <address> " with "/api/getToken" gives "<address>/api/getToken".
    return QUrl(m_ctx.settings.read(Keys::ServiceUrl).trimmed() + pathAndQuery);
}

HttpReply AgencyClient::get(const QString& pathAndQuery)
{
    HttpClient client(options());
    return client.get(serviceUrl(pathAndQuery));
}

bool AgencyClient::RequestCertificateToken(QString* error)
{
    const HttpReply r = get(u"/sctstulist/api/getCheckToken?untcod="_s + urlPart(m_ctx.settings.read(Keys::CommissionNo)));
    if (!r.ok())
        return fail(error, r.message());
    QJsonObject o;
    if (!ReadJsonObjectReply(r.body, &o, error))
        return false;
    // An empty token is refused along with a missing or non-string one, because an empty stored
    // token makes IsCertificateVerified answer false without asking.
    if (!o.value(u"token"_s).isString() || o.value(u"token"_s).toString().isEmpty())
        return fail(error, u"網站回應中沒有憑證驗證代碼 (token)"_s);
    // Stored before the browser is opened, so it survives a failed opening.
    m_ctx.state.certificateToken = o.value(u"token"_s).toString();
    const QUrl page = serviceUrl(u"/sctstulist/checkPki?token="_s + urlPart(m_ctx.state.certificateToken));
    // The token stays: the page can still be opened by hand.
    if (openBrowser && !openBrowser(page))
        return fail(error, u"無法開啟瀏覽器,請以瀏覽器開啟下列網址完成憑證驗證:\n"_s + page.toString());
    return true;
}

std::optional<bool> AgencyClient::IsCertificateVerified(QString* error)
{
    // No token means no request has been made, so the answer is false and not a failure.
    if (m_ctx.state.certificateToken.isEmpty())
        return false;
    const HttpReply r = get(u"/sctstulist/getPkiStat/"_s + urlPart(m_ctx.state.certificateToken));
    if (!r.ok()) {
        fail(error, r.message());
        return std::nullopt;
    }
    QJsonObject o;
    if (!ReadJsonObjectReply(r.body, &o, error))
        return std::nullopt;
    const QJsonValue checked = o.value(u"checked"_s);
    if (!checked.isBool()) {
        fail(error, u"網站回應的憑證狀態不正確 (checked)"_s);
        return std::nullopt;
    }
    // The answer is only ever a real JSON boolean; "true" as a string was refused above.
    return checked.toBool();
}

bool AgencyClient::FetchWorkshopList(QJsonArray* workshops, QByteArray* replyText, QString* error)
{
    const HttpReply r = get(u"/sctcls/api/list2/"_s + urlPart(m_ctx.settings.read(Keys::CommissionNo)));
    if (!r.ok())
        return fail(error, r.message());
    QJsonObject o;
    if (!ReadJsonObjectReply(r.body, &o, error))
        return false;
    const QStringList order = JsonMemberOrder(r.body);
    // The list is the reply's second member in written order, whatever its name: for
    // {"x":0,"y":[...]} it is y's array. Fewer than two members, or a non-array in second place,
    // is an error.
    if (order.size() < 2 || !o.value(order.at(1)).isArray())
        return fail(error, u"網站回應中沒有講習清單"_s);
    *workshops = o.value(order.at(1)).toArray();
    // The raw reply is optional; pass null when only the parsed array is wanted.
    if (replyText)
        *replyText = r.body;
    return true;
}

bool AgencyClient::FetchServiceToken(QString* token, QString* error)
{
    const HttpReply r = get(u"/api/getToken"_s);
    if (!r.ok())
        return fail(error, r.message());
    QJsonObject o;
    if (!ReadJsonObjectReply(r.body, &o, error))
        return false;
    // Unlike the certificate token, an empty string is accepted here; only a missing or non-string
    // token fails.
    if (!o.value(u"token"_s).isString())
        return fail(error, u"網站回應中沒有 token"_s);
    *token = o.value(u"token"_s).toString();
    return true;
}

bool AgencyClient::FetchRosterDocument(const QString& clssno, const QString& serviceToken, QByteArray* document,
                                       QString* error)
{
    // Both values are encoded separately, so each stays its own path segment.
    const HttpReply r = get(u"/sctstulist/stu/api/stuListDoc/"_s + urlPart(clssno) + u"/"_s + urlPart(serviceToken));
    if (!r.ok())
        return fail(error, r.message());
    *document = r.body;
    return true;
}

bool AgencyClient::UploadCourses(const QString& serviceToken, const QString& indexKey, const QByteArray& data,
                                 QString* msg, QString* error)
{
    HttpClient client(options());
    // A form POST and not get(), but with the same options; data is sent as UTF-8 text in the
    // "data" field.
    const HttpReply r = client.postForm(serviceUrl(u"/sctcls/api/uploadCourse"_s),
                                        {{u"token"_s, serviceToken},
                                         {u"index_key"_s, indexKey},
                                         {u"data"_s, QString::fromUtf8(data)}});
    if (!r.ok())
        return fail(error, r.message());
    QJsonObject o;
    if (!ReadJsonObjectReply(r.body, &o, error))
        return false;
    *msg = o.value(u"msg"_s).toString();
    return true;
}

AgencyClient::PackageResult AgencyClient::UploadPackage(const QString& clssno, const QString& filePath)
{
    HttpClient client(options());
    const HttpReply r = client.postMultipart(
        serviceUrl(u"/sctstulist/api/clszip"_s),
        {{u"clssno"_s, clssno.toUtf8(), {}, {}, {}},
         {u"token"_s, m_ctx.state.certificateToken.toUtf8(), {}, {}, {}},
         {u"uploadzip"_s, {}, filePath, QFileInfo(filePath).fileName(), "application/jpg"}},
        uploadProgress);
    PackageResult out;
    using O = PackageResult::Outcome;
    // The server answered but refused. 404 and 500 get their own outcome and text; any other
    // status becomes OtherStatus with the reply's message.
    if (r.failure == HttpReply::Failure::Status) {
        out.outcome = r.status == 404 ? O::NotFound : r.status == 500 ? O::ServerError : O::OtherStatus;
        // Any other refusal (403 and the like) is said too: the package did not arrive.
        out.text = r.status == 404   ? u"發生錯誤 : "_s
                   : r.status == 500 ? u"發生錯誤:"_s
                                     : r.message() + u",資料未上傳;請確認憑證驗證與連線網址後再試"_s;
    } else if (!r.ok()) {
        // Any failure other than a status, which means no usable reply, keeps the client's
        // message.
        out.outcome = O::Failed;
        out.text = r.message();
    } else {
        // A successful reply counts as Text only when its trimmed body is not empty. An empty body
        // becomes EmptyBody with a fixed message to show in its place.
        out.text = r.text().trimmed();
        out.outcome = out.text.isEmpty() ? O::EmptyBody : O::Text;
        if (out.text.isEmpty())
            out.text = u"上傳資料時發生錯誤!!"_s;
    }
    return out;
}

bool AgencyClient::ReportPackageUpload(Prompter& prompter, const PackageResult& result)
{
    using O = PackageResult::Outcome;
    // Text and EmptyBody are shown as information and let the flow go on; every refusal or failure
    // is shown as an error and stops it.
    switch (result.outcome) {
    case O::Text:
    case O::EmptyBody:
        prompter.message(result.text, Prompter::Kind::Information);
        return true;
    case O::OtherStatus:
    case O::NotFound:
    case O::ServerError:
    case O::Failed:
        prompter.message(result.text, Prompter::Kind::Error);
        return false;
    }
    // Reached only for a value outside the enumerators, which is treated as stopping the flow.
    return false;
}

QString AgencyClient::UploadProgressText(qint64 sent, qint64 total)
{
    // A total of 0 or less gives 0 instead of dividing by zero. Otherwise the percentage is
    // rounded to the nearest whole number: 2 of 3 bytes is 66.67, shown as 67.
    const qint64 percent = total > 0 ? qint64(std::llround(100.0 * double(sent) / double(total))) : 0;
    return u"資料上傳進度 "_s + QString::number(percent) + u" ％"_s;
}

bool AgencyClient::DownloadSignPackage(const QString& workshopNumber, const QString& filePath, QString* error)
{
    HttpClient client(options());
    // The workshop number goes in encoded as a query value.
    const HttpReply r = client.download(serviceUrl(u"/sctstulist/api/downloadZip?clssno="_s + urlPart(workshopNumber)), filePath);
    if (!r.ok())
        return fail(error, r.message());
    return true;
}
