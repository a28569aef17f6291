#include "Fun/Database.h"
#include "Fun/Settings.h"
#include "Fun/SqlDialect.h"
#include "Fun/Statements.h"
#include "admin/ProgramUpdate.h"
#include "base/UpdateOutcome.h"
#include "stores/SignStore.h"
#include "kiosk/KioskTexts.h"
#include "records/SignBrowser.h"
#include "tests/kiosk/KioskFakes.h"
#include "tests/support/PgServer.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/RivalWriter.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The workshop of the fixture: one course A001 09:00-12:00 today, four trainees; two of them
// share the ID tail 56789, one has letters in its tail.
QString seed(KioskFixture& k, bool bookin = true, const QString& signer = u"外部"_s)
{
    WorkshopData w;
    w.bookin = bookin;
    const QString key = AddWorkshop(*k.env.dm, w);
    RunSql(*k.env.dm, u"update Courses set Signer = ?"_s, {signer});
    AddCourse(*k.env.dm, key);
    if (bookin) {
        AddPerson(*k.env.dm, key, {u"A123456789"_s, u"王小明"_s, u"100001"_s, {}, u"學員"_s});
        AddPerson(*k.env.dm, key, {u"B223456789"_s, u"陳大文"_s, u"100002"_s, {}, u"學員"_s});
        AddPerson(*k.env.dm, key, {u"C100012345"_s, u"林一"_s, u"100003"_s, {}, u"學員"_s});
        AddPerson(*k.env.dm, key, {u"A1234AB12C"_s, u"吳字母"_s, u"100004"_s, {}, u"學員"_s});
        // Another workshop's trainee with the same tail must not be found.
        AddPerson(*k.env.dm, u"1130000000201"_s, {u"D100012345"_s, u"別班"_s, u"200001"_s, {}, u"學員"_s});
    }
    return key;
}

// Activates at 09:00 and chooses "簽到".
// Wraps a photo store: each save waits until released, and notes the thread it runs on.
class HeldPhotoStore final : public PhotoStore
{
public:
    explicit HeldPhotoStore(PhotoStore& inner) : m_inner(inner) {}
    QString savePhoto(const QImage& frame, const SignPhotoInfo& sign) override
    {
        thread = QThread::currentThread();
        entered.release();
        if (!release.tryAcquire(1, 10000))
            return {};
        return m_inner.savePhoto(frame, sign);
    }
    QString lastError() const override { return m_inner.lastError(); }
    QSemaphore entered;
    QSemaphore release;
    std::atomic<QThread*> thread{nullptr};

private:
    PhotoStore& m_inner;
};

void ready(KioskFixture& k, const QTime& at = QTime(9, 0))
{
    QVERIFY(k.activate(at));
    k.desk.kindClick(u"0"_s, true);
    QCOMPARE(k.desk.checkedKind(), u"0"_s);
    k.env.prompter.clear();
}

QString lastSign(KioskFixture& k, const QString& columns)
{
    return k.env.dm->QueryScalar(u"select "_s + columns + u" from PSIO order by RID desc"_s).toString();
}

} // namespace

class TestKioskDesk : public QObject
{
    Q_OBJECT
private slots:
    // Taking up a workshop during its sign-in window chooses "簽到" at once; outside it, none.
    void defaultKindAtStart()
    {
        KioskFixture k;
        seed(k);
        QVERIFY(k.activate(QTime(9, 5)));
        QCOMPARE(k.desk.checkedKind(), u"0"_s);

        // Coming back to the kiosk ends help editing.
        k.env.state.helpEditing = true;
        QVERIFY(k.activate(QTime(9, 6)));
        QVERIFY(!k.env.state.helpEditing);

        KioskFixture early;
        seed(early);
        QVERIFY(early.activate(QTime(7, 0)));
        QCOMPARE(early.desk.checkedKind(), QString());
    }

    void refusals()
    {
        KioskFixture none;
        QVERIFY(none.activate(QTime(9, 0)));
        none.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(none.desk.result().title, u"尚未  講習選定"_s);
        QCOMPARE(none.desk.result().tone, SignResult::Tone::Refused);
        // The readiness line said so before the swipe.
        QVERIFY(!none.desk.ready());
        QCOMPARE(none.desk.readinessText(), u"未就緒：尚未選定講習"_s);

        KioskFixture noCourse;
        const QString key = AddWorkshop(*noCourse.env.dm);
        CourseData a;
        AddCourse(*noCourse.env.dm, key, a);
        a.cno4 = u"B001"_s;
        a.start = u"13:00"_s;
        a.end = u"16:00"_s;
        AddCourse(*noCourse.env.dm, key, a);
        QVERIFY(noCourse.activate(QTime(12, 30)));
        noCourse.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(noCourse.desk.result().title, u"尚未  課程選定"_s);
        QVERIFY(!noCourse.desk.ready());
        QCOMPARE(noCourse.desk.readinessText(), u"未就緒：尚未選定今日課程"_s);

        KioskFixture noKind;
        seed(noKind);
        QVERIFY(noKind.activate(QTime(9, 0)));
        noKind.desk.uncheckKinds();
        noKind.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(noKind.desk.result().title, u"尚未 選擇簽到或簽退 "_s);
        QVERIFY(!noKind.desk.ready());
        QCOMPARE(noKind.desk.readinessText(), u"未就緒：目前不在簽到退時段，請選擇簽到或簽退"_s);
        noKind.desk.kindClick(u"0"_s, true);
        QVERIFY(noKind.desk.ready());
        QCOMPARE(noKind.desk.readinessText(), u"就緒：簽到  A001:法規概論(09:00)  測試講習"_s);
        // On the panel, never in a dialog that waits for a click.
        for (const KioskFixture* k : {&none, &noCourse, &noKind})
            QVERIFY2(k->env.prompter.texts().isEmpty(), qPrintable(k->env.prompter.texts().join(u'\n')));
        QCOMPARE(noKind.signCount(), 0);
        QVERIFY(noKind.sound.played.isEmpty());
    }

    void entryLength_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("four") << u"1234"_s;
        QTest::newRow("six") << u"123456"_s;
        QTest::newRow("nine") << u"C10001234"_s;
    }
    void entryLength()
    {
        QFETCH(QString, entry);
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.entryConfirmed(entry);
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.desk.result().title, u"輸入資料有問題"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
        QCOMPARE(k.signCount(), 0);
    }

    // Tail lookup: one match, two matches, none, the full ID, a full ID that is not in the roster.
    void tailLookup_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("saveKind"); // empty: the default (employee number)
        QTest::addColumn<QString>("stored");   // empty: nothing stored
        QTest::addColumn<QStringList>("popup");
        QTest::addColumn<QString>("error");
        QTest::newRow("one match") << u"12345"_s << QString() << u"100003"_s << QStringList() << QString();
        QTest::newRow("two matches") << u"56789"_s << QString() << QString() << QStringList{u"王小明"_s, u"陳大文"_s}
                                     << QString();
        QTest::newRow("none") << u"99999"_s << QString() << QString() << QStringList()
                              << u"(99999)無此身分證字號"_s;
        QTest::newRow("tail with letters typed in the other case")
            << u"ab12c"_s << QString() << u"100004"_s << QStringList() << QString();
        QTest::newRow("full ID") << u"B223456789"_s << QString() << u"100002"_s << QStringList() << QString();
        QTest::newRow("full ID, lower case") << u"b223456789"_s << QString() << u"100002"_s << QStringList()
                                             << QString();
        QTest::newRow("masked ID") << u"X000012345"_s << QString() << u"100003"_s << QStringList() << QString();
        QTest::newRow("masked ID stored as the roster's ID")
            << u"X000012345"_s << u"身分證遮號"_s << u"C100012345"_s << QStringList() << QString();
        QTest::newRow("unknown full ID") << u"Z999999999"_s << QString() << QString() << QStringList()
                                         << u"(*****99999)無此身分證字號"_s;
    }
    void tailLookup()
    {
        QFETCH(QString, entry);
        QFETCH(QString, saveKind);
        QFETCH(QString, stored);
        QFETCH(QStringList, popup);
        QFETCH(QString, error);
        KioskFixture k;
        if (!saveKind.isEmpty())
            k.env.settings->write(Keys::IdStoreKind, saveKind);
        seed(k);
        ready(k);
        k.desk.entryConfirmed(entry);
        QCOMPARE(lastSign(k, u"IDNO"_s), stored);
        QCOMPARE(k.signCount(), stored.isEmpty() ? 0 : 1);
        QStringList names;
        for (const auto& c : k.desk.popupChoices())
            names.append(c.name);
        QCOMPARE(names, popup);
        QCOMPARE(k.desk.errorVisible(), !error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(k.desk.identification().errorText, error);
            QCOMPARE(k.desk.result().title, error);
            QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
            QCOMPARE(k.sound.played, QStringList{u"TolvinError.wav"_s});
            QVERIFY(k.desk.lines()[0].text.isEmpty());
        }
    }

    // The roster changes between two signs (another PC registers someone): the next tail entry
    // sees the change at once, though the tail map is not checked before the lookup.
    void tailLookupAfterRosterChange_data()
    {
        QTest::addColumn<QString>("added");   // the new person's ID
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored");  // empty: nothing stored
        QTest::addColumn<QStringList>("popup");
        QTest::newRow("a second person with the tail") << u"E100012345"_s << u"12345"_s << QString()
                                                       << QStringList{u"新人"_s, u"林一"_s};
        QTest::newRow("a person with a tail of their own") << u"F100054321"_s << u"54321"_s << u"100009"_s
                                                           << QStringList();
    }
    void tailLookupAfterRosterChange()
    {
        QFETCH(QString, added);
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        QFETCH(QStringList, popup);
        KioskFixture k;
        const QString key = seed(k);
        ready(k);
        k.desk.entryConfirmed(u"12345"_s); // the map is read, 林一 signs in
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100003"_s);
        k.desk.entryConfirmed(u"AB12C"_s); // and used: 吳字母
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100004"_s);
        AddPerson(*k.env.dm, key, {added, u"新人"_s, u"100009"_s, {}, u"學員"_s});
        k.at(QTime(9, 1));
        k.desk.entryConfirmed(entry);
        QStringList names;
        for (const auto& c : k.desk.popupChoices())
            names.append(c.name);
        names.sort();
        QCOMPARE(names, popup);
        QCOMPARE(k.signCount(), stored.isEmpty() ? 2 : 3);
        if (!stored.isEmpty())
            QCOMPARE(lastSign(k, u"IDNO"_s), stored);
        QVERIFY(!k.desk.errorVisible());
    }

    // One result for every swipe: green for a new sign, amber for a repeat with the first time,
    // red for a refusal, which replaces the previous person's success at once.
    void resultPanel()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Stored);
        QCOMPARE(k.desk.result().title, u"林一  簽到"_s);
        QCOMPARE(k.desk.result().detail, u"*****12345  09:00  簽到  A001:法規概論(09:00)"_s);
        QCOMPARE(k.desk.spokenText(), u"林一  簽到"_s);

        k.at(QTime(9, 2));
        k.desk.entryConfirmed(u"C100012345"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Repeat);
        QCOMPARE(k.desk.result().title, u"林一  已簽到 09:00"_s);

        k.desk.entryConfirmed(u"99999"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
        QCOMPARE(k.desk.result().title, u"(99999)無此身分證字號"_s);
        QVERIFY(k.desk.spokenText().isEmpty());
        k.desk.clearResult();
        QVERIFY(!k.desk.result().shown());
        QVERIFY(k.env.prompter.texts().isEmpty());
    }

    // Picking a name in the pop-up list records that person.
    void popupPick()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.desk.popupChoices().size(), 2);
        k.desk.TolvinOK(k.desk.popupChoices().at(1).id);
        QCOMPARE(lastSign(k, u"IDNO || IOWay"_s), u"100002KB"_s);
        QVERIFY(k.desk.popupChoices().isEmpty());
    }

    // The chooser takes no key meant as a new entry: a lone digit of a shown name chooses; the
    // next person's tail cancels it and signs that person; once the panel has ended, a digit
    // chooses nobody.
    void chooserKeys()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.entryConfirmed(u"56789"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Choose);
        QCOMPARE(k.desk.view().choices.size(), 2);
        QCOMPARE(k.signCount(), 0);
        k.desk.entryConfirmed(u"2"_s);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100002"_s);
        QVERIFY(k.desk.popupChoices().isEmpty());

        k.at(QTime(9, 1));
        k.desk.entryConfirmed(u"56789"_s);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.signCount(), 2);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100003"_s);
        QVERIFY(k.desk.popupChoices().isEmpty());

        // The panel ends (its seconds are up): the chooser with it, recording nothing.
        k.desk.entryConfirmed(u"56789"_s);
        k.desk.clearResult();
        QVERIFY(k.desk.popupChoices().isEmpty());
        k.desk.entryConfirmed(u"1"_s);
        QCOMPARE(k.signCount(), 2);
        QCOMPARE(k.desk.result().title, u"輸入資料有問題"_s);

        // A digit beyond the names offered is an entry like any other, and cancels the chooser.
        k.desk.entryConfirmed(u"56789"_s);
        k.desk.entryConfirmed(u"3"_s);
        QCOMPARE(k.signCount(), 2);
        QVERIFY(k.desk.popupChoices().isEmpty());
        QVERIFY(!k.desk.chooseName(0));
    }

    // Trainees read a plain instruction on the strip; the technical text goes to the operator.
    void technicalTextsToOperator_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("technical");
        QTest::newRow("photo of a sign-out") << u"photo"_s << u"簽退已完成，照片未存檔，請告知櫃台"_s
                                             << u"Operation not permitted"_s;
        QTest::newRow("sign refused") << u"sign"_s << u"本次刷卡未存檔，請再刷一次"_s << u"refused by the engine"_s;
        QTest::newRow("walk-in refused") << u"walk-in"_s << u"簽到已完成，名冊未更新，請告知櫃台"_s
                                         << u"database or disk is full"_s;
    }
    void technicalTextsToOperator()
    {
        QFETCH(QString, failure);
        QFETCH(QString, strip);
        QFETCH(QString, technical);
        KioskFixture k;
        k.env.settings->writeBool(Keys::PhotoOnSign, true);
        seed(k, true, failure == u"walk-in"_s ? u"內部"_s : u"外部"_s);
        ready(k);
        if (failure == u"photo"_s) {
            k.photos.failure = technical;
            k.at(QTime(10, 0));
            k.desk.kindClick(u"1"_s, true);
            QCOMPARE(k.desk.checkedKind(), u"1"_s);
        } else if (failure == u"sign"_s) {
            QVERIFY(RefusingTrigger(u"refuse"_s, u"PSIO"_s).install(FixtureDb(*k.env.dm), technical));
        } else {
            k.desk.setSaveColumn(u"CARDID"_s);
            QVERIFY(RefusingTrigger(u"refuse"_s, u"Booking"_s).install(FixtureDb(*k.env.dm), technical));
        }
        k.desk.entryConfirmed(u"12345"_s);
        QVERIFY(k.desk.waitForPhotos(5000)); // a photo's failure is known once it was written
        const KioskView v = k.desk.view();
        QVERIFY(v.errorVisible);
        QCOMPARE(v.errorText, strip);
        for (const QString& shown : {v.errorText, v.result.title, v.result.detail}) {
            QVERIFY2(!shown.contains(technical), qPrintable(shown));
            QVERIFY2(!shown.contains(u"執行失敗"_s), qPrintable(shown));
            QVERIFY2(!shown.contains(u"insert"_s, Qt::CaseInsensitive), qPrintable(shown));
        }
        QVERIFY2(v.errorDetail.contains(technical), qPrintable(v.errorDetail));
        QVERIFY(k.env.prompter.shown().isEmpty());
    }

    // The row of a new sign, its list line, counter and sound.
    void newSign()
    {
        KioskFixture k;
        k.env.settings->write(Keys::ComputerNo, u"07"_s);
        seed(k);
        ready(k);
        k.env.state.ntpVerified = true;
        k.at(QTime(9, 3, 27));
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(lastSign(k, u"DOOR||'|'||IDNO||'|'||IODATE||'|'||IOTIME||'|'||IOTYPE||'|'||IOWay||'|'||NET||'|'||"
                              "INDEX_KEY||'|'||NTP||'|'||COALESCE(Web,'-')"_s),
                 u"07|100003|1130501|090327|0|KB|N|11300000001A00109:00|Y|-"_s);
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一 09:03簽到  "_s);
        QCOMPARE(k.desk.lines()[0].hint, u"100003"_s);
        QCOMPARE(k.desk.lines()[0].color, KindColor(u"0"_s));
        QCOMPARE(k.desk.kindCaption(u"0"_s), u"簽到(1)"_s);
        QCOMPARE(k.sound.played, QStringList{u"TolvinOK.wav"_s});
        QVERIFY(!k.desk.errorVisible());

        // The list keeps the newest nine, newest first.
        for (int i = 0; i < 9; ++i) {
            const QString id = u"E1000"_s + QString::number(10000 + i);
            AddPerson(*k.env.dm, u"1130000000100"_s, {id, u"學員"_s + QString::number(i), QString::number(300000 + i), {}, u"學員"_s});
            k.desk.entryConfirmed(id);
        }
        QCOMPARE(k.desk.lines()[0].hint, u"300008"_s);
        QCOMPARE(k.desk.lines()[8].hint, u"300000"_s);
        QCOMPARE(k.desk.kindCaption(u"0"_s), u"簽到(10)"_s);

        // Without the success sound setting only errors are heard.
        k.env.settings->writeBool(Keys::ManualSuccessSound, false);
        k.desk.GetSetting();
        k.desk.kindClick(u"0"_s, true);
        k.sound.played.clear();
        k.desk.entryConfirmed(u"12345"_s);
        k.desk.entryConfirmed(u"99999"_s);
        QCOMPARE(k.sound.played, QStringList{u"TolvinError.wav"_s});
    }

    // A repeat within five minutes replaces the first photo; after five minutes it does not.
    void duplicateAndRetake_data()
    {
        QTest::addColumn<QTime>("again");
        QTest::addColumn<bool>("retake");
        QTest::newRow("4:59 later") << QTime(9, 4, 59) << true;
        QTest::newRow("5:00 later") << QTime(9, 5, 0) << false;
    }
    void duplicateAndRetake()
    {
        QFETCH(QTime, again);
        QFETCH(bool, retake);
        KioskFixture k;
        k.env.settings->writeBool(Keys::PhotoOnSign, true);
        seed(k);
        ready(k);
        QVERIFY(k.env.state.photoOn);
        k.desk.keypadOpen();
        for (const QString& key : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s})
            k.desk.keypadPress(key);
        QVERIFY(k.desk.waitForPhotos(5000));
        QCOMPARE(k.photos.saved.size(), 1);
        QCOMPARE(k.desk.lines()[0].photo, u"1130000000100"_s + u"100003"_s + u"1130501"_s + u"090000"_s + u"0SC.jpg"_s);

        k.at(again);
        k.desk.entryConfirmed(u"12345"_s);
        QVERIFY(k.desk.waitForPhotos(5000));
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(k.sound.played, (QStringList{u"TolvinOK.wav"_s, u"TolvinDup.wav"_s}));
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一09:00 已簽到"_s);
        QCOMPARE(k.desk.kindCaption(u"0"_s), u"簽到(1)"_s);
        QCOMPARE(k.photos.saved.size(), retake ? 2 : 1);
        if (retake) {
            // Same name as the first photo: its time and its way.
            QCOMPARE(k.photos.saved.last().ioTime, u"090000"_s);
            QCOMPARE(k.photos.saved.last().ioWay, u"SC"_s);
            QCOMPARE(k.desk.lines()[0].photo, k.desk.lines()[1].photo);
        } else {
            QVERIFY(k.desk.lines()[0].photo.isEmpty());
        }
    }

    // A photo that cannot be saved leaves the sign in place and tells the operator why.
    void photoSaveFails()
    {
        KioskFixture k;
        k.env.settings->writeBool(Keys::PhotoOnSign, true);
        seed(k);
        ready(k);
        k.photos.failure = u"disk full"_s;
        k.desk.entryConfirmed(u"12345"_s);
        QVERIFY(k.desk.waitForPhotos(5000));
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一 09:00簽到  "_s);
        QVERIFY(k.desk.lines()[0].photo.isEmpty());
        QVERIFY(k.desk.lines()[0].frame.isNull()); // nothing kept: nothing shown
        QCOMPARE(k.sound.played, QStringList{u"TolvinOK.wav"_s});
        QVERIFY(k.env.prompter.texts().isEmpty());
        QVERIFY(k.desk.errorVisible());
        QCOMPARE(k.desk.identification().errorText, u"簽到已完成，照片未存檔，請告知櫃台"_s);
        QCOMPARE(k.desk.view().errorDetail, u"簽到照片存檔失敗：disk full"_s);

        // Saved again: no message.
        k.photos.failure.clear();
        k.env.prompter.clear();
        k.desk.entryConfirmed(u"A123456789"_s);
        QVERIFY(k.desk.waitForPhotos(5000));
        QCOMPARE(k.photos.saved.size(), 1);
        QVERIFY(k.env.prompter.texts().isEmpty());
    }

    // The photo is written on a thread of its own once the sign is committed: the screen's
    // thread goes on at once and shows the frame it holds; the file's path follows when written,
    // or the red strip when writing failed, and the sign stays stored either way.
    void photoWrittenAfterCommitOffThread_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("written") << QString();
        QTest::newRow("fails") << u"disk full"_s;
    }
    void photoWrittenAfterCommitOffThread()
    {
        QFETCH(QString, failure);
        KioskFixture k;
        k.env.settings->writeBool(Keys::PhotoOnSign, true);
        seed(k);
        k.at(QTime(9, 0));
        HeldPhotoStore held(k.photos);
        k.photos.failure = failure;
        int settled = 0;
        KioskDesk desk(*k.env.ctx, KioskDevices{&k.camera, &k.sound, &held, nullptr, nullptr});
        desk.setPhotosSettled([&settled] { ++settled; });
        QVERIFY(desk.FormActivate());
        desk.kindClick(u"0"_s, true);
        desk.entryConfirmed(u"12345"_s);

        // The store is still held: the sign is committed (another connection sees it) and the
        // line shows the camera's frame, with no file yet.
        QVERIFY(held.entered.tryAcquire(1, 5000));
        {
            QString error;
            QVERIFY2(k.env.workingAddress().open(u"witness"_s, &error), qPrintable(error));
            QCOMPARE(QueryScalarOn(u"select count(*) from PSIO"_s, QSqlDatabase::database(u"witness"_s)).toInt(), 1);
        }
        CloseConnection(u"witness"_s);
        QVERIFY(!desk.lines()[0].frame.isNull());
        QVERIFY(desk.lines()[0].photo.isEmpty());
        QVERIFY(!desk.errorVisible());
        QVERIFY(held.thread != QThread::currentThread());

        held.release.release();
        QVERIFY(desk.waitForPhotos(5000));
        QCOMPARE(k.signCount(), 1);
        if (failure.isEmpty()) {
            QCOMPARE(desk.lines()[0].photo, u"1130000000100"_s + u"100003"_s + u"1130501"_s + u"090000"_s + u"0KB.jpg"_s);
            QVERIFY(!desk.lines()[0].frame.isNull());
            QVERIFY(!desk.errorVisible());
        } else {
            QVERIFY(desk.lines()[0].photo.isEmpty());
            QVERIFY(desk.lines()[0].frame.isNull());
            QVERIFY(desk.errorVisible());
            QCOMPARE(desk.identification().errorText, u"簽到已完成，照片未存檔，請告知櫃台"_s);
            QCOMPARE(desk.view().errorDetail, u"簽到照片存檔失敗："_s + failure);
            QCOMPARE(desk.result().tone, SignResult::Tone::Stored);
        }
        // Without waiting: the result comes through the event loop, and the screen is told.
        QCoreApplication::processEvents();
        settled = 0;
        desk.entryConfirmed(u"A123456789"_s);
        QVERIFY(held.entered.tryAcquire(1, 5000));
        held.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(settled > 0, 5000);
        QCOMPARE(desk.lines()[0].photo.isEmpty(), !failure.isEmpty());
        QCOMPARE(desk.errorVisible(), !failure.isEmpty());
    }

    // Roll calls are recorded at every swipe and have no counter.
    void rollCall()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.kindClick(u"9"_s, true);
        QCOMPARE(k.desk.checkedKind(), u"9"_s);
        k.desk.entryConfirmed(u"12345"_s);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO where IOTYPE = '9'"_s).toInt(), 2);
        QCOMPARE(k.sound.played, (QStringList{u"TolvinOK.wav"_s, u"TolvinOK.wav"_s}));
    }

    void keypad()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.keypadOpen();
        QCOMPARE(k.desk.keypadTitle(), u"螢幕輸入"_s);
        QVERIFY(!k.desk.keypadLetters());
        for (const QString& key : {u"1"_s, u"2"_s, u"9"_s})
            k.desk.keypadPress(key);
        QCOMPARE(k.desk.keypadTitle(), u"129"_s);
        k.desk.keypadPress(u"BackSpace"_s);
        QCOMPARE(k.desk.keypadTitle(), u"12"_s);
        k.desk.keypadPress(u"Clear"_s);
        QCOMPARE(k.desk.keypadTitle(), u"螢幕輸入"_s);
        k.desk.keypadPress(u"1"_s);
        k.desk.keypadPress(u"BackSpace"_s);
        QCOMPARE(k.desk.keypadTitle(), u"螢幕輸入"_s);
        for (const QString& key : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
            k.desk.keypadPress(key);
        QCOMPARE(k.signCount(), 0);
        k.desk.keypadPress(u"5"_s); // the fifth tap submits
        QCOMPARE(lastSign(k, u"IDNO || IOWay"_s), u"100003SC"_s);
        QCOMPARE(k.desk.keypadTitle(), u"螢幕輸入"_s);
        k.env.settings->writeBool(Keys::EmployeeNoHasLetters, true);
        k.desk.GetSetting();
        QVERIFY(k.desk.keypadLetters());
    }

    // Shown identifiers: a national ID never in full, "VID" numbers in full.
    void showId_data()
    {
        QTest::addColumn<QString>("showKind");
        QTest::addColumn<QString>("idno");
        QTest::addColumn<QString>("shown");
        QTest::newRow("employee number") << u"員工編號"_s << u"100003"_s << u"100003"_s;
        QTest::newRow("national ID") << u"身分證字號"_s << u"100003"_s << u"12345"_s;
        QTest::newRow("name") << u"姓名"_s << u"100003"_s << u"林一"_s;
        QTest::newRow("number and name") << u"員工編號:姓名"_s << u"100003"_s << u"100003:林一"_s;
        QTest::newRow("nothing") << u"無"_s << u"100003"_s << QString();
        QTest::newRow("ten characters") << u"員工編號"_s << u"1234567890"_s << u"67890"_s;
        QTest::newRow("VID number") << u"員工編號"_s << u"VID0000042"_s << u"VID0000042"_s;
    }
    void showId()
    {
        QFETCH(QString, showKind);
        QFETCH(QString, idno);
        QFETCH(QString, shown);
        KioskFixture k;
        k.env.settings->write(Keys::IdDisplayKind, showKind);
        seed(k);
        QVERIFY(ExecSqlQuiet(u"update Booking set IDNO = ? where ID = 'C100012345'"_s, FixtureDb(*k.env.dm), {idno}));
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        QVERIFY(k.desk.lines()[0].text.startsWith(shown + u' '));
        QCOMPARE(k.desk.headerText().left(showKind.size() + 4), showKind + u"  姓名"_s);
    }

    // Internal workshops add a walk-in to the roster at an arrival, never at a leave.
    void walkIn()
    {
        KioskFixture k;
        seed(k, true, u"內部"_s);
        ready(k);
        // A save column in which the roster holds nothing for this person.
        k.desk.setSaveColumn(u"CARDID"_s);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select CARDID || NAME || CR_TYPE from Booking where CR_TYPE = '臨時'"_s)
                     .toString(),
                 u"100003林一臨時"_s);
        QVERIFY(ExecSqlQuiet(u"delete from Booking where CR_TYPE = '臨時'"_s, FixtureDb(*k.env.dm)));
        k.desk.kindClick(u"1"_s, true);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from Booking where CR_TYPE = '臨時'"_s).toInt(), 0);
    }

    // A walk-in the roster refuses: the sign stands, the red strip says what was not stored.
    void walkInFailureShown()
    {
        KioskFixture k;
        seed(k, true, u"內部"_s);
        ready(k);
        k.desk.setSaveColumn(u"CARDID"_s);
        QVERIFY(RefusingTrigger(u"refuse"_s, u"Booking"_s).install(FixtureDb(*k.env.dm), u"database or disk is full"_s));
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(lastSign(k, u"IDNO || IOTYPE"_s), u"1000030"_s);
        QVERIFY(k.desk.errorVisible());
        QCOMPARE(k.desk.identification().errorText, u"簽到已完成，名冊未更新，請告知櫃台"_s);
        // For the operator: the cause, then the engine's own text (the server puts "ERROR:" before it).
        const QString detail = k.desk.view().errorDetail;
        QVERIFY(detail.startsWith(u"臨時學員未加入報名資料：磁碟已滿，請清出磁碟空間後再試\n"_s));
        QVERIFY(detail.section(u'\n', 1).contains(u"database or disk is full"_s));
        QVERIFY(k.env.prompter.shown().isEmpty()); // nothing modal on the kiosk
    }

    // Deleting a listed sign finds it under the workshop number.
    void deleteFromList()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        k.at(QTime(9, 1));
        k.desk.entryConfirmed(u"B223456789"_s);
        QCOMPARE(k.signCount(), 2);
        const auto given = [] { return true; };
        // Without the administration password nothing is asked and nothing deleted.
        k.env.prompter.clear();
        QVERIFY(!k.desk.deleteLine(1, [] { return false; }));
        QVERIFY(!k.desk.deleteLine(1, {}));
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(k.signCount(), 2);
        k.env.prompter.setNextAnswer(1); // No
        QVERIFY(!k.desk.deleteLine(1, given));
        QCOMPARE(k.signCount(), 2);
        k.env.prompter.setNextAnswer(0); // Yes
        QVERIFY(k.desk.deleteLine(1, given));
        QCOMPARE(k.env.prompter.lastText(), u"100003 林一 09:00簽到  \n紀錄是否確定刪除?"_s);
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100002"_s);
        QVERIFY(!k.desk.deleteLine(5, given)); // empty line
    }

    // Kiosks sharing a server: the list delete reaches only this kiosk's own signs. Another
    // kiosk's sign of the same person, kind and minute is not offered, and the server lets the
    // kiosk's role delete only the signs of the computer number its delete states.
    void deleteOnlyOwnSignsOnServer()
    {
        if (!PgServer::asKiosk())
            QSKIP("runs on the server as the kiosk role (TOLVIN_TEST_ENGINE=postgres TOLVIN_TEST_ROLE=kiosk)");
        KioskFixture k;
        seed(k);
        ready(k);
        // Kiosk 07 took 林一's sign-in first; this kiosk (00) shows the repeat with that time.
        QVERIFY(ExecSqlQuiet(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                             "values ('07', '100003', '1130501', '090000', '0', 'KB', 'N', '11300000001A00109:00', 'Y')"_s,
                             FixtureDb(*k.env.dm)));
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一09:00 已簽到"_s);
        const auto given = [] { return true; };
        const auto signsOf = [&](const QString& door) {
            return k.env.dm->QueryScalar(u"select count(*) from PSIO where DOOR = ?"_s, {door}).toInt();
        };
        k.env.prompter.clear();
        k.env.prompter.setNextAnswer(0); // Yes, were it asked
        QVERIFY(!k.desk.deleteLine(0, given));
        QVERIFY(k.env.prompter.texts().isEmpty());
        QCOMPARE(signsOf(u"07"_s), 1);

        // Straight to the server as the kiosk's role: nothing without a stated number, and not
        // another number's sign with this one's.
        QSqlDatabase db = k.env.dm->Con1();
        QSqlQuery del(db);
        QVERIFY(del.exec(u"delete from PSIO where IDNO = '100003'"_s));
        QCOMPARE(del.numRowsAffected(), 0);
        QVERIFY(db.transaction());
        QVERIFY(ExecSqlQuiet(u"select set_config('tolvin.door', '00', true)"_s, db));
        QVERIFY(del.exec(u"delete from PSIO where IDNO = '100003'"_s));
        QCOMPARE(del.numRowsAffected(), 0);
        QVERIFY(db.commit());
        QCOMPARE(signsOf(u"07"_s), 1);

        // Its own sign goes, through the list.
        k.at(QTime(9, 1));
        k.desk.entryConfirmed(u"B223456789"_s);
        QCOMPARE(signsOf(u"00"_s), 1);
        k.env.prompter.setNextAnswer(0);
        QVERIFY(k.desk.deleteLine(0, given));
        QCOMPARE(k.env.prompter.lastText(), u"100002 陳大文 09:01簽到  \n紀錄是否確定刪除?"_s);
        QCOMPARE(signsOf(u"00"_s), 0);
        QCOMPARE(signsOf(u"07"_s), 1);
        // The owner is not held by it.
        QVERIFY(ExecSqlQuiet(u"delete from PSIO where DOOR = '07'"_s, FixtureDb(*k.env.dm)));
        QCOMPARE(signsOf(u"07"_s), 0);
    }

    // The sign browser at a kiosk on the server deletes this kiosk's signs; another kiosk's sign
    // stays, and the refusal says whose it is rather than that there is no such sign. A sign
    // that is really gone still says so.
    void browserDeleteOnServer_data()
    {
        QTest::addColumn<QString>("door");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("said");
        QTest::newRow("this kiosk's") << u"00"_s << false << QString();
        QTest::newRow("another kiosk's") << u"07"_s << false
                                         << u"簽到資料未刪除："_s + SignStore::OtherKioskSignText.arg(u"07"_s);
        QTest::newRow("gone already") << u"07"_s << true << u"簽到資料未刪除："_s + NoRowText;
    }
    void browserDeleteOnServer()
    {
        QFETCH(QString, door);
        QFETCH(bool, gone);
        QFETCH(QString, said);
        if (!PgServer::asKiosk())
            QSKIP("runs on the server as the kiosk role (TOLVIN_TEST_ENGINE=postgres TOLVIN_TEST_ROLE=kiosk)");
        KioskFixture k;
        const QString key = seed(k);
        ready(k);
        QVERIFY(ExecSqlQuiet(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                             "values (?, '100003', '1130501', '090000', '0', 'KB', 'N', '11300000001A00109:00', 'Y')"_s,
                             FixtureDb(*k.env.dm), {door}));
        const int rid = k.env.dm->QueryScalar(u"select max(RID) from PSIO"_s).toInt();
        if (gone)
            QVERIFY(ExecSqlQuiet(u"delete from PSIO where RID = ?"_s, FixtureDb(*k.env.dm), {rid}));
        SignBrowser browser(*k.env.ctx);
        browser.setWorkshopKey(key);
        k.env.prompter.clear();
        k.env.prompter.setNextAnswer(0); // Yes
        QCOMPARE(browser.deleteSign(rid), said.isEmpty());
        if (!said.isEmpty())
            QCOMPARE(k.env.prompter.lastText(), said);
        QCOMPARE(k.env.dm->QueryScalar(u"select count(*) from PSIO where RID = ?"_s, {rid}).toInt(),
                 said.isEmpty() || gone ? 0 : 1);
    }

    // Workshops without registration identify people from the person master.
    void withoutRegistration()
    {
        KioskFixture k;
        seed(k, false);
        QVERIFY(ExecSqlQuiet(u"insert into PSPN (ID, NAME, IDNO) values ('F123412345', '周全', '500001')"_s, FixtureDb(*k.env.dm)));
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"500001"_s);
        QCOMPARE(k.desk.lines()[0].text, u"500001 周全 09:00簽到  "_s);
        k.desk.entryConfirmed(u"77777"_s);
        QVERIFY(k.desk.errorVisible());
        QCOMPARE(k.desk.identification().errorText, u"(77777)無此身分證字號"_s);
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(k.sound.played.last(), u"TolvinError.wav"_s);
    }

    // The kiosk keeps the roster's tails between signs; any change to the roster, on its own
    // connection or another, is seen at the next entry.
    void rosterChanges()
    {
        KioskFixture k;
        const QString key = seed(k);
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100003"_s);

        AddPerson(*k.env.dm, key, {u"G100054321"_s, u"新來"_s, u"100009"_s, {}, u"學員"_s});
        k.desk.entryConfirmed(u"54321"_s);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"100009"_s);

        QString error;
        QVERIFY2(k.env.ownerAddress().open(u"rosterScreen"_s, &error), qPrintable(error));
        {
            QSqlDatabase other = QSqlDatabase::database(u"rosterScreen"_s);
            QVERIFY(ExecSqlQuiet(u"update Booking set ID = 'C100077777' where ID = 'C100012345'"_s, other));
            QVERIFY(ExecSqlQuiet(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME) values (?, 'H100066666', '100010', '另一')"_s,
                                 other, {key}));
        }
        CloseConnection(u"rosterScreen"_s);
        k.desk.kindClick(u"1"_s, true);
        k.at(QTime(11, 0));
        k.desk.kindClick(u"1"_s, true);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.desk.identification().errorText, u"(12345)無此身分證字號"_s);
        k.desk.entryConfirmed(u"77777"_s);
        QCOMPARE(lastSign(k, u"IDNO || IOTYPE"_s), u"1000031"_s);
        k.desk.entryConfirmed(u"66666"_s);
        QCOMPARE(lastSign(k, u"IDNO || IOTYPE"_s), u"1000101"_s);
    }

    // A person without the stored identifier is refused instead of signing under an empty one.
    void emptySaveId()
    {
        KioskFixture k;
        seed(k);
        QVERIFY(ExecSqlQuiet(u"update Booking set IDNO = '' where ID = 'C100012345'"_s, FixtureDb(*k.env.dm)));
        ready(k);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.signCount(), 0);
        QVERIFY(k.desk.errorVisible());
        // Said plainly, and the national ID masked.
        QCOMPARE(k.desk.identification().errorText, u"(*****12345)名冊缺員工編號"_s);
        QCOMPARE(k.desk.result().title, u"(*****12345)名冊缺員工編號"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
    }

    // A new installation (no settings file yet) identifies and stores by the national ID, as the
    // settings screen saves it, so a roster imported without employee numbers works at once.
    void newInstallationIdentifier()
    {
        KioskFixture k;
        seed(k);
        QVERIFY(ExecSqlQuiet(u"update Booking set IDNO = ''"_s, FixtureDb(*k.env.dm)));
        ready(k);
        QVERIFY(QFile::remove(k.env.settings->path()));
        k.desk.GetSetting();
        k.desk.kindClick(u"0"_s, true);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(lastSign(k, u"IDNO"_s), u"C100012345"_s);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Stored);
        QVERIFY(!k.desk.lines()[0].text.contains(u"C100012345"_s));
    }

    // The duplicate check and the insert hold the write lock together: while another kiosk
    // writes, nothing is written and nothing is confirmed; afterwards the kiosk holds no lock.
    void oneTransaction()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        {
            QString error;
            QVERIFY2(k.env.workingAddress().open(u"otherKiosk"_s, &error), qPrintable(error));
            QSqlDatabase other = QSqlDatabase::database(u"otherKiosk"_s);
            QSqlQuery q(other);
            const auto holdLock = [&] {
                return q.exec(BeginWriteStatement(other))
                       && LockKeyForTransaction(other, SignStore::PersonDayKey(u"100003"_s, u"1130501"_s));
            };
            QVERIFY(holdLock());
            QElapsedTimer waited;
            waited.start();
            k.desk.entryConfirmed(u"12345"_s);
            // A short wait, then the red panel says plainly that nothing was stored; no dialog.
            QVERIFY2(waited.elapsed() < 3000, qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(k.signCount(), 0);
            QVERIFY(k.desk.lines()[0].text.isEmpty());
            QCOMPARE(k.sound.played, QStringList{u"TolvinError.wav"_s});
            QVERIFY(k.env.prompter.texts().isEmpty());
            QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
            QCOMPARE(k.desk.result().title, u"本次刷卡未存檔，請再刷一次"_s);
            QCOMPARE(k.desk.result().detail, u"請洽櫃台"_s);
            QCOMPARE(k.desk.identification().errorText, u"本次刷卡未存檔，請再刷一次"_s);
            QCOMPARE(k.desk.view().errorDetail, u"資料庫忙碌中（另一台電腦正在寫入）"_s);
            QVERIFY(q.exec(u"ROLLBACK"_s));

            k.desk.entryConfirmed(u"12345"_s);
            QCOMPARE(k.signCount(), 1);
            (void)SetLockWait(other, 1000); // the kiosk must not hold it any more
            QVERIFY(holdLock());
            QVERIFY(q.exec(u"ROLLBACK"_s));
        }
        CloseConnection(u"otherKiosk"_s);
    }

    // Another kiosk of the same file keeps its turn to write past the sign's allowance: the kiosk
    // stores nothing and says the database is busy, as when SQLite's own lock is held; once the
    // turn is free the same swipe is stored.
    void turnHeldPastTheAllowance()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        if (EngineOf(FixtureDb(*k.env.dm)) == SqlEngine::Postgres)
            QSKIP("kiosks on the server wait for the server's locks, not for turns of a file");
        {
            QString error;
            QVERIFY2(k.env.workingAddress().open(u"otherKiosk"_s, &error), qPrintable(error));
            auto turn = std::make_unique<SqliteWriteTurn>(QSqlDatabase::database(u"otherKiosk"_s), 0);
            QVERIFY(turn->taken());
            QElapsedTimer waited;
            waited.start();
            k.desk.entryConfirmed(u"12345"_s);
            QVERIFY2(waited.elapsed() >= SignStore::SignBusyWaitMs - 5 && waited.elapsed() < 3000,
                     qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(k.signCount(), 0);
            QCOMPARE(k.desk.result().tone, SignResult::Tone::Refused);
            QCOMPARE(k.desk.view().errorDetail, u"資料庫忙碌中（另一台電腦正在寫入）"_s);
            turn.reset();
            k.desk.entryConfirmed(u"12345"_s);
            QCOMPARE(k.signCount(), 1);
            QCOMPARE(k.desk.result().tone, SignResult::Tone::Stored);
        }
        CloseConnection(u"otherKiosk"_s);
    }

    // Another kiosk holds the write lock and stores the same sign a second later: this kiosk
    // waits for it, then finds that sign and shows the repeat instead of storing a second one.
    void sameSignFromAnotherKiosk()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        RivalWriter rival(k.env.workingAddress(),
                          {u"100003"_s, u"1130501"_s, u"085958"_s, u"0"_s, u"11300000001A00109:00"_s, u"SC"_s, u"02"_s},
                          1000);
        QVERIFY2(rival.waitUntilLocked(), qPrintable(rival.error()));
        k.desk.entryConfirmed(u"12345"_s);
        QVERIFY2(rival.finish(), qPrintable(rival.error()));
        QCOMPARE(k.signCount(), 1);
        QCOMPARE(lastSign(k, u"DOOR || IOTIME"_s), u"02085958"_s);
        QCOMPARE(k.sound.played, QStringList{u"TolvinDup.wav"_s});
        QVERIFY(!k.desk.errorVisible());
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一08:59 已簽到"_s);
        QVERIFY(k.env.prompter.texts().isEmpty());
    }

    // The same sign stored twice (a download merged another PC's copy of it): a repeat names the
    // first one.
    void repeatNamesTheFirstOfTwoStoredSigns()
    {
        KioskFixture k;
        seed(k);
        ready(k);
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"100003"_s, u"1130501"_s, u"085800"_s, u"0"_s, u"SC"_s);
        AddSign(*k.env.dm, u"11300000001A00109:00"_s, u"100003"_s, u"1130501"_s, u"085900"_s, u"0"_s, u"KB"_s);
        k.at(QTime(9, 2));
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(k.signCount(), 2);
        QCOMPARE(k.desk.result().tone, SignResult::Tone::Repeat);
        QCOMPARE(k.desk.result().title, u"林一  已簽到 08:58"_s);
        QCOMPARE(k.desk.lines()[0].text, u"100003 林一08:58 已簽到"_s);
    }

    void camera()
    {
        // Device -1: no camera for this run, no dialog, no photos.
        KioskFixture minusOne(QStringList{});
        minusOne.env.settings->writeBool(Keys::PhotoOnSign, true);
        minusOne.env.settings->writeInt(Keys::CameraIndex, -1);
        seed(minusOne);
        ready(minusOne);
        QVERIFY(!minusOne.env.state.photoOn);
        QVERIFY(!minusOne.camera.isActive());
        minusOne.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(minusOne.signCount(), 1);
        QVERIFY(minusOne.photos.saved.isEmpty());
        QVERIFY(minusOne.env.prompter.texts().isEmpty());
        QVERIFY(minusOne.activate(QTime(9, 10)));
        QVERIFY(!minusOne.env.state.photoOn);

        // Photos on without a camera: the message, and the program ends.
        KioskFixture noCamera(QStringList{});
        noCamera.env.settings->writeBool(Keys::PhotoOnSign, true);
        QVERIFY(!noCamera.activate(QTime(9, 0)));
        QCOMPARE(noCamera.env.prompter.texts(), QStringList{u"未連接攝影機.\n程式即將結束."_s});

        // Photos off: no camera needed.
        KioskFixture off(QStringList{});
        QVERIFY(off.activate(QTime(9, 0)));
        QVERIFY2(off.env.prompter.texts().isEmpty(), qPrintable(off.env.prompter.texts().join(u'\n')));

        // The configured capture size is applied.
        KioskFixture sized;
        sized.env.settings->writeBool(Keys::PhotoOnSign, true);
        sized.env.settings->write(Keys::VideoSize, u"1280x720"_s);
        QVERIFY(sized.activate(QTime(9, 0)));
        QVERIFY(sized.camera.isActive());
        QCOMPARE(sized.camera.size(), QSize(1280, 720));
    }

    void startupChecks()
    {
        KioskFixture k;
        k.env.settings->write(Keys::IdStoreKind, u"座號"_s);
        k.desk.setArguments(QStringList{u"/opt/Tolvin"_s, u"demo"_s});
        QVERIFY(k.activate(QTime(9, 0)));
        QCOMPARE(k.env.prompter.texts(),
                 (QStringList{u"Parameter 0 = /opt/Tolvin"_s, u"Parameter 1 = demo"_s,
                              u"簽到退識別儲存種類='座號' ,但人員基本資料 版面設定 無此 對應標題 欄位"_s}));
        QVERIFY(!k.env.state.ntpVerified);
    }

    // An update the updater could not install is told at the first activation, once.
    void failedUpdateToldAtStart()
    {
        KioskFixture k;
        UpdateOutcome::RecordFailure(ProgramUpdate::UnpackFolderOf(k.env.dataFolder()), u"無法取代 Tolvin"_s);
        QVERIFY(k.activate(QTime(9, 0)));
        const QStringList first = k.env.prompter.texts().filter(u"上次的版本更新沒有完成"_s);
        QCOMPARE(first.size(), 1);
        QVERIFY2(first.first().contains(u"無法取代 Tolvin"_s), qPrintable(first.first()));
        k.env.prompter.clear();
        QVERIFY(k.activate(QTime(9, 1)));
        QVERIFY(k.env.prompter.texts().filter(u"上次的版本更新沒有完成"_s).isEmpty());
    }

    // With a time server the activation checks the clock ("ST"); a sign carries the result.
    void clockAtActivation()
    {
        KioskFixture k({FakeCamera::DefaultDeviceName()}, true);
        seed(k);
        k.timeServer.setAnswer(QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toUTC());
        ready(k);
        QCOMPARE(k.clockLog(), QStringList{u"STOK"_s});
        QVERIFY(k.env.state.ntpVerified);
        k.desk.entryConfirmed(u"12345"_s);
        QCOMPARE(lastSign(k, u"NTP"_s), u"Y"_s);
    }

    // Clock checks while a kind is chosen: right after the timer starts, then every odd minute.
    void clockSchedule()
    {
        KioskFixture k({FakeCamera::DefaultDeviceName()}, true);
        seed(k);
        k.timeServer.setAnswer(QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toUTC());
        ready(k);
        const auto tick = [&k](const QTime& t) {
            k.at(t);
            k.timeServer.setAnswer(k.env.clock.now().toUTC());
            k.desk.timerTick();
        };
        QCOMPARE(k.clockLog().size(), 1); // "ST"
        tick(QTime(9, 0, 17));
        QCOMPARE(k.clockLog(), (QStringList{u"STOK"_s, u"IOOK"_s}));
        for (const QTime& t : {QTime(9, 0, 18), QTime(9, 2, 0), QTime(9, 3, 1), QTime(9, 3, 0), QTime(9, 11, 0)})
            tick(t);
        QCOMPARE(k.clockLog(), (QStringList{u"STOK"_s, u"IOOK"_s, u"IOOK"_s, u"IOOK"_s}));
        k.desk.uncheckKinds();
        tick(QTime(9, 13, 0));
        QCOMPARE(k.clockLog().size(), 4);
    }
};

TOLVIN_TEST(TestKioskDesk)
#include "tst_kioskdesk.moc"
