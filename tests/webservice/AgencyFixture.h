#pragma once
// The agency stand-in for tests: a certificate made with openssl in a temporary folder (once per
// test class) and a FakeAgency on a free port of 127.0.0.1, plus a socket that accepts and never
// answers.

#include "tools/fake-agency/FakeAgency.h"
#include "tools/fake-agency/FakeCertificate.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

class AgencyFixture final
{
public:
    // Makes the certificate; false (with the reason) when openssl failed.
    bool makeCertificate(QString* error);
    // A fresh stand-in on a free port.
    FakeAgency& startAgency();
    // A second certificate, not trusted by anything.
    bool makeOtherCertificate(FakeCertificate* out, QString* error);
    // A server on 127.0.0.1 that accepts connections and never sends a byte; returns its port.
    quint16 startSilentServer();

    QString caFile() const { return m_cert.certFile; }
    QString folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    FakeCertificate m_cert;
    std::unique_ptr<FakeAgency> agency;
    std::unique_ptr<QTcpServer> silent;
};
