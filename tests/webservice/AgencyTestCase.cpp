#include "tests/webservice/AgencyTestCase.h"

#include <QtTest>

// Runs once before the class's first test; a failed certificate fails here with openssl's reason.
void AgencyTestCase::initTestCase()
{
    QString error;
    QVERIFY2(fx.makeCertificate(&error), qPrintable(error));
}
