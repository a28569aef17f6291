#pragma once
// The client of the agency's web service: one function per request of the service. The
// connection address ("連線網址"), the commission number ("委託代訓編號"), the time-out and the
// extra CA file are read from the settings at every request; the certificate token and the
// cookies of the run live in AppState.
//
// Errors: a function that fails returns false (or nothing) and fills `error` with the text for
// the operator; it shows nothing itself.

#include "webservice/HttpClient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

struct AppContext;
class Prompter;

class AgencyClient final
{
    Q_DISABLE_COPY_MOVE(AgencyClient)
public:
    explicit AgencyClient(AppContext& ctx);

    // Opens the system's web browser on a page (the certificate page); QDesktopServices unless
    // replaced (tests record the address instead). False when no browser could be started.
    std::function<bool(const QUrl&)> openBrowser;
    // Progress of a package upload: bytes sent and total.
    HttpProgress uploadProgress;
    // The progress panel's cancel, for every request (none: requests cannot be cancelled).
    HttpCancel* cancel = nullptr;

    // GET ".../getCheckToken?untcod=<commission number>": the reply's "token" becomes the
    // certificate token, then the browser opens the certificate page. Returns at once. When no
    // browser starts, `error` gives the page's address to open by hand (the token is kept).
    bool RequestCertificateToken(QString* error);
    // false without any request when the token is empty; nothing on failure (including a reply
    // whose "checked" is missing or not true/false).
    std::optional<bool> IsCertificateVerified(QString* error);
    // The workshop array (the reply's second member by position) and the whole reply text.
    bool FetchWorkshopList(QJsonArray* workshops, QByteArray* replyText, QString* error);
    bool FetchServiceToken(QString* token, QString* error);
    bool FetchRosterDocument(const QString& clssno, const QString& serviceToken, QByteArray* document,
                             QString* error);
    // The reply's "msg" ("OK" on success, otherwise the reason) in `msg`.
    bool UploadCourses(const QString& serviceToken, const QString& indexKey, const QByteArray& data, QString* msg,
                       QString* error);

    // The package upload's outcome: the server's (trimmed) text, or why it ended.
    struct PackageResult {
        enum class Outcome { Text, EmptyBody, NotFound, ServerError, OtherStatus, Failed };
        Outcome outcome = Outcome::Failed;
        QString text;    // the server's text, or the message to show
    };
    // POST ".../clszip": multipart "clssno", "token" (the certificate token) and the file as
    // "uploadzip" ("application/jpg"); progress through `uploadProgress`.
    PackageResult UploadPackage(const QString& clssno, const QString& filePath);
    // Shows the outcome as the upload's caller does: the server's text, "上傳資料時發生錯誤!!",
    // "發生錯誤 : " (404), "發生錯誤:" (500), the status for another one, the failure's message.
    // Returns whether the calling operation goes on (not after 404, 500 or a failure).
    static bool ReportPackageUpload(Prompter& prompter, const PackageResult& result);
    // "資料上傳進度 " + percent (to the nearest whole number) + " ％".
    static QString UploadProgressText(qint64 sent, qint64 total);

    // The reply body is streamed to `filePath`, which is replaced only by a complete reply.
    bool DownloadSignPackage(const QString& workshopNumber, const QString& filePath, QString* error);

    // "<connection address><path>".
    QUrl serviceUrl(const QString& pathAndQuery) const;

    static const QByteArray AcceptHeader;
    static const QByteArray UserAgentHeader;

private:
    HttpReply get(const QString& pathAndQuery);
    HttpOptions options() const;

    AppContext& m_ctx;
};

// The object of a JSON reply; false with the reason when the text is not a JSON object.
bool ReadJsonObjectReply(const QByteArray& text, QJsonObject* object, QString* error);

// The names of a JSON object's members in the order they are written (QJsonObject keeps them
// sorted, but the service's replies are read by position). Empty when the text is no object.
QStringList JsonMemberOrder(const QByteArray& text);
