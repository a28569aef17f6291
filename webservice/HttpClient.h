#pragma once
// The program's one HTTP client (agency service and update server). Requests are blocking for
// their callers: each runs in a local event loop that keeps repainting the screens (with a busy
// cursor) but takes no user input, so no second request can start meanwhile.
//
// Every request verifies the server certificate (TLS 1.2 or later; an extra CA file may be
// trusted beside the system's), gives up after a time without any data and after an overall
// deadline (a server trickling a byte now and then never ends the idle time), and can be
// cancelled by the operator (HttpCancel). A redirect is followed only to the same origin
// (scheme, host and port); posts follow none, so a form or a package is never sent elsewhere.
// Cookies live in the caller's cookie list, so they are kept within the run.

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Settings;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using HttpFields = QList<QPair<QString, QString>>;
// Bytes done and total (-1 while the total is unknown).
using HttpProgress = std::function<void(qint64 done, qint64 total)>;

class HttpCancel;

struct HttpOptions {
    int timeoutMs = 30000;   // without any data
    int deadlineMs = 600000; // for the whole request, whatever arrives
    QString caFile; // extra trusted CA certificates (PEM); empty for the system's only
    QList<QNetworkCookie>* cookies = nullptr; // kept between requests when given
    HttpHeaders headers;                      // sent with every request
    HttpCancel* cancel = nullptr;             // lets the operator end a waiting request
};

// Time-out and extra CA file from the settings ("連線逾時秒數", "信任憑證檔"); the deadline is
// twenty idle time-outs, at least ten minutes, so a large package on a slow line still arrives.
HttpOptions HttpOptionsFromSettings(const Settings& settings);

struct HttpPart {
    QString name;
    QByteArray data;      // the value, or the content of a file part
    QString filePath;     // a file part read from disk (instead of `data`)
    QString fileName;     // non-empty for a file part
    QByteArray contentType;
};

struct HttpReply {
    enum class Failure { None, Connection, Certificate, Timeout, Deadline, Redirect, Cancelled, Status, File };

    Failure failure = Failure::None;
    int status = 0;      // HTTP status, 0 when none was received
    QByteArray body;
    QString host;
    QString errorText;   // the network engine's own text
    QString redirectTo;  // the address a refused redirect pointed at
    int deadlineSeconds = 0;

    bool ok() const { return failure == Failure::None; }
    QString text() const { return QString::fromUtf8(body); }
    // What failed, in the operator's words, naming the host; "" when the request succeeded.
    QString message() const;
};

class HttpClient final
{
    Q_DISABLE_COPY_MOVE(HttpClient)
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();

    const HttpOptions& options() const { return m_options; }

    HttpReply get(const QUrl& url, const HttpHeaders& headers = {}, const HttpProgress& progress = {});
    // The body goes to `filePath`, replaced only when the whole body arrived with status 2xx.
    HttpReply download(const QUrl& url, const QString& filePath, const HttpHeaders& headers = {},
                       const HttpProgress& progress = {});
    // "application/x-www-form-urlencoded", UTF-8, a blank as "+".
    HttpReply postForm(const QUrl& url, const HttpFields& fields);
    // "multipart/form-data"; `progress` follows the body being sent.
    HttpReply postMultipart(const QUrl& url, const QList<HttpPart>& parts, const HttpProgress& progress = {});

    // The form encoding of `fields` as sent by postForm.
    static QByteArray formBody(const HttpFields& fields);

private:
    class Private;
    HttpOptions m_options;
    std::unique_ptr<Private> d;
};
