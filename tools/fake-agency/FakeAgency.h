#pragma once
// A local stand-in for the agency's web service, for tests and the demo: HTTPS on 127.0.0.1 with
// a certificate made at run time (FakeCertificate). It serves every request of the service under
// "/cco" from a fixture folder read at each request, so the folder can change while it runs:
//
//   workshops.json        array of workshop objects (with "sctcourse") for the workshop list
//   roster/<clssno>.csv   roster document of a workshop
//   downloads/<clssno>.zip  sign package handed out by the download request
//   files/<path>          any other file, served at "/<path>" (e.g. files/daror/TolvinVer.txt)
//
// Values set through the setters below take precedence over the folder. Uploads are kept for
// inspection (and written below `uploadFolder` when one is set).
//
// Hostile tricks (setHostile, or "--hostile" of the program) make it a server that sends what a
// careless client would trust: numbers that are paths or LIKE wildcards, a zip bomb, a page in
// place of a zip, redirects to another origin, a trickle of one byte at a time, refused
// uploads, failing, Big5 or empty rosters.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class FakeAgency final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // without the query
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };
    struct Upload {
        QString key;   // index_key of a course upload, clssno of a package
        QString token;
        QByteArray data; // the "data" field, or the zip's bytes
        QString fileName;
        QByteArray contentType;
    };
    struct Canned {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    enum class Trick {
        PathNumbers,       // workshops numbered "../../../.." and "../..", downloads of 24 stray bytes
        WildcardNumbers,   // a workshop numbered "%", and a course with a null index_key
        ZipBomb,           // the sign package expands a thousandfold
        PageForZip,        // an HTML page in place of the sign package
        RedirectElsewhere, // every service request is sent on (307) to redirectTarget
        Trickle,           // every reply one byte per trickleMs
        RefuseUploads,     // package uploads answered 403
        FailRoster,        // roster requests answered 500
        Big5Roster,        // rosters in Big5
        EmptyRoster,       // rosters with their header only
    };
    // "path-numbers,zip-bomb,...": the tricks by name; false for an unknown name.
    static bool ParseTricks(const QString& names, QSet<Trick>* tricks, QString* error = nullptr);

    explicit FakeAgency(QString fixtureFolder = QString(), QObject* parent = nullptr);

    void setHostile(const QSet<Trick>& tricks) { m_tricks = tricks; }
    bool has(Trick t) const { return m_tricks.contains(t); }
    // Where RedirectElsewhere sends requests ("https://127.0.0.1:<other port>").
    void setRedirectTarget(const QString& origin) { m_redirectTarget = origin; }
    void setTrickleMs(int ms) { m_trickleMs = ms; }
    // The sign package of the ZipBomb trick, and how far it expands.
    static QByteArray ZipBombPackage(const QString& clssno, qint64* expandedBytes = nullptr);

    // Listens on 127.0.0.1 (`port` 0 picks a free one) with the certificate and key (PEM files).
    bool start(const QString& certFile, const QString& keyFile, quint16 port = 0, QString* error = nullptr);
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>/cco", the connection address of the program.
    QString baseUrl() const;

    void setFixtureFolder(const QString& folder) { m_fixtures = folder; }
    void setUploadFolder(const QString& folder) { m_uploadFolder = folder; }
    void setWorkshops(const QJsonArray& workshops) { m_workshops = workshops; m_haveWorkshops = true; }
    void setRoster(const QString& clssno, const QByteArray& document) { m_rosters.insert(clssno, document); }
    // A file served at `urlPath` ("/daror/TolvinVer.txt").
    void addFile(const QString& urlPath, const QByteArray& content, const QByteArray& contentType = "text/plain");
    // The reply to a request for the file at `urlPath` ("/daror/TolvinVer.txt"), error statuses
    // included; it takes precedence over files.
    void setFileReply(const QString& urlPath, const Canned& reply) { m_fileReplies.insert(urlPath, reply); }
    // Sends the file at `urlPath` without its length: the body ends when the connection closes.
    void setWithoutLength(const QString& urlPath) { m_withoutLength.insert(urlPath); }
    // Answers `path` (below "/cco", e.g. "/sctstulist/api/clszip") with this reply instead.
    void setReply(const QString& path, const Canned& reply) { m_canned.insert(path, reply); }
    void clearReplies() { m_canned.clear(); }
    // The reply to the next course upload: "OK" by default.
    void setCourseUploadMessage(const QString& msg) { m_courseMsg = msg; }

    // Certificate tokens handed out, and whether each was checked on the certificate page.
    QStringList certificateTokens() const { return m_tokenOrder; }
    void setChecked(const QString& token, bool checked) { m_checked.insert(token, checked); }
    bool isChecked(const QString& token) const { return m_checked.value(token); }

    const QList<Request>& requests() const { return m_requests; }
    // Paths (below "/cco") of the requests made, in order.
    QStringList requestPaths() const;
    void clearRequests() { m_requests.clear(); }
    const QList<Upload>& courseUploads() const { return m_courseUploads; }
    const QList<Upload>& packageUploads() const { return m_packageUploads; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Canned serve(const Request& r);
    Canned hostileReply(const QString& path, const Request& r, bool* used);
    void trickle(QTcpSocket* socket, const Canned& reply);
    Canned serveService(const QString& path, const Request& r);
    Canned serveFile(const QString& path) const;
    Canned workshopList();
    Canned certificatePage(const QString& token) const;
    Canned courseUpload(const Request& r);
    Canned packageUpload(const Request& r);
    QByteArray fixture(const QString& relative) const;
    void keep(const QString& name, const QByteArray& data) const;

    QString m_fixtures;
    QString m_uploadFolder;
    quint16 m_port = 0;
    QJsonArray m_workshops;
    bool m_haveWorkshops = false;
    QHash<QString, QByteArray> m_rosters;
    QHash<QString, QPair<QByteArray, QByteArray>> m_files;
    QHash<QString, Canned> m_canned;
    QHash<QString, Canned> m_fileReplies;
    QSet<QString> m_withoutLength;
    QString m_courseMsg = QStringLiteral("OK");
    QHash<QString, bool> m_checked;
    QStringList m_tokenOrder;
    QStringList m_serviceTokens;
    QList<Request> m_requests;
    QList<Upload> m_courseUploads;
    QList<Upload> m_packageUploads;
    int m_serial = 0;
    QSet<Trick> m_tricks;
    QString m_redirectTarget;
    int m_trickleMs = 1000;
};
