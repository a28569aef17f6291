#pragma once
// Base of the test classes that talk to the agency stand-in: the certificate is made once per
// class, before its first test.

#include "tests/webservice/AgencyFixture.h"

#include <QObject>

class AgencyTestCase : public QObject
{
    Q_OBJECT
protected:
    AgencyFixture fx;

private slots:
    void initTestCase();
};
