/*
 * Makes certificates inside the fixture's temporary folder and starts the servers tests talk to: a
 * FakeAgency using the fixture's certificate and a silent TCP server. makeCertificate must run
 * before startAgency, which reads m_cert's files, and a failed start ends the process.
 */
#include "tests/webservice/AgencyFixture.h"

#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

bool AgencyFixture::makeCertificate(QString* error)
{
    return FakeCertificate::make(m_dir.filePath(u"cert"_s), &m_cert, error);
}

FakeAgency& AgencyFixture::startAgency()
{
    // Replacing the pointer destroys any earlier agency, so each call gives a fresh one over the
    // same fixtures folder.
    agency = std::make_unique<FakeAgency>(m_dir.filePath(u"fixtures"_s));
    QString error;
    // Port 0 lets the system choose a free port.
    if (!agency->start(m_cert.certFile, m_cert.keyFile, 0, &error))
        qFatal("fake agency: %s", qPrintable(error));
    return *agency;
}

bool AgencyFixture::makeOtherCertificate(FakeCertificate* out, QString* error)
{
    return FakeCertificate::make(m_dir.filePath(u"other"_s), out, error);
}

quint16 AgencyFixture::startSilentServer()
{
    silent = std::make_unique<QTcpServer>();
    // Accepted sockets stay open and unread: the client waits for a reply that never comes.
    QObject::connect(silent.get(), &QTcpServer::newConnection, silent.get(), [s = silent.get()] {
        // Each accepted socket is parented to the server, so it stays alive unread, is found by
        // the cut below and is destroyed with the server.
        while (QTcpSocket* c = s->nextPendingConnection())
            c->setParent(s);
    });
    if (!silent->listen(QHostAddress::LocalHost, 0))
        qFatal("silent server: cannot listen");
    // Reset on every start so a cut left from an earlier server in the same fixture does not carry
    // over.
    silentCut = false;
    // Parented to the server: replacing or destroying silent also drops a pending cut.
    auto* cut = new QTimer(silent.get());
    cut->setSingleShot(true);
    QObject::connect(cut, &QTimer::timeout, silent.get(), [this, s = silent.get()] {
        silentCut = true;
        // Aborting makes each waiting client see a closed connection at once; silentCut tells the
        // test this backstop, and not the client's own time-out, ended the wait.
        for (QTcpSocket* c : s->findChildren<QTcpSocket*>())
            c->abort();
    });
    cut->start(SilentCutMs);
    return silent->serverPort();
}
