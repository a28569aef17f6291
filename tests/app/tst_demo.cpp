// The demonstration folder: its own settings pointing below it, a workshop held today with two
// periods around the current time, 30 trainees with distinct ID tails, and the refusal to touch
// a folder that is not a demo folder.

#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "base/Constants.h"
#include "app/Demo.h"
#include "base/TDM.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Ten characters: the first must be one of the 26 listed letters and maps to its index plus 10;
// the other nine must be digits.
bool validNationalId(const QString& id)
{
    static const QString letters = u"ABCDEFGHJKLMNPQRSTUVXYWZIO"_s;
    if (id.size() != 10 || !letters.contains(id.at(0)))
        return false;
    // The two-digit letter value counts as tens digit times 1 plus units digit times 9: 'A' gives
    // 10, so 1 + 0 = 1; 'B' gives 11, so 1 + 9 = 10.
    const int value = int(letters.indexOf(id.at(0))) + 10;
    int sum = value / 10 + (value % 10) * 9;
    for (int i = 1; i < 10; ++i) {
        if (!id.at(i).isDigit())
            return false;
        // Digits 1 to 8 weigh 8 down to 1 and the last weighs 1; the ID is valid when the total
        // ends in 0.
        sum += id.at(i).digitValue() * (i < 9 ? 9 - i : 1);
    }
    return sum % 10 == 0;
}

// Minutes since midnight for an HH:MM text, so period bounds compare as numbers.
int minutes(const QString& hhmm)
{
    return TimeTextToMinutes(hhmm);
}

} // namespace

class TestDemo final : public QObject
{
    Q_OBJECT

private slots:
    void periods_data()
    {
        QTest::addColumn<QTime>("now");
        // Times at both ends of the day check that the two periods still fit between 00:00 and
        // 23:59.
        QTest::newRow("morning") << QTime(10, 0);
        QTest::newRow("just after midnight") << QTime(0, 10);
        QTest::newRow("late evening") << QTime(22, 40);
        QTest::newRow("before midnight") << QTime(23, 58);
        QTest::newRow("odd minute") << QTime(13, 7);
    }
    void periods()
    {
        QFETCH(QTime, now);
        const auto [a, b] = DemoPeriods(now);
        // The current time in the same minutes, e.g. 13:07 is 787.
        const int m = now.hour() * 60 + now.minute();
        QVERIFY(minutes(a.start) < minutes(a.end));
        QVERIFY(minutes(a.end) < minutes(b.start));
        QVERIFY(minutes(b.start) < minutes(b.end));
        // 23 * 60 + 59 = 1439 is the day's last minute.
        QVERIFY(minutes(a.start) >= 0 && minutes(b.end) <= 23 * 60 + 59);
        // One of them is under way, so sign-ins are taken at once.
        const bool inA = minutes(a.start) <= m && m <= minutes(a.end);
        const bool inB = minutes(b.start) <= m && m <= minutes(b.end);
        QVERIFY(inA || inB);
    }

    void makeDemo()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"demo"_s);
        const QDateTime now(QDate(2026, 5, 4), QTime(10, 20));
        QString error;
        // A fixed moment, 10:20 on 2026-05-04, so the dates and the period under way are known.
        QVERIFY2(MakeDemo(folder, TestEnv::builtTemplatePath(), now, &error), qPrintable(error));

        // Settings: every data folder lies below the demo folder; photos on.
        const Settings settings(QDir(folder).filePath(Tolvin::IniFileName));
        const QString root = QDir(folder).absolutePath();
        for (const SettingKey& k : {Keys::DataBaseLocationPath, Keys::BackupLocationPath, Keys::LifelongLearningPath,
                                    Keys::ImageFileLocationPath}) {
            const QString path = QDir::fromNativeSeparators(settings.read(k));
            QVERIFY2(path.startsWith(root + u'/'), qPrintable(path));
            QVERIFY(QDir(path).exists());
        }
        QVERIFY(settings.readBool(Keys::PhotoOnSign));
        QVERIFY(QFile::exists(QDir(folder).filePath(Tolvin::TemplateDbFileName)));

        TDM dm(QDir(folder).filePath(Tolvin::TemplateDbFileName));
        QVERIFY(dm.openWorking(QDir(QDir::fromNativeSeparators(settings.read(Keys::DataBaseLocationPath)))
                                   .filePath(Tolvin::WorkingDbFileName)));

        // The workshop is held today.
        QSqlQuery w(dm.Con1());
        QVERIFY(w.exec(u"select CourseId, Echelon, DateStart, DateEnd, Bookin from Courses"_s));
        QVERIFY(w.next());
        // The workshop key is the trimmed CourseId followed by Echelon; Course and Booking rows
        // are matched against it.
        const QString key = w.value(0).toString().trimmed() + w.value(1).toString();
        QCOMPARE(w.value(2).toString(), u"2026/05/04"_s);
        QCOMPARE(w.value(3).toString(), u"2026/05/04"_s);
        QVERIFY(w.value(4).toBool());
        // Untrimmed, CourseId is 11 characters long.
        QCOMPARE(w.value(0).toString().size(), 11); // the course-number length
        // Exactly one workshop.
        QVERIFY(!w.next());

        // Two periods today, the first one under way at 10:20.
        QSqlQuery c(dm.Con1());
        QVERIFY(c.exec(u"select INDEX_KEY, DateStart, TimeStart, TimeEnd from Course order by TimeStart"_s));
        QList<std::pair<QString, QString>> periods;
        while (c.next()) {
            QCOMPARE(c.value(0).toString(), key);
            QCOMPARE(c.value(1).toString(), u"2026/05/04"_s);
            periods.append({c.value(2).toString(), c.value(3).toString()});
        }
        QCOMPARE(periods.size(), 2);
        // Compared as text, which orders correctly because the times are zero-padded HH:MM; 10:20
        // falls inside the first period.
        QVERIFY(periods.at(0).first <= u"10:20"_s && u"10:20"_s <= periods.at(0).second);
        QVERIFY(periods.at(0).second < periods.at(1).first);

        // 30 trainees, every ID valid and its last five characters unique.
        QSqlQuery b(dm.Con1());
        QVERIFY(b.prepare(u"select ID, NAME from Booking where INDEX_KEY = ?"_s));
        b.addBindValue(key);
        QVERIFY(b.exec());
        QSet<QString> tails;
        QSet<QString> names;
        int count = 0;
        while (b.next()) {
            ++count;
            QVERIFY2(validNationalId(b.value(0).toString()), qPrintable(b.value(0).toString()));
            // 30 distinct last-five-character tails among 30 rows means no two trainees share one.
            tails.insert(b.value(0).toString().right(5));
            names.insert(b.value(1).toString());
        }
        QCOMPARE(count, 30);
        QCOMPARE(tails.size(), 30);
        QCOMPARE(names.size(), 30);

        // The visitor's list of tails to type.
        QFile roster(QDir(folder).filePath(DemoRosterFileName()));
        // The roster file must contain every tail.
        QVERIFY(roster.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(roster.readAll());
        for (const QString& tail : tails)
            QVERIFY(text.contains(tail));
    }

    // Running it again gives a fresh demo for the new day, not a second roster.
    void rebuild()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(u"demo"_s);
        QString error;
        QVERIFY(MakeDemo(folder, TestEnv::builtTemplatePath(), QDateTime(QDate(2026, 5, 4), QTime(9, 0)), &error));
        // A second run a day later at 15:00 must replace the first run's data: still 30 bookings
        // and 2 periods, with the new date.
        QVERIFY2(MakeDemo(folder, TestEnv::builtTemplatePath(), QDateTime(QDate(2026, 5, 5), QTime(15, 0)), &error),
                 qPrintable(error));
        TDM dm(QDir(folder).filePath(Tolvin::TemplateDbFileName));
        // The working database is read from data/ below the demo folder.
        QVERIFY(dm.openWorking(QDir(folder).filePath(u"data/"_s + Tolvin::WorkingDbFileName)));
        QCOMPARE(dm.QueryScalar(u"select count(*) from Booking"_s).toInt(), 30);
        QCOMPARE(dm.QueryScalar(u"select count(*) from Course"_s).toInt(), 2);
        QCOMPARE(dm.QueryScalar(u"select DateStart from Courses"_s).toString(), u"2026/05/05"_s);
    }

    // A folder with other content is never taken over.
    void refusesOtherFolder()
    {
        QTemporaryDir tmp;
        QFile ini(tmp.filePath(Tolvin::IniFileName));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A settings file pointing outside the folder makes it not a demo folder.
        ini.write("[Base]\nDataBaseLocationPath=/somewhere/real\n");
        ini.close();
        QString error;
        QVERIFY(!MakeDemo(tmp.path(), TestEnv::builtTemplatePath(), QDateTime::currentDateTime(), &error));
        QVERIFY(!error.isEmpty());
        // The folder still holds only the settings file, so nothing was created, and its text is
        // unchanged.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{Tolvin::IniFileName});
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("/somewhere/real"));
    }
};

TOLVIN_TEST(TestDemo)
#include "tst_demo.moc"
