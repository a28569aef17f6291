/*
 * Carries out every request through Private::run. It builds the TLS settings and headers, lets a
 * Sender start the reply, then waits in a local event loop. The wait ends when the reply finishes,
 * when the idle timer or the deadline aborts it, or when the operator cancels. The outcome is
 * sorted into a single HttpReply failure by a fixed precedence. get, download, postForm and
 * postMultipart differ only in the sender, in whether progress follows the upload or the download,
 * in where the body goes, and in whether redirects are refused.
 */
#include "webservice/HttpClient.h"

#include "Fun/Settings.h"
#include "webservice/HttpCancel.h"

#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Gives the client the jar's whole content, so cookies can outlive one client.
class RunCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

// The busy cursor for as long as a request waits (only with a screen around).
class BusyCursor final
{
    Q_DISABLE_COPY_MOVE(BusyCursor)
public:
    // Only a QGuiApplication has a cursor; in a console run the guard does nothing.
    BusyCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // The cursor is restored in the destructor, so every way out of the wait gives it back.
    ~BusyCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on;
};

using Sender = std::function<QNetworkReply*(QNetworkAccessManager&, const QNetworkRequest&)>;

} // namespace

HttpOptions HttpOptionsFromSettings(const Settings& settings)
{
    HttpOptions o;
    const int secs = settings.readInt(Keys::NetTimeoutSeconds);
    // A missing, zero or unreadable value keeps the default: a request must never wait for ever.
    o.timeoutMs = (secs > 0 ? secs : Keys::NetTimeoutSeconds.defaultValue.toInt()) * 1000;
    // For example, 45 seconds gives a timeoutMs of 45000 and a deadline of max(600000, 900000) =
    // 900000; 10 seconds gives 10000 and the floor of 600000.
    o.deadlineMs = qMax(600000, 20 * o.timeoutMs);
    o.caFile = settings.read(Keys::TrustedCaFile).trimmed();
    return o;
}

QString HttpReply::message() const
{
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::Connection:
        return u"無法連線至 "_s + host + u",請確認網路連線是否正常\n"_s + errorText;
    case Failure::Timeout:
        return u"連線逾時: "_s + host + u" 沒有回應,請確認網路連線是否正常"_s;
    case Failure::Deadline:
        return u"連線逾時: "_s + host + u" 在 "_s + QString::number(deadlineSeconds)
               + u" 秒內未完成傳送,已中止;請確認網路連線後再試"_s;
    case Failure::Redirect:
        return u"網站 "_s + host + u" 要求轉往其他網址 "_s + redirectTo
               + u",為保護資料已拒絕;請確認連線網址設定,或洽主辦機關"_s;
    case Failure::Cancelled:
        return u"已取消與 "_s + host + u" 的連線作業"_s;
    case Failure::Certificate:
        return u"網站 "_s + host + u" 的憑證驗證失敗,連線已中止;請確認連線網址或信任憑證檔設定\n"_s + errorText;
    case Failure::Status:
        return u"網站 "_s + host + u" 回應錯誤 "_s + QString::number(status);
    case Failure::File:
        return errorText;
    }
    return errorText;
}

class HttpClient::Private
{
public:
    explicit Private(const HttpOptions& o) : options(o)
    {
        jar = new RunCookieJar;
        nam.setCookieJar(jar); // owned by the manager
    }

    // `post`: the request sends a body, and follows no redirect at all.
    HttpReply run(const QUrl& url, const HttpHeaders& headers, const Sender& send, const HttpProgress& progress,
                  bool uploadProgress, QIODevice* sink, bool post = false);

    // This is a reference to the owning client's m_options, which outlives this object.
    const HttpOptions& options;
    QNetworkAccessManager nam;
    RunCookieJar* jar = nullptr;
};

HttpReply HttpClient::Private::run(const QUrl& url, const HttpHeaders& headers, const Sender& send,
                                   const HttpProgress& progress, bool uploadProgress, QIODevice* sink, bool post)
{
    HttpReply out;
    out.host = url.host();

    // The configuration is built anew for each request, so the extra CA file is read every time;
    // an unreadable file, or one with no PEM certificate, fails the request before anything is
    // sent.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!options.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(options.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            out.failure = HttpReply::Failure::File;
            out.errorText = u"無法讀取信任憑證檔 "_s + options.caFile;
            return out;
        }
        tls.addCaCertificates(extra);
    }

    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    // Qt's default follows a redirect to any host; the token and the package must not follow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         post ? QNetworkRequest::ManualRedirectPolicy : QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : options.headers)
        request.setRawHeader(name, value);
    // The request's own headers are set after the shared ones, so a header with the same name
    // replaces the shared value.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    // The jar is loaded from the caller's list before sending and written back afterwards; this is
    // how cookies outlive one client.
    if (options.cookies)
        jar->setAllCookies(*options.cookies);

    QNetworkReply* reply = send(nam, request);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    // qMax(1, …) keeps a zero or negative option from giving a timer with no interval.
    idle.setInterval(qMax(1, options.timeoutMs));
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(qMax(1, options.deadlineMs));
    bool timedOut = false;
    bool pastDeadline = false;
    bool cancelled = false;
    QStringList tlsErrors;
    bool sinkFailed = false;

    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        // Not ignored: the handshake fails and the reply ends with an error.
        for (const QSslError& e : errors)
            tlsErrors.append(e.errorString());
    });
    // Each chunk restarts the idle timer. A short write to the sink is only flagged, and reading
    // goes on so the reply still ends normally.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        idle.start();
        const QByteArray chunk = reply->readAll();
        if (!sink)
            out.body.append(chunk);
        else if (sink->write(chunk) != chunk.size())
            sinkFailed = true;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        idle.start();
        if (progress && !uploadProgress)
            progress(done, total);
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 done, qint64 total) {
        idle.start();
        // Upload reports with no known total are not passed on.
        if (progress && uploadProgress && total > 0)
            progress(done, total);
    });
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // abort makes the reply finish, which quits the loop; the flag tells this end apart from a
        // network error.
        reply->abort();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        pastDeadline = true;
        reply->abort();
    });
    if (options.cancel)
        QObject::connect(options.cancel, &HttpCancel::cancelRequested, &loop, [&] {
            cancelled = true;
            reply->abort();
        });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    idle.start();
    deadline.start();
    // The loop is entered only while a finished signal is still to come; for a reply already
    // finished, exec could wait for a signal that has already passed.
    if (!reply->isFinished()) {
        const BusyCursor busy;
        // With a cancel at hand the loop takes input, which the panel lets through to its cancel
        // button only; without one no input is taken, so no second request can start.
        if (options.cancel)
            options.cancel->setWaiting(true);
        loop.exec(options.cancel ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (options.cancel)
            options.cancel->setWaiting(false);
    }
    // The timers are stopped before the rest is read, so neither can abort the reply afterwards.
    idle.stop();
    deadline.stop();

    // An aborted reply is closed and yields no rest; otherwise the data that arrived after the
    // last readyRead is collected here.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!sink)
        out.body.append(rest);
    else if (sink->write(rest) != rest.size())
        sinkFailed = true;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.errorText = reply->errorString();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();

    // Order matters: an abort by cancel, deadline or idle timer also leaves a network error, so
    // these flags are tested before the redirect, TLS, status and generic Connection cases, and a
    // sink failure is reported only when nothing else failed.
    if (cancelled) {
        out.failure = HttpReply::Failure::Cancelled;
    } else if (pastDeadline) {
        out.failure = HttpReply::Failure::Deadline;
        // Rounded up: 600000 ms gives 600, and 600001 ms gives 601.
        out.deadlineSeconds = (options.deadlineMs + 999) / 1000;
    } else if (timedOut) {
        out.failure = HttpReply::Failure::Timeout;
    } else if ((out.status >= 300 && out.status < 400) || reply->error() == QNetworkReply::InsecureRedirectError) {
        // A redirect still standing at the end was not followed: another origin, or a post.
        out.failure = HttpReply::Failure::Redirect;
        // Location may be relative, so it is resolved against the request URL; user info and query
        // are removed so they do not reach the message.
        out.redirectTo = url.resolved(location).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    } else if (!tlsErrors.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError) {
        out.failure = HttpReply::Failure::Certificate;
        if (!tlsErrors.isEmpty())
            out.errorText = tlsErrors.join(u'\n');
    } else if (out.status >= 400) {
        out.failure = HttpReply::Failure::Status;
    } else if (reply->error() != QNetworkReply::NoError) {
        out.failure = HttpReply::Failure::Connection;
    } else if (sinkFailed) {
        out.failure = HttpReply::Failure::File;
        out.errorText = u"無法寫入下載的檔案"_s;
    }

    // The cookies are written back whatever the outcome, including a failure.
    if (options.cookies)
        *options.cookies = jar->allCookies();
    // Deleting later also frees a multipart body parented to the reply.
    reply->deleteLater();
    return out;
}

// m_options is declared before d, so it is built first and Private may keep a reference to it for
// the client's life.
HttpClient::HttpClient(HttpOptions options) : m_options(std::move(options)), d(std::make_unique<Private>(m_options)) {}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::get(const QUrl& url, const HttpHeaders& headers, const HttpProgress& progress)
{
    return d->run(url, headers, [](QNetworkAccessManager& nam, const QNetworkRequest& r) { return nam.get(r); },
                  progress, false, nullptr);
}

HttpReply HttpClient::download(const QUrl& url, const QString& filePath, const HttpHeaders& headers,
                               const HttpProgress& progress)
{
    // QSaveFile writes to a temporary file, so an existing file at filePath stays untouched until
    // commit.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        HttpReply out;
        out.host = url.host();
        out.failure = HttpReply::Failure::File;
        out.errorText = u"無法寫入檔案 "_s + filePath + u"\n"_s + file.errorString();
        return out;
    }
    HttpReply out = d->run(url, headers, [](QNetworkAccessManager& nam, const QNetworkRequest& r) { return nam.get(r); },
                           progress, false, &file);
    if (!out.ok()) {
        // On any failure the partial download is discarded and the old file stays.
        file.cancelWriting();
        return out;
    }
    if (!file.commit()) {
        out.failure = HttpReply::Failure::File;
        out.errorText = u"無法寫入檔案 "_s + filePath + u"\n"_s + file.errorString();
    }
    return out;
}

QByteArray HttpClient::formBody(const HttpFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body.append('&');
        // For example, the field ("a b", "x&y") gives a+b=x%26y: the blank is left unencoded, then
        // turned into "+", and the text is encoded as UTF-8.
        body.append(QUrl::toPercentEncoding(name, " ").replace(' ', '+'));
        body.append('=');
        body.append(QUrl::toPercentEncoding(value, " ").replace(' ', '+'));
    }
    return body;
}

HttpReply HttpClient::postForm(const QUrl& url, const HttpFields& fields)
{
    const QByteArray body = formBody(fields);
    // post is true here, so the form follows no redirect at all.
    return d->run(url, {},
                  [&body](QNetworkAccessManager& nam, const QNetworkRequest& r) {
                      QNetworkRequest req(r);
                      req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
                      return nam.post(req, body);
                  },
                  {}, true, nullptr, true);
}

HttpReply HttpClient::postMultipart(const QUrl& url, const QList<HttpPart>& parts, const HttpProgress& progress)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const HttpPart& p : parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\""_ba + p.name.toUtf8() + '"';
        if (!p.fileName.isEmpty())
            disposition += "; filename=\""_ba + p.fileName.toUtf8() + '"';
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        if (!p.contentType.isEmpty())
            part.setHeader(QNetworkRequest::ContentTypeHeader, p.contentType);
        if (!p.filePath.isEmpty()) {
            // Each file is parented to the multipart, so deleting the multipart also closes and
            // frees every file opened so far.
            auto* file = new QFile(p.filePath, multi);
            if (!file->open(QIODevice::ReadOnly)) {
                HttpReply out;
                out.host = url.host();
                out.failure = HttpReply::Failure::File;
                out.errorText = u"無法讀取檔案 "_s + p.filePath + u"\n"_s + file->errorString();
                delete multi;
                return out;
            }
            part.setBodyDevice(file);
        } else {
            part.setBody(p.data);
        }
        multi->append(part);
    }
    HttpReply out = d->run(url, {},
                           [multi](QNetworkAccessManager& nam, const QNetworkRequest& r) {
                               QNetworkReply* reply = nam.post(r, multi);
                               // The multipart is handed to the reply so that it lives until the
                               // body has been sent and is freed along with the reply.
                               multi->setParent(reply);
                               return reply;
                           },
                           progress, true, nullptr, true);
    return out;
}
