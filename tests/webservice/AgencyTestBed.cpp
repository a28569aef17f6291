/*
 * Starts a FakeAgency in the TestEnv's own folder with the given certificate, writes the settings
 * that point the program at it and trust its certificate, and then builds the AgencyClient on the
 * env's context.
 */
#include "tests/webservice/AgencyTestBed.h"

#include "Fun/SettingKeys.h"

using namespace Qt::StringLiterals;

AgencyTestBed::AgencyTestBed(const FakeCertificate& cert)
{
    agency = std::make_unique<FakeAgency>(env.root() + u"/agency"_s);
    QString error;
    if (!agency->start(cert.certFile, cert.keyFile, 0, &error))
        qFatal("fake agency: %s", qPrintable(error));
    env.settings->write(Keys::ServiceUrl, agency->baseUrl());
    env.settings->write(Keys::TrustedCaFile, cert.certFile);
    // A 10-second network time-out; tests that want a quicker failure write a smaller value
    // themselves.
    env.settings->write(Keys::NetTimeoutSeconds, u"10"_s);
    client = std::make_unique<AgencyClient>(*env.ctx);
    // The browser hook records each address and answers with browserWorks as it is at call time,
    // so a test may change that flag after construction.
    client->openBrowser = [this](const QUrl& url) {
        opened.append(url);
        return browserWorks;
    };
}

void AgencyTestBed::setTokenChecked(bool checked)
{
    // The token is read from the env's state, so it must have been requested before this call.
    agency->setChecked(env.state.certificateToken, checked);
}
