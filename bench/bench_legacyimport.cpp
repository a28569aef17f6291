// Import of an old Access (Jet 4) database with 1,000,000 signs and 20,000 roster rows into a
// working database, as "Tolvin --import-legacy" does it. The Jet file is written first by the
// tests' own writer (its usage map rows then span many pages). Measures the whole run, the
// longest time between two progress reports and the peak memory of the import alone; prints
// the machine's load beside them. Exits non-zero when the run takes 120 s or more, memory
// reaches 300 MB, or a row is missing afterwards.
//
// Usage: bench_legacyimport [folder]   (default: a temporary folder, removed afterwards)

#include "Fun/Statements.h"
#include "admin/LegacyImport.h"
#include "base/TDM.h"
#include "bench/BenchFolder.h"
#include "tests/support/JetWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Signs = 1000000;
constexpr qint64 RosterRows = 20000;
constexpr int Workshops = 40;

QString workshopKey(qint64 w)
{
    return u"X00120240%1"_s.arg(w, 2, 10, QChar(u'0'));
}

QString idOf(qint64 person)
{
    return u"A1%1"_s.arg(person, 8, 10, QChar(u'0'));
}

// Peak resident memory since the last reset, in MB.
double peakMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Processor time of this process so far, in seconds: on a loaded machine the wall time says
// more about the others than about the import.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QString load()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : u"?"_s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    BenchFolder folder;
    if (!folder.prepare(root, QStringLiteral(TOLVIN_TEMPLATE_PATH)))
        return 2;

    QList<JetFixture::Table> tables = JetFixture::TablesLike(folder.templateFile, {u"Course.Hours"_s});
    tables.removeIf([](const JetFixture::Table& t) { return t.name == u"sys_ini"_s; });
    JetFixture::Table& psio = *JetFixture::Find(tables, u"PSIO"_s);
    psio.rowCount = Signs;
    psio.row = [](qint64 i) {
        // DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, Web, INDEX_KEY, RID, RID2, SEATS, NTP
        return QList<QVariant>{u"01"_s, idOf(i % RosterRows), u"11305%1"_s.arg(1 + i % 28, 2, 10, QChar(u'0')),
                               u"%1"_s.arg(80000 + i % 90000, 6, 10, QChar(u'0')), QString::number(1 + i % 2), u"K"_s,
                               u"0"_s, i % 3 ? QVariant(u""_s) : QVariant(), QString(workshopKey(i % Workshops) + u"A00109:00"_s),
                               i + 1, QVariant(), u"第%1排"_s.arg(i % 30), QVariant()};
    };
    JetFixture::Table& booking = *JetFixture::Find(tables, u"Booking"_s);
    booking.rowCount = RosterRows;
    booking.row = [&booking](qint64 i) {
        QList<QVariant> v(booking.columns.size());
        auto set = [&](const QString& name, const QVariant& value) {
            for (int c = 0; c < booking.columns.size(); ++c)
                if (booking.columns.at(c).name == name)
                    v[c] = value;
        };
        set(u"RID"_s, i + 1);
        set(u"INDEX_KEY"_s, workshopKey(i % Workshops));
        set(u"ID"_s, idOf(i));
        set(u"IDNO"_s, u"E%1"_s.arg(i, 6, 10, QChar(u'0')));
        set(u"NAME"_s, u"學員%1"_s.arg(i));
        set(u"Score"_s, u""_s);
        return v;
    };
    JetFixture::Table& courses = *JetFixture::Find(tables, u"Courses"_s);
    for (int w = 0; w < Workshops; ++w) {
        QList<QVariant> v(courses.columns.size());
        v[0] = w + 1;
        v[1] = workshopKey(w);
        v[2] = u"00"_s;
        v[3] = u"講習%1"_s.arg(w);
        courses.rows.append(v);
    }

    const QString jetFile = root + u"/old-SignIO.mdb"_s;
    QElapsedTimer writing;
    writing.start();
    QString error;
    if (!JetFixture::Write(jetFile, tables, {}, &error)) {
        std::fprintf(stderr, "writing the Jet file failed: %s\n", qPrintable(error));
        return 2;
    }
    std::printf("Jet file written: %.1f MB in %.1f s\n", double(QFile(jetFile).size()) / 1e6, double(writing.elapsed()) / 1000.0);

    const QString loadBefore = load();
    resetPeak();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer run;
    run.start();
    qint64 lastReport = 0;
    qint64 longestGap = 0;
    qint64 reports = 0;
    QString lastStage;
    LegacyImport importer({jetFile, folder.data, folder.templateFile, folder.data + u"/Backup/before-import.mdb"_s},
                        [&](const ConversionProgress& p) {
                            const qint64 now = run.elapsed();
                            longestGap = std::max(longestGap, now - lastReport);
                            lastReport = now;
                            ++reports;
                            const QString stage = p.tableText().trimmed();
                            if (stage != lastStage) {
                                std::printf("%7.1f s  %s\n", double(now) / 1000.0, qPrintable(stage));
                                lastStage = stage;
                            }
                        });
    const LegacyImport::Result result = importer.run();
    const qint64 elapsed = run.elapsed();
    const double peak = peakMb();
    const double cpu = cpuSeconds() - cpuBefore;
    const QString loadAfter = load();
    std::printf("%s\n", qPrintable(LegacyImport::ReportText(result)));

    qint64 signs = -1;
    qint64 roster = -1;
    {
        TDM dm(folder.templateFile);
        if (dm.openWorking(folder.workingFile)) {
            signs = QueryScalarOn(u"select count(*) from PSIO"_s, dm.Con1()).toLongLong();
            roster = QueryScalarOn(u"select count(*) from Booking"_s, dm.Con1()).toLongLong();
        }
    }
    std::printf("import: %.1f s (processor time %.1f s), longest gap between progress reports %lld ms (%lld reports), peak memory %.0f MB\n",
                double(elapsed) / 1000.0, cpu, static_cast<long long>(longestGap), static_cast<long long>(reports), peak);
    std::printf("signs %lld of %lld, roster %lld of %lld\n", static_cast<long long>(signs), static_cast<long long>(Signs),
                static_cast<long long>(roster), static_cast<long long>(RosterRows));
    std::printf("load average before: %s, after: %s, cores: %d\n", qPrintable(loadBefore), qPrintable(loadAfter),
                QThread::idealThreadCount());
    const bool ok = result.ok && signs == Signs && roster == RosterRows && elapsed < 120000 && peak < 300;
    return ok ? 0 : 1;
}
