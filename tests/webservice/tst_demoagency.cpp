// The demo's agency: the fixture the demo writes for the stand-in can be listed and imported,
// and the demo's settings point at the stand-in.

#include "tests/support/TestRegistry.h"
#include "tests/webservice/AgencyTestCase.h"
#include "tests/webservice/AgencyTestBed.h"

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/Constants.h"
#include "app/Demo.h"
#include "webservice/WorkshopImport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the demo that MakeDemo builds and the workshop fixture that WriteDemoAgencyFixture
// writes, both at one fixed moment. The first test reads the demo's ini back through Settings. The
// service address and CA file given to MakeDemo must be stored, the CA path with native
// separators, and the computer number must be 00; an agency/workshops.json file must exist. The
// second test sets the test clock to the same moment, writes the fixture under the test root and
// lists it through WorkshopImport. It expects two rows: the first is numbered by
// DemoAgencyCourseId and the second is unfilled. Importing the first row with answer 0 handles ten
// trainees and stores three courses, ten trainee bookings and two lecturer bookings under the
// number plus 00. The roster text has a header and ten lines, and each line's first five
// characters must match characters six to ten of exactly one booked ID.
class TestDemoAgency : public AgencyTestCase
{
    Q_OBJECT


private slots:

    void demoPointsAtTheStandIn()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"demo"_s);
        QString error;
        QVERIFY2(MakeDemo(folder, TestEnv::builtTemplatePath(), QDateTime(QDate(2026, 5, 4), QTime(10, 0)), &error,
                          {u"https://127.0.0.1:4443/cco"_s, fx.caFile()}),
                 qPrintable(error));
        Settings s(QDir(folder).filePath(Tolvin::IniFileName));
        QCOMPARE(s.read(Keys::ServiceUrl), u"https://127.0.0.1:4443/cco"_s);
        QCOMPARE(s.read(Keys::TrustedCaFile), QDir::toNativeSeparators(fx.caFile()));
        QCOMPARE(s.read(Keys::ComputerNo), u"00"_s);
        QCOMPARE(s.read(Keys::IdStoreKind), u"身分證字號"_s);
        QVERIFY(QFile::exists(QDir(folder).filePath(u"agency/workshops.json"_s)));
    }

    void demoWorkshopImports()
    {
        AgencyTestBed bed(fx.m_cert);
        TestEnv& env = bed.env;
        const QDateTime now(QDate(2026, 5, 4), QTime(10, 0));
        env.clock.set(now);
        const QString fixtures = env.root() + u"/agency"_s;
        QString error;
        QVERIFY2(WriteDemoAgencyFixture(fixtures, now, &error), qPrintable(error));

        WorkshopImport import(*env.ctx, *bed.client);
        QList<WorkshopListRow> rows;
        QVERIFY(import.List(&rows));
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows[1].filled); // ended long ago
        const QString number = DemoAgencyCourseId(now.date());
        QCOMPARE(rows[0].clssno, number);
        QCOMPARE(rows[0].name, u"網站示範講習：資訊安全"_s);
        QCOMPARE(rows[0].start, u"2026/05/04"_s);
        QCOMPARE(rows[0].end, u"2026/05/05"_s);

        env.prompter.setNextAnswer(0);
        int handled = 0;
        QVERIFY(import.Import(rows[0], 0, &handled));
        QCOMPARE(handled, 10);
        const QString key = number + u"00"_s;
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Course where INDEX_KEY = ?"_s, {key}).toInt(), 3);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ? and JobType = '學員'"_s, {key})
                     .toInt(),
                 10);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ? and JobType = '講師'"_s, {key})
                     .toInt(),
                 2);
        // Every tail the demo prints belongs to an imported trainee.
        QFile tails(fixtures + u"/demo-agency-roster.txt"_s);
        QVERIFY(tails.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(tails.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 11);
        for (const QString& line : lines.mid(1))
            QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where INDEX_KEY = ? and substr(ID, 6, 5) = ?"_s,
                                         {key, line.left(5)})
                         .toInt(),
                     1);
    }
};

TOLVIN_TEST(TestDemoAgency)
#include "tst_demoagency.moc"
