#pragma once
// One test's world for the service operations: a TestEnv whose settings point "連線網址" at a
// fresh agency stand-in (trusting its certificate), and the client, whose browser only records
// the addresses it was asked to open.

#include "tests/support/TestEnv.h"
#include "tools/fake-agency/FakeAgency.h"
#include "tools/fake-agency/FakeCertificate.h"
#include "webservice/AgencyClient.h"

#include <QList>
#include <QUrl>
#include <memory>

class AgencyTestBed final
{
public:
    explicit AgencyTestBed(const FakeCertificate& cert);

    // Marks the current certificate token as checked (or not) at the stand-in.
    void setTokenChecked(bool checked);

    TestEnv env;
    std::unique_ptr<FakeAgency> agency;
    std::unique_ptr<AgencyClient> client;
    QList<QUrl> opened;
    bool browserWorks = true; // false: the browser cannot be started
};
