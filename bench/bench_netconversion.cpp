// Backup and conversion of the networked database on PostgreSQL over a local socket: 1,000,000
// signs and 20,000 roster rows written into a backup file, then the server upgraded in place (an
// older version row and a missing index on the signs). Prints the time of each part and the
// longest time between two progress reports (the screen repaints on them); exits non-zero when a
// row is missing from the file or the server is not converted.
//
// Usage: bench_netconversion [libpq connection text]
//   default: the test server of TOLVIN_PG_INFO (scripts/pg-test-server.sh start <file>)
// Works in a schema of its own, dropped at the end.

#include "bench/BenchServer.h"
#include "Fun/Database.h"
#include "Fun/Statements.h"
#include "admin/DatabaseConversion.h"
#include "base/NetDatabase.h"
#include "base/TDM.h"
#include "base/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int Signs = 1000000;
constexpr int RosterRows = 20000;

bool fill(const QSqlDatabase& db, QString* error)
{
    return ExecSqlQuiet(u"insert into PSIO (DOOR, IDNO, IODATE, IOTIME, IOTYPE, IOWay, NET, INDEX_KEY, NTP) "
                        "select '01', lpad((s % 20000)::text, 10, '0'), '113' || lpad((s % 400)::text, 4, '0'), "
                        "'090000', (s % 2)::text, 'KB', 'N', '1130000' || lpad((s % 40)::text, 4, '0') || '00A001', "
                        "'N' from generate_series(1, ?) s"_s,
                        db, {Signs}, error)
           && ExecSqlQuiet(u"insert into Booking (INDEX_KEY, ID, IDNO, NAME) select '1130000' || "
                           "lpad((s % 40)::text, 4, '0') || '00', 'A' || lpad(s::text, 9, '0'), "
                           "lpad(s::text, 10, '0'), '學員' || s from generate_series(1, ?) s"_s,
                           db, {RosterRows}, error)
           && ExecSqlQuiet(u"update sys_code set CODE_SEQ = '19990101' where CODE_TYPE = 'DBVersion'"_s, db, {}, error)
           && ExecSqlQuiet(u"drop index IX_PSIO_Match"_s, db, {}, error)
           && ExecSqlQuiet(u"analyze"_s, db, {}, error);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchSchemaOnServer schema(argc, argv, u"bench_netconv_"_s);
    if (!schema.ok())
        return 2;
    const QString& connection = schema.connection;
    QString error;
    int rc = 0;
    {
        QTemporaryDir dir;
        const QString templateFile = dir.filePath(u"SampleSignIO.mdb"_s);
        QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), templateFile);
        TDM dm(templateFile);
        QElapsedTimer t;
        t.start();
        if (!dm.openWorkingNet(connection, &error) || !PrepareNetDatabase(dm.ConSample(), dm.Con1(), &error)
            || !fill(dm.Con1(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            rc = 2;
        }
        if (rc == 0) {
            std::printf("filled %d signs, %d roster rows in %.1f s\n", Signs, RosterRows, t.elapsed() / 1000.0);
            QElapsedTimer sinceLast;
            qint64 longestGap = 0;
            QString longestAt;
            QString shown; // what the screen shows until the next report
            qint64 backupEnd = -1;
            DatabaseConversion conversion(DatabaseConversion::FilesFor(dir.path(), templateFile),
                                          [&](const ConversionProgress& p) {
                                              if (sinceLast.isValid() && sinceLast.elapsed() > longestGap) {
                                                  longestGap = sinceLast.elapsed();
                                                  longestAt = shown;
                                              }
                                              sinceLast.start();
                                              shown = p.tableText();
                                              if (backupEnd < 0 && p.stage != ConversionProgress::Stage::Backup)
                                                  backupEnd = t.elapsed();
                                          });
            const QString backupFile = dir.filePath(u"Backup/20240501090000_SignIoBackup.mdb"_s);
            t.start();
            const auto result = conversion.run(dm, backupFile, false);
            const qint64 total = t.elapsed();
            if (!result.ok) {
                std::fprintf(stderr, "conversion failed: %s\n", qPrintable(result.message));
                rc = 1;
            } else {
                const QString file = u"backup-file"_s;
                qint64 inFile = -1;
                if (OpenSqliteConnection(file, backupFile, &error))
                    inFile = QueryScalarOn(u"select count(*) from PSIO"_s, QSqlDatabase::database(file, false)).toLongLong();
                CloseConnection(file);
                const QString version = QueryScalarOn(DatabaseVersionQuery(), dm.Con1()).toString();
                const QString wanted = QueryScalarOn(DatabaseVersionQuery(), dm.ConSample()).toString();
                std::printf("backup into the file: %.1f s (%lld signs in it, %.1f MB)\n", backupEnd / 1000.0,
                            static_cast<long long>(inFile), QFileInfo(backupFile).size() / 1e6);
                std::printf("conversion on the server: %.1f s (version %s)\n", (total - backupEnd) / 1000.0,
                            qPrintable(version));
                std::printf("longest time without a progress report: %lld ms while \"%s\" was shown\n",
                            static_cast<long long>(longestGap), qPrintable(longestAt));
                if (inFile != Signs || version != wanted)
                    rc = 1;
            }
            std::printf("%s\n", rc == 0 ? "PASS" : "FAIL");
        }
    }
    return rc;
}
