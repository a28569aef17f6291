/*
 * Checks the store layer against a fresh test database per case. It covers how a StoreResult
 * carries a value or a StoreError and renders its text, and that a walk-in is added once per
 * workshop key. It also checks that the time log keeps written order while filtering by text, and
 * that layout captions resolve in both directions. Each database test builds its own TestEnv and
 * reaches the stores through env.dm->Con1(). A refusal is provoked by installing a RefusingTrigger
 * on the target table; the tests then expect the store's own message, the engine's text inside
 * error().engine, and no row written.
 */
#include "base/TDM.h"
#include "stores/CodeStore.h"
#include "stores/RosterStore.h"
#include "stores/StoreResult.h"
#include "stores/TimeLogStore.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestStores : public QObject
{
    Q_OBJECT
private slots:
    // Expected text(): the message alone when the engine text is empty or only whitespace,
    // otherwise the message, a newline, then the engine text.
    void resultText_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("engine text on its own line") << u"disk is full"_s << u"報名資料未儲存\ndisk is full"_s;
        QTest::newRow("no engine text") << QString() << u"報名資料未儲存"_s;
        QTest::newRow("blank engine text") << u"  \n"_s << u"報名資料未儲存"_s;
    }
    void resultText()
    {
        QFETCH(QString, engine);
        QFETCH(QString, shown);
        // A result built from a StoreError is not ok, so valueOr falls back to the given 7.
        const StoreResult<int> r = StoreError{u"報名資料未儲存"_s, engine};
        QVERIFY(!r.ok());
        QCOMPARE(r.error().text(), shown);
        QCOMPARE(r.valueOr(7), 7);
    }

    void resultValue()
    {
        const StoreResult<QString> r = u"VID0000001"_s;
        QVERIFY(r.ok());
        QCOMPARE(*r, u"VID0000001"_s);
        QCOMPARE(r.valueOr(u"x"_s), u"VID0000001"_s);
        // A default-built StoreResult<void> counts as success; the failed one is tested through
        // its bool conversion, and its engine field holds the second StoreError member.
        const StoreResult<void> done;
        QVERIFY(done.ok());
        const StoreResult<void> failed = StoreError{u"報名資料未刪除"_s, u"locked"_s};
        QVERIFY(!failed);
        QCOMPARE(failed.error().engine, u"locked"_s);
    }

    // A walk-in joins the workshop's registrations once; a refused insert comes back as an error.
    void walkInOnce()
    {
        TestEnv env;
        const RosterStore roster(env.dm->Con1());
        const QString key = u"11300000100"_s;
        QVERIFY(roster.addWalkIn(u"ID"_s, u"A123456789"_s, u"王小明"_s, key).ok());
        // Adding the same ID under the same key again still succeeds, and the count below stays 1:
        // a duplicate walk-in is accepted without a second row.
        QVERIFY(roster.addWalkIn(u"ID"_s, u"A123456789"_s, u"王小明"_s, key).ok());
        QCOMPARE(roster.countById({true, key}, u"A123456789"_s), 1);
        // The same ID counts zero under another workshop key, so the check is per key.
        QCOMPARE(roster.countById({true, u"11300000200"_s}, u"A123456789"_s), 0);

        QVERIFY(RefusingTrigger(u"refuse"_s, u"Booking"_s).install(env.dm->Con1(), u"disk is full"_s));
        const StoreResult<void> refused = roster.addWalkIn(u"ID"_s, u"B123456789"_s, u"李小華"_s, key);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().message, u"臨時學員未加入報名資料"_s);
        QVERIFY2(refused.error().engine.contains(u"disk is full"_s), qPrintable(refused.error().engine));
        // The refused insert leaves no row behind.
        QCOMPARE(roster.countById({true, key}, u"B123456789"_s), 0);
    }

    // The clock log reads back in the order it was written, not by its text (a clock turned back
    // writes an earlier text later); a refused write comes back as an error.
    void timeLogOrderAndRefusal()
    {
        TestEnv env;
        const TimeLogStore log(env.dm->Con1());
        QVERIFY(log.add(u"240502090000"_s, u"SNTPOK"_s).ok());
        QVERIFY(log.add(u"240503080000"_s, u"SNTPERR"_s).ok());
        // The third entry's text sorts before the second's, so only written order makes it last().
        QVERIFY(log.add(u"240502100000"_s, u"SNTPOK"_s).ok());
        QCOMPARE(log.last(), u"240502100000"_s);
        const StoreResult<QStringList> after = log.after(u"240502"_s);
        QVERIFY(after.ok());
        QCOMPARE(*after, (QStringList{u"240502090000"_s, u"240503080000"_s, u"240502100000"_s}));
        // after() keeps entries whose text is greater than the argument, in written order.
        // "240502" precedes all three; "240502095959" drops only the 090000 entry.
        QCOMPARE(log.after(u"240502095959"_s).valueOr({}), (QStringList{u"240503080000"_s, u"240502100000"_s}));

        QVERIFY(RefusingTrigger(u"refuse"_s, u"TimeLog"_s).install(env.dm->Con1(), u"disk is full"_s));
        const StoreResult<void> refused = log.add(u"240504080000"_s, u"SNTPOK"_s);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().message, u"校時紀錄未寫入"_s);
        QVERIFY2(refused.error().engine.contains(u"disk is full"_s), qPrintable(refused.error().engine));
        // A refused write leaves last() unchanged.
        QCOMPARE(log.last(), u"240502100000"_s);
    }

    // The roster's layout rows: a column's caption whatever the case of its name, and back from
    // a caption to the column.
    void codeLayout()
    {
        TestEnv env;
        const CodeStore codes(env.dm->Con1());
        QCOMPARE(codes.layoutCaption(u"idno"_s), u"員工編號"_s);
        // The column name matches whatever its case; an unknown column yields an empty QString.
        QCOMPARE(codes.layoutCaption(u"IDNO"_s), u"員工編號"_s);
        QCOMPARE(codes.layoutCaption(u"NoSuchColumn"_s), QString());
        QVERIFY(codes.layoutHasCaption(u"身分證字號"_s));
        // Only captions are searched, and "ID" is not a caption in the fixture.
        QVERIFY(!codes.layoutHasCaption(u"ID"_s));
        QCOMPARE(codes.layoutColumn(u"卡片序號"_s), u"CARDID"_s);
        const QList<QPair<QString, QString>> subjects = codes.codes(u"課程科目X"_s);
        QVERIFY(subjects.size() >= 3);
        QCOMPARE(subjects.first(), (QPair<QString, QString>{u"A001"_s, u"公務倫理與廉政"_s}));
    }
};

TOLVIN_TEST(TestStores)
#include "tst_stores.moc"
