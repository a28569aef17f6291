// The kiosk on the networked database: PostgreSQL over a local socket with 1,000,000 signs and
// 20,000 roster rows. Measures TolvinOK for a typed five-character entry, then two kiosk
// processes signing 2,000 entries each at once over the same 500 people (no duplicate may be
// stored). Prints the figures; exits non-zero when a target is missed.
//
// Usage: bench_netdb [libpq connection text]
//   default: the test server of TOLVIN_PG_INFO (scripts/pg-test-server.sh start <file>)
// Works in a schema of its own, dropped at the end.

#include "bench/BenchPercentile.h"
#include "bench/BenchServer.h"
#include "Fun/Clock.h"
#include "tests/support/SettableClock.h"
#include "Fun/Database.h"
#include "Fun/DateText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppState.h"
#include "app/TDM.h"
#include "app/WorkingDatabase.h"
#include "kiosk/KioskDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Signs = 1000000;
constexpr int RosterRows = 20000;
constexpr int ServedTrainees = 2000;
constexpr int Rounds = 2000;
constexpr int RacePeople = 500;
constexpr int RaceEntries = 2000;

// Workshop 0 is held today with the served trainees; the other rows and every sign belong to 39
// older workshops. Filled on the server in a few statements.
bool fill(const QSqlDatabase& db)
{
    const QStringList statements = {
        u"insert into Courses (CourseId, Echelon, Course, DateStart, DateEnd, DateBet, TimeStart, TimeEnd, Bookin, "
        "SignType, Signer) select '1130000' || lpad(w::text, 4, '0'), '00', '講習' || w, "
        "to_char(date '2024-05-01' - 7 * w, 'YYYY/MM/DD'), to_char(date '2024-05-01' - 7 * w, 'YYYY/MM/DD'), '1', "
        "'09:00', '17:00', true, '110000', '外部' from generate_series(0, 39) w"_s,
        u"insert into Course (INDEX_KEY, Subject, CNo4, DateStart, TimeStart, TimeEnd, Hours) select "
        "'1130000' || lpad(w::text, 4, '0') || '00', '法規', 'A001', to_char(date '2024-05-01' - 7 * w, "
        "'YYYY/MM/DD'), '09:00', '17:00', 8 from generate_series(0, 39) w"_s,
        u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) select '1130000000000', 'A1000' || "
        "lpad(p::text, 5, '0'), '00' || lpad(p::text, 5, '0'), '學員' || p, '逐筆' from generate_series(0, 1999) p"_s,
        u"insert into Booking (INDEX_KEY, ID, IDNO, NAME, CR_TYPE) select '1130000' || lpad(w::text, 4, '0') || "
        "'00', 'A1' || lpad(w::text, 3, '0') || lpad(p::text, 5, '0'), lpad(w::text, 2, '0') || "
        "lpad(p::text, 5, '0'), '學員' || p, '逐筆' from generate_series(1, 39) w, generate_series(0, 461) p"_s,
        u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) select '00', "
        "lpad((1 + i % 39)::text, 2, '0') || lpad(((i / 39) % 462)::text, 5, '0'), "
        "lpad((extract(year from d) - 1911)::text, 3, '0') || to_char(d, 'MMDD'), '090000', ((i / 18018) % 2)::text, "
        "'KB', 'N', '1130000' || lpad((1 + i % 39)::text, 4, '0') || '00A00109:00', 'Y' from "
        "(select i, date '2024-05-01' - 1 - (i / 36036) % 700 as d from generate_series(0, 999999) i) s"_s,
        u"analyze"_s,
    };
    for (const QString& s : statements) {
        QString error;
        if (!ExecSqlQuiet(s, db, {}, &error)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchSchemaOnServer schema(argc, argv, u"bench_"_s);
    if (!schema.ok())
        return 2;
    const QString& text = schema.connection;
    QString error;

    QTemporaryDir temp;
    const AppPaths paths(temp.path());
    QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), paths.templateFile());
    QFile::setPermissions(paths.templateFile(), QFile::ReadOwner | QFile::WriteOwner);
    Settings settings(paths.iniFile());
    for (const SettingKey& k : {Keys::DataBaseLocationPath, Keys::BackupLocationPath, Keys::LifelongLearningPath,
                                Keys::ImageFileLocationPath})
        settings.write(k, QDir::toNativeSeparators(temp.path() + u"/data"_s));
    settings.write(Keys::UseNetDB, u"True"_s);
    settings.write(Keys::NetDBConnection, text);
    AppState state;
    SettableClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    ScriptedPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};
    int rc = 0;
    {
        if (!OpenWorkingDatabase(ctx).opened) {
            std::fprintf(stderr, "%s\n", qPrintable(prompter.texts().join(u" | "_s)));
            return 2;
        }
        QElapsedTimer t;
        t.start();
        if (!fill(dm.Con1()))
            return 2;
        std::printf("database: %lld signs, %lld roster rows (filled in %.1f s)\n",
                    dm.QueryScalar(u"select count(*) from PSIO"_s).toLongLong(),
                    dm.QueryScalar(u"select count(*) from Booking"_s).toLongLong(), double(t.elapsed()) / 1000.0);

        KioskDesk desk(ctx, KioskDevices{});
        desk.FormActivate();
        desk.kindClick(u"0"_s, true);
        std::vector<double> sign;
        for (int n = 0; n < Rounds; ++n) {
            clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0).addSecs(n)));
            QElapsedTimer s;
            s.start();
            desk.entryConfirmed(u"0"_s + PadNumber(n, 4));
            sign.push_back(double(s.nsecsElapsed()) / 1e6);
            if (desk.errorVisible() || desk.lines()[0].hint != u"00"_s + PadNumber(n, 5)) {
                std::fprintf(stderr, "sign %d was not recorded: %s %s %s | %s\n", n,
                             qPrintable(desk.lines()[0].hint), qPrintable(desk.result().title),
                             qPrintable(desk.identification().errorText), qPrintable(prompter.texts().join(u" | "_s)));
                return 2;
            }
        }

        // Two kiosk processes, 2,000 sign-outs each over the same 500 people, in their own orders.
        const QString start = temp.filePath(u"start"_s);
        QProcess kiosks[2];
        for (int k = 0; k < 2; ++k) {
            QFile entries(temp.filePath(u"entries%1.txt"_s.arg(k)));
            if (!entries.open(QIODevice::WriteOnly))
                return 2;
            QRandomGenerator random(quint32(k + 1));
            for (int i = 0; i < RaceEntries; ++i)
                entries.write((u"0"_s + PadNumber(random.bounded(RacePeople), 4)).toUtf8() + '\n');
            entries.close();
            kiosks[k].start(QStringLiteral(TOLVIN_KIOSKRACE_PATH),
                            {paths.programFolder(), start, entries.fileName(), u"12:00:00"_s, u"1"_s});
            if (!kiosks[k].waitForReadyRead(120000))
                return 2;
            kiosks[k].readLine();
        }
        QFile(start).open(QIODevice::WriteOnly);
        std::vector<double> race;
        int failed = 0;
        for (QProcess& k : kiosks) {
            k.waitForFinished(600000);
            for (const QByteArray& line : k.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() == 3) {
                    race.push_back(f[1].toDouble());
                    failed += f[2] == "err";
                }
            }
        }
        const qint64 stored = dm.QueryScalar(u"select count(*) from PSIO where IOTYPE = '1' and IODATE = '1130501'"_s)
                                  .toLongLong();
        const qint64 people = dm.QueryScalar(u"select count(distinct IDNO) from PSIO where IOTYPE = '1' and IODATE = "
                                             "'1130501'"_s)
                                  .toLongLong();

        std::printf("TolvinOK on PostgreSQL (typed 5 characters, %d signs): median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    Rounds, Percentile(sign, 0.5), Percentile(sign, 0.99), Percentile(sign, 1.0));
        std::printf("two kiosks, %zu entries over %d people: median %.2f ms, p99 %.2f ms; %lld signs stored for %lld "
                    "people, %d failed\n",
                    race.size(), RacePeople, Percentile(race, 0.5), Percentile(race, 0.99), stored, people, failed);
        bool ok = true;
        const auto target = [&ok](bool met, const char* what) {
            std::printf("%s %s\n", met ? "met   " : "MISSED", what);
            ok = ok && met;
        };
        target(Percentile(sign, 0.5) < 5.0, "TolvinOK median < 5 ms");
        target(Percentile(sign, 0.99) < 20.0, "TolvinOK p99 < 20 ms");
        target(stored == people && failed == 0 && race.size() == 2 * RaceEntries, "two kiosks: no duplicate");
        target(Percentile(race, 0.99) < 20.0, "two kiosks: p99 < 20 ms");
        rc = ok ? 0 : 1;
        dm.closeWorking();
    }
    return rc;
}
