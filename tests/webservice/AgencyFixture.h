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
    // After SilentCutMs it drops them and sets `silentCut`: a client that never gives up by
    // itself then fails at once instead of holding the test until the framework's limit.
    quint16 startSilentServer();
    static constexpr int SilentCutMs = 8000;
    static constexpr const char* SilentCutText =
        "still waiting on the silent server after 8 s: the request's idle time-out never fired";
    bool silentCut = false;

    QString caFile() const { return m_cert.certFile; }
    QString folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    FakeCertificate m_cert;
    std::unique_ptr<FakeAgency> agency;
    std::unique_ptr<QTcpServer> silent;
};
