/*
 * Implements an HTTPS test server that imitates a web service. handleRequest records each request,
 * then serve routes paths under ServiceRoot through canned replies, hostile tricks and the regular
 * handlers, and sends every other path to serveFile. Replies are built as Canned values. They go
 * out through a Qt responder with a session cookie, or straight to the socket on a timer in the
 * trickle and length-less modes. Calls share state: getCheckToken tokens become checked through
 * the confirm form, getToken tokens gate rosters and course uploads, and uploads are recorded and
 * can be saved. Fixtures are read on each request, so they can change while the server runs.
 */
#include "tools/fake-agency/FakeAgency.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QStringEncoder>
#include <QUrlQuery>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Prefix that separates service paths from plain file paths; service requests have it stripped
// before matching, so "/cco/api/getToken" is matched as "/api/getToken".
const QString ServiceRoot = u"/cco"_s;

// A 200 reply in compact JSON; the handlers use it for failures the service reports in a message
// field as well as for successes.
FakeAgency::Canned json(const QJsonObject& o)
{
    return {200, QJsonDocument(o).toJson(QJsonDocument::Compact), "application/json"};
}

FakeAgency::Canned notFound()
{
    return {404, "not found", "text/plain"};
}

// Returns empty bytes when the file cannot be opened, so callers treat a missing fixture like an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Form fields of an "application/x-www-form-urlencoded" body.
QUrlQuery formFields(const QByteArray& body)
{
    // QUrlQuery does not turn '+' into a space, so form encoding's spaces are restored first; a
    // literal plus arrives as %2B and survives the decode.
    QByteArray plus = body;
    plus.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plus));
}

QString formValue(const QUrlQuery& q, const QString& name)
{
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

struct Part {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// Just enough of "multipart/form-data" to take the client's parts apart.
QList<Part> multipartParts(const QByteArray& contentType, const QByteArray& body)
{
    QList<Part> parts;
    // Everything after "boundary=" (nine characters) to the end of the header is the boundary;
    // without one there are no parts.
    const int b = int(contentType.indexOf("boundary="));
    if (b < 0)
        return parts;
    QByteArray boundary = contentType.mid(b + 9);
    // A quoted boundary is cut to the text between the quotes, so boundary="ab" gives ab.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    static const QRegularExpression nameRx(u"name=\"([^\"]*)\""_s);
    static const QRegularExpression fileRx(u"filename=\"([^\"]*)\""_s);
    // Each pass reads one part, from the end of its delimiter to the start of the next; the
    // closing delimiter (followed by "--") or a missing next delimiter ends the loop.
    while (pos >= 0) {
        const qsizetype start = pos + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, start);
        if (next < 0)
            break;
        // With the delimiter ending at offset 10 and the next one starting at 50, the chunk is
        // bytes 12 through 47, 36 bytes.
        const QByteArray chunk = body.mid(start + 2, next - start - 4); // CRLF after the delimiter and before the next
        // The headers end at the first blank line; a chunk without one is skipped rather than kept
        // as a part.
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            Part p;
            const QString head = QString::fromUtf8(chunk.left(headEnd));
            for (const QString& line : head.split(u"\r\n"_s)) {
                if (line.startsWith(u"content-disposition"_s, Qt::CaseInsensitive)) {
                    const auto fm = fileRx.match(line);
                    if (fm.hasMatch())
                        p.fileName = fm.captured(1);
                    // Only the parameter after the first ';' is searched for the name, because the
                    // name pattern would also match inside filename=; this expects name to be the
                    // first parameter.
                    const auto nm = nameRx.match(line.section(u';', 1, 1));
                    if (nm.hasMatch())
                        p.name = nm.captured(1);
                } else if (line.startsWith(u"content-type"_s, Qt::CaseInsensitive)) {
                    p.contentType = line.section(u':', 1).trimmed().toUtf8();
                }
            }
            // The data is everything after the blank line, with binary bytes untouched.
            p.data = chunk.mid(headEnd + 4);
            parts.append(p);
        }
        pos = next;
    }
    return parts;
}

const QList<QPair<QString, FakeAgency::Trick>> TrickNames = {
    {u"path-numbers"_s, FakeAgency::Trick::PathNumbers},
    {u"wildcard-numbers"_s, FakeAgency::Trick::WildcardNumbers},
    {u"zip-bomb"_s, FakeAgency::Trick::ZipBomb},
    {u"page-for-zip"_s, FakeAgency::Trick::PageForZip},
    {u"redirect-elsewhere"_s, FakeAgency::Trick::RedirectElsewhere},
    {u"trickle"_s, FakeAgency::Trick::Trickle},
    {u"refuse-uploads"_s, FakeAgency::Trick::RefuseUploads},
    {u"fail-roster"_s, FakeAgency::Trick::FailRoster},
    {u"big5-roster"_s, FakeAgency::Trick::Big5Roster},
    {u"empty-roster"_s, FakeAgency::Trick::EmptyRoster},
};

// Today as the service writes dates ("YYYMMDD", ROC years), so the hostile workshops are listed.
QString rocToday()
{
    // The year is shifted by 1911 and padded to three digits, so a shifted year of 99 is written
    // 099, followed by month and day.
    const QDate d = QDate::currentDate();
    return QString::number(d.year() - 1911).rightJustified(3, u'0') + d.toString(u"MMdd"_s);
}

// One workshop with a single course dated today, so it falls within the listed range; the workshop
// number and the course key take the values passed in.
QJsonObject hostileWorkshop(const QString& clssno, const QJsonValue& courseKey)
{
    const QJsonObject course{{u"index_key"_s, courseKey}, {u"subject"_s, u"課程"_s}, {u"cno4"_s, u"A001"_s},
                             {u"datestart"_s, QDate::currentDate().toString(u"yyyy/MM/dd"_s)},
                             {u"timestart"_s, u"09:00"_s}, {u"timeend"_s, u"12:00"_s}, {u"hours"_s, 3}};
    return {{u"clssno"_s, clssno}, {u"clsnam"_s, u"惡意講習"_s}, {u"clssdt"_s, rocToday()},
            {u"clsedt"_s, rocToday()}, {u"hours"_s, u"3"_s}, {u"sctcourse"_s, QJsonArray{course}}};
}

} // namespace

bool FakeAgency::ParseTricks(const QString& names, QSet<Trick>* tricks, QString* error)
{
    // Empty items are skipped and each name is trimmed, so an empty string succeeds with no
    // tricks. Tricks are added to what the set already holds, and those found before an unknown
    // name stay in it.
    for (const QString& name : names.split(u',', Qt::SkipEmptyParts)) {
        bool known = false;
        for (const auto& [text, trick] : TrickNames) {
            if (text == name.trimmed()) {
                tricks->insert(trick);
                known = true;
            }
        }
        if (!known) {
            if (error)
                *error = u"unknown trick: "_s + name;
            return false;
        }
    }
    return true;
}

QByteArray FakeAgency::ZipBombPackage(const QString& clssno, qint64* expandedBytes)
{
    // 64 MiB of zeros deflate to some 64 KiB.
    static const QByteArray zeros(64 << 20, '\0');
    // Reports 64 MiB, 67,108,864 bytes, the size of the zero entry alone.
    if (expandedBytes)
        *expandedBytes = zeros.size();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // The archive is written into an in-memory source; keeping it stops zip_close from freeing it,
    // so its bytes can be read back afterwards.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    const QByteArray csv = "\xEF\xBB\xBF" "DOOR\r\n";
    // With freep 0 the entry buffers are referenced, not copied, so the CSV and the static zeros
    // must stay alive until zip_close writes them.
    zip_file_add(z, (clssno + u".csv"_s).toUtf8().constData(), zip_source_buffer(z, csv.constData(), zip_uint64_t(csv.size()), 0), 0);
    zip_file_add(z, "PIC/zeros.jpg", zip_source_buffer(z, zeros.constData(), zip_uint64_t(zeros.size()), 0), 0);
    zip_close(z);
    QByteArray bytes;
    // The finished archive is read back in 64 KiB blocks; if the source cannot be opened, the
    // result is empty.
    if (zip_source_open(out) == 0) {
        char buf[65536];
        zip_int64_t n = 0;
        while ((n = zip_source_read(out, buf, sizeof buf)) > 0)
            bytes.append(buf, qsizetype(n));
        zip_source_close(out);
    }
    zip_source_free(out);
    zip_error_fini(&ze);
    return bytes;
}

// Case-insensitive lookup that returns the first matching header's value, or empty bytes when none
// match.
QByteArray FakeAgency::Request::header(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

FakeAgency::FakeAgency(QString fixtureFolder, QObject* parent)
    : QAbstractHttpServer(parent), m_fixtures(std::move(fixtureFolder))
{
}

bool FakeAgency::start(const QString& certFile, const QString& keyFile, quint16 port, QString* error)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certFile, QSsl::Pem);
    QFile keyIn(keyFile);
    if (certs.isEmpty() || !keyIn.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"cannot read the certificate or key: "_s + certFile + u", "_s + keyFile;
        return false;
    }
    // The key is tried as EC first and then as RSA; the rewind is needed because the first attempt
    // consumed the file.
    QSslKey key(&keyIn, QSsl::Ec);
    if (key.isNull()) {
        keyIn.seek(0);
        key = QSslKey(&keyIn, QSsl::Rsa);
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certs.first());
    tls.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    sslSetup(tls);
    // listen returns 0 on failure, which also leaves port() at 0; with port 0 the system picks a
    // free port, and that port is kept.
    m_port = listen(QHostAddress::LocalHost, port);
    if (m_port == 0 && error)
        *error = u"cannot listen on 127.0.0.1:"_s + QString::number(port);
    return m_port != 0;
}

QString FakeAgency::baseUrl() const
{
    return u"https://127.0.0.1:"_s + QString::number(m_port) + ServiceRoot;
}

void FakeAgency::addFile(const QString& urlPath, const QByteArray& content, const QByteArray& contentType)
{
    m_files.insert(urlPath, {content, contentType});
}

QStringList FakeAgency::requestPaths() const
{
    QStringList out;
    // The prefix is stripped so paths compare with the handler paths; requests outside it, such as
    // file downloads, are listed whole.
    for (const Request& r : m_requests)
        out.append(r.path.startsWith(ServiceRoot) ? r.path.mid(ServiceRoot.size()) : r.path);
    return out;
}

bool FakeAgency::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Each request is recorded before any reply is chosen, so redirected, trickled and failing
    // requests all appear in requests().
    Request r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    default: r.method = "OTHER"; break;
    }
    r.path = request.url().path();
    r.query = request.url().query(QUrl::FullyDecoded);
    r.headers = request.headers();
    r.body = request.body();
    m_requests.append(r);

    // Only service paths are redirected, and only when a target is set; the Location keeps the
    // full path and query, so a request to /cco/api/getToken?x=1 goes to
    // <origin>/cco/api/getToken?x=1.
    if (has(Trick::RedirectElsewhere) && !m_redirectTarget.isEmpty() && r.path.startsWith(ServiceRoot + u'/')) {
        // 307 keeps the method and the body: a client that follows sends the package there.
        const QByteArray location = (m_redirectTarget + r.path + (r.query.isEmpty() ? QString() : u"?"_s + r.query)).toUtf8();
        makeResponder(request, socket)
            .write("moved", {{"Content-Type", "text/plain"}, {"Location", location}},
                   QHttpServerResponder::StatusCode::TemporaryRedirect);
        return true;
    }
    const Canned reply = serve(r);
    // Trickle takes over every reply, errors included, ahead of the length-less mode and the
    // session cookie.
    if (has(Trick::Trickle)) {
        trickle(socket, reply);
        return true;
    }
    // Matched against the full request path, as given to setWithoutLength, and applied only to
    // successful replies.
    if (reply.status == 200 && m_withoutLength.contains(r.path)) {
        // No length: the body comes in pieces, as from a slow server, and ends with the connection.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n\r\n");
        // The timer is a child of the socket, so it is deleted along with the socket.
        auto* pacer = new QTimer(socket);
        // The body goes out in about eight pieces, one every 60 ms: a 100-byte body gives 12-byte
        // pieces written at offsets 0 to 96, nine in all. An empty body ends on the first tick.
        const qsizetype piece = qMax<qsizetype>(1, reply.body.size() / 8);
        QObject::connect(pacer, &QTimer::timeout, socket, [socket, pacer, body = reply.body, piece, at = qsizetype(0)]() mutable {
            socket->write(body.mid(at, piece));
            at += piece;
            if (at >= body.size()) {
                pacer->stop();
                socket->disconnectFromHost();
            }
        });
        pacer->start(60);
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    // A session cookie like the service's, so clients can be seen returning it.
    if (r.header("cookie").contains("AGENCYSESSION="))
        responder.write(reply.body, {{"Content-Type", reply.contentType}}, QHttpServerResponder::StatusCode(reply.status));
    else
        responder.write(reply.body,
                        {{"Content-Type", reply.contentType},
                         {"Set-Cookie", "AGENCYSESSION=" + QByteArray::number(++m_serial) + "; Path=/"}},
                        QHttpServerResponder::StatusCode(reply.status));
    return true;
}

void FakeAgency::trickle(QTcpSocket* socket, const Canned& reply)
{
    // The head at once, then the body one byte at a time: every byte keeps the client's idle
    // time-out from firing, and the end is far away.
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\nContent-Type: " + reply.contentType
                  + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n");
    // The timer stops and closes the connection once the body is sent or the client has gone, so a
    // departed client does not keep it ticking.
    auto* pacer = new QTimer(socket);
    QObject::connect(pacer, &QTimer::timeout, socket, [socket, pacer, body = reply.body, at = qsizetype(0)]() mutable {
        if (at >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
            pacer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(at++, 1));
    });
    pacer->start(m_trickleMs);
}

void FakeAgency::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Replies 404 with an empty body.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

FakeAgency::Canned FakeAgency::serve(const Request& r)
{
    // Service paths try setReply entries first, then hostile tricks, then the regular handlers, so
    // a setReply entry overrides even a trick. Everything else, including "/cco" without a slash,
    // is treated as a file.
    if (r.path.startsWith(ServiceRoot + u'/')) {
        const QString path = r.path.mid(ServiceRoot.size());
        if (m_canned.contains(path))
            return m_canned.value(path);
        bool used = false;
        const Canned hostile = hostileReply(path, r, &used);
        if (used)
            return hostile;
        return serveService(path, r);
    }
    return serveFile(r.path);
}

FakeAgency::Canned FakeAgency::serveService(const QString& path, const Request& r)
{
    const QUrlQuery query(r.query);
    if (path == u"/sctstulist/api/getCheckToken"_s) {
        // A token joins the serial and the untcod value (serial 3 with untcod A gives pki-3-A) and
        // stays unchecked until the confirm form is posted.
        const QString token = u"pki-"_s + QString::number(++m_serial) + u"-"_s + query.queryItemValue(u"untcod"_s);
        m_tokenOrder.append(token);
        m_checked.insert(token, false);
        return json({{u"token"_s, token}});
    }
    if (path == u"/sctstulist/checkPki"_s)
        return certificatePage(query.queryItemValue(u"token"_s));
    if (path == u"/sctstulist/checkPki/confirm"_s && r.method == "POST") {
        const QString token = formValue(formFields(r.body), u"token"_s);
        // Only tokens handed out earlier or set with setChecked can be confirmed; others get 404.
        if (!m_checked.contains(token))
            return notFound();
        m_checked.insert(token, true);
        return {200, u"<html><body><h1>憑證已驗證</h1><p>請回到程式繼續作業。</p></body></html>"_s.toUtf8(),
                "text/html; charset=utf-8"};
    }
    if (path.startsWith(u"/sctstulist/getPkiStat/"_s)) {
        // Sections count from the empty text before the leading slash, so section 3 onward is the
        // token, slashes included; an unknown token reads as unchecked.
        const QString token = path.section(u'/', 3);
        return json({{u"checked"_s, m_checked.value(token, false)}});
    }
    if (path.startsWith(u"/sctcls/api/list2/"_s))
        return workshopList();
    if (path == u"/api/getToken"_s) {
        const QString token = u"svc-"_s + QString::number(++m_serial);
        m_serviceTokens.append(token);
        return json({{u"token"_s, token}});
    }
    if (path.startsWith(u"/sctstulist/stu/api/stuListDoc/"_s)) {
        // For /sctstulist/stu/api/stuListDoc/C/T, section 5 is the workshop number C and section 6
        // is the token T, which must come from getToken.
        const QString clssno = path.section(u'/', 5, 5);
        const QString token = path.section(u'/', 6, 6);
        if (!m_serviceTokens.contains(token))
            return {403, "token", "text/plain"};
        // A roster from setRoster wins over the fixture; a missing fixture yields 200 with an
        // empty body, not 404.
        if (m_rosters.contains(clssno))
            return {200, m_rosters.value(clssno), "text/plain; charset=utf-8"};
        return {200, fixture(u"roster/"_s + clssno + u".csv"_s), "text/plain; charset=utf-8"};
    }
    if (path == u"/sctcls/api/uploadCourse"_s && r.method == "POST")
        return courseUpload(r);
    if (path == u"/sctstulist/api/clszip"_s && r.method == "POST")
        return packageUpload(r);
    if (path == u"/sctstulist/api/downloadZip"_s) {
        // Unlike rosters, a missing or empty package file answers 404.
        const QByteArray zip = fixture(u"downloads/"_s + query.queryItemValue(u"clssno"_s) + u".zip"_s);
        if (zip.isEmpty())
            return notFound();
        return {200, zip, "application/zip"};
    }
    return notFound();
}

FakeAgency::Canned FakeAgency::hostileReply(const QString& path, const Request& r, bool* used)
{
    *used = true;
    // used starts true so each early return counts as handled. For downloads, the zip bomb wins
    // over the HTML page, which wins over the stray bytes.
    const bool download = path == u"/sctstulist/api/downloadZip"_s;
    if (download && has(Trick::ZipBomb))
        return {200, ZipBombPackage(QUrlQuery(r.query).queryItemValue(u"clssno"_s)), "application/zip"};
    if (download && has(Trick::PageForZip))
        return {200, u"<html><body><h1>系統維護中</h1></body></html>"_s.toUtf8(), "text/html; charset=utf-8"};
    if (download && has(Trick::PathNumbers))
        return {200, "not a package: 24 bytes!", "application/zip"};
    if (path == u"/sctstulist/api/clszip"_s && r.method == "POST" && has(Trick::RefuseUploads)) {
        // The package is still parsed and recorded, so tests can inspect what the client sent
        // before being refused.
        packageUpload(r);
        return {403, "forbidden", "text/plain"};
    }
    const bool roster = path.startsWith(u"/sctstulist/stu/api/stuListDoc/"_s);
    if (roster && has(Trick::FailRoster))
        return {500, "roster unavailable", "text/plain"};
    // Both variants wrap the regular roster reply, so its token check and fixture lookup still
    // apply; trimming happens before encoding.
    if (roster && (has(Trick::Big5Roster) || has(Trick::EmptyRoster))) {
        Canned c = serveService(path, r);
        if (has(Trick::EmptyRoster))
            c.body = c.body.left(c.body.indexOf('\n') < 0 ? c.body.size() : c.body.indexOf('\n'));
        if (has(Trick::Big5Roster)) {
            QStringEncoder big5("Big5");
            c.body = big5(QString::fromUtf8(c.body));
            c.contentType = "text/plain; charset=big5";
        }
        return c;
    }
    *used = false;
    // Clearing used makes serve fall through to the regular handlers.
    return {};
}

FakeAgency::Canned FakeAgency::serveFile(const QString& path) const
{
    // Lookup order is setFileReply replies, then addFile files, then the fixture folder.
    if (m_fileReplies.contains(path))
        return m_fileReplies.value(path);
    if (m_files.contains(path)) {
        const auto& [content, type] = m_files.value(path);
        return {200, content, type};
    }
    // No way out of the files folder.
    if (m_fixtures.isEmpty() || path.contains(u".."_s))
        return notFound();
    // A URL path "/a/b.txt" maps to files/a/b.txt in the fixture folder, and every such file is
    // sent as octet-stream.
    const QString file = QDir(m_fixtures).filePath(u"files"_s + path);
    if (!QFile::exists(file))
        return notFound();
    return {200, readFile(file), "application/octet-stream"};
}

FakeAgency::Canned FakeAgency::workshopList()
{
    // Workshops from setWorkshops replace the fixture; a missing or non-array fixture gives an
    // empty list.
    QJsonArray list = m_workshops;
    if (!m_haveWorkshops)
        list = QJsonDocument::fromJson(fixture(u"workshops.json"_s)).array();
    // Hostile workshops are appended after the regular ones, so the client sees both kinds.
    if (has(Trick::PathNumbers)) {
        list.append(hostileWorkshop(u"../../../.."_s, u"../../../.."_s));
        list.append(hostileWorkshop(u"../.."_s, u"../.."_s));
    }
    if (has(Trick::WildcardNumbers)) {
        list.append(hostileWorkshop(u"%"_s, u"%"_s));
        list.append(hostileWorkshop(u"11300000077"_s, QJsonValue::Null));
    }
    // Written by hand so the workshop array is the second member of the reply by position, as
    // the service sends it (a JSON object would put its keys in order).
    const QByteArray text =
        "{\"status\":\"success\",\"data\":" + QJsonDocument(list).toJson(QJsonDocument::Compact) + "}";
    return {200, text, "application/json; charset=utf-8"};
}

FakeAgency::Canned FakeAgency::certificatePage(const QString& token) const
{
    if (!m_checked.contains(token))
        return {404, u"<html><body><h1>查無此憑證驗證請求</h1></body></html>"_s.toUtf8(), "text/html; charset=utf-8"};
    // The form posts the token back to the confirm path under ServiceRoot, which marks it checked;
    // the token is HTML-escaped in both the text and the hidden field.
    const QString html =
        u"<html><head><meta charset=\"utf-8\"><title>自然人憑證驗證</title></head><body>"
        "<h1>自然人憑證驗證 (測試站)</h1><p>驗證代碼: "_s + token.toHtmlEscaped() +
        u"</p><form method=\"post\" action=\""_s + ServiceRoot +
        u"/sctstulist/checkPki/confirm\"><input type=\"hidden\" name=\"token\" value=\""_s + token.toHtmlEscaped() +
        u"\"><button type=\"submit\">完成憑證驗證</button></form></body></html>"_s;
    return {200, html.toUtf8(), "text/html; charset=utf-8"};
}

FakeAgency::Canned FakeAgency::courseUpload(const Request& r)
{
    const QUrlQuery form = formFields(r.body);
    Upload u;
    u.key = formValue(form, u"index_key"_s);
    u.token = formValue(form, u"token"_s);
    u.data = formValue(form, u"data"_s).toUtf8();
    // Every upload is recorded and saved before validation, so rejected ones stay visible; the
    // file name counts uploads, so the third with key K is courses-K-3.json.
    m_courseUploads.append(u);
    keep(u"courses-"_s + u.key + u"-"_s + QString::number(m_courseUploads.size()) + u".json"_s, u.data);
    // Every outcome answers 200 with a msg field: one for a token not from getToken, one for data
    // that is not a JSON array, and otherwise the setCourseUploadMessage text.
    if (!m_serviceTokens.contains(u.token))
        return json({{u"msg"_s, u"token 無效"_s}});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(u.data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return json({{u"msg"_s, u"課程資料格式錯誤"_s}});
    return json({{u"msg"_s, m_courseMsg}});
}

FakeAgency::Canned FakeAgency::packageUpload(const Request& r)
{
    Upload u;
    // When a field name repeats, the last part wins.
    for (const Part& p : multipartParts(r.header("content-type"), r.body)) {
        if (p.name == u"clssno"_s)
            u.key = QString::fromUtf8(p.data);
        else if (p.name == u"token"_s)
            u.token = QString::fromUtf8(p.data);
        else if (p.name == u"uploadzip"_s) {
            u.data = p.data;
            u.fileName = p.fileName;
            u.contentType = p.contentType;
        }
    }
    m_packageUploads.append(u);
    keep(u"package-"_s + u.key + u"-"_s + QString::number(m_packageUploads.size()) + u".zip"_s, u.data);
    // An unknown or unchecked certificate token still answers 200, with a message in place of the
    // success text.
    if (!m_checked.value(u.token))
        return {200, u"憑證未驗證"_s.toUtf8(), "text/plain; charset=utf-8"};
    return {200, (u"上傳成功 "_s + u.key).toUtf8(), "text/plain; charset=utf-8"};
}

QByteArray FakeAgency::fixture(const QString& relative) const
{
    // An unset folder or any ".." in the path yields empty bytes, the same as a missing file.
    if (m_fixtures.isEmpty() || relative.contains(u".."_s))
        return {};
    return readFile(QDir(m_fixtures).filePath(relative));
}

void FakeAgency::keep(const QString& name, const QByteArray& data) const
{
    if (m_uploadFolder.isEmpty())
        return;
    // The folder is created on demand; QSaveFile replaces the target only on commit, so an
    // interrupted write leaves no partial file.
    QDir().mkpath(m_uploadFolder);
    QSaveFile f(QDir(m_uploadFolder).filePath(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(data);
        f.commit();
    }
}
