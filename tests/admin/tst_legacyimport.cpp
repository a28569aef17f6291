// The import of the old program's Access (Jet) database: fixtures written by our own writer are
// first read back by mdbtools' mdb-export, so a wrong fixture cannot make a wrong import look
// right; then the import carries them into the working database with the conversion's rules.

#include "Fun/Prompter.h"
#include "Fun/Statements.h"
#include "admin/JetReader.h"
#include "admin/LegacyImport.h"
#include "app/Constants.h"
#include "app/WorkingDatabase.h"
#include "tests/support/JetWriter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using JetFixture::Table;
using JetFixture::Version;

// Lets Version serve as a QTest data column.
Q_DECLARE_METATYPE(JetFixture::Version)

namespace {

// A default QVariant, which is null; it fills NULL cells in the fixture rows.
const QVariant N; // NULL

// A row by position, used for the table defined here whose column order is known.
QList<QVariant> row(std::initializer_list<QVariant> values)
{
    return QList<QVariant>(values);
}

// Values by column name; columns not named stay NULL.
QList<QVariant> rowOf(const Table& t, const QHash<QString, QVariant>& values)
{
    QList<QVariant> out;
    // The row follows t.columns. Keys in values that are not column names are ignored.
    for (const JetFixture::Column& c : t.columns)
        out.append(values.value(c.name));
    return out;
}

// The template's tables with a few rows of each kind: Chinese text, NULL and empty text, yes/no,
// memo, integers and reals; a column and a table the template does not know; a row without RID.
QList<Table> siteTables(const QString& templateFile)
{
    QList<Table> tables = JetFixture::TablesLike(templateFile, {u"Course.Hours"_s});
    tables.removeIf([](const Table& t) { return t.name == u"sys_ini"_s; });
    Table& psio = *JetFixture::Find(tables, u"PSIO"_s);
    // Two columns the template lacks. The import must list them as unknown columns, not carry
    // them.
    psio.columns.append({u"Remark"_s, JetFixture::Text, 20});
    psio.columns.append({u"SignedAt"_s, JetFixture::DateTime});
    // addDays(-40000) puts the third row about 109 years earlier, far outside the other dates.
    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30, 15));
    psio.rows = {
        rowOf(psio, {{u"DOOR"_s, u"01"_s}, {u"IDNO"_s, u"A123456789"_s}, {u"IODATE"_s, u"1130501"_s}, {u"IOTIME"_s, u"083015"_s},
                     {u"IOTYPE"_s, u"1"_s}, {u"IOWay"_s, u"K"_s}, {u"NET"_s, u"0"_s}, {u"Web"_s, u""_s},
                     {u"INDEX_KEY"_s, u"X0012024001A00109:00"_s}, {u"RID"_s, 1}, {u"SEATS"_s, u"A-1"_s},
                     {u"Remark"_s, u"補登"_s}, {u"SignedAt"_s, at}}),
        rowOf(psio, {{u"DOOR"_s, u"02"_s}, {u"IDNO"_s, u"B22"_s}, {u"IODATE"_s, u"1130501"_s}, {u"IOTIME"_s, u"173000"_s},
                     {u"IOTYPE"_s, u"2"_s}, {u"NET"_s, u""_s}, {u"INDEX_KEY"_s, u"X0012024001A00109:00"_s}, {u"RID"_s, 2},
                     {u"RID2"_s, 7}, {u"SEATS"_s, u"第一排"_s}, {u"NTP"_s, u""_s}}),
        rowOf(psio, {{u"DOOR"_s, u""_s}, {u"IDNO"_s, u"C'3 \"q\""_s}, {u"IODATE"_s, u"1130502"_s}, {u"RID"_s, 3},
                     {u"RID2"_s, -5}, {u"SEATS"_s, u"ASCII 含中文"_s}, {u"SignedAt"_s, at.addDays(-40000)}}),
    };
    Table& courses = *JetFixture::Find(tables, u"Courses"_s);
    courses.rows = {
        rowOf(courses, {{u"RID"_s, 1}, {u"CourseId"_s, u"X0012024001"_s}, {u"Echelon"_s, u"01"_s},
                        {u"Course"_s, u"勞工安全衛生講習"_s}, {u"DateStart"_s, u"2024/05/01"_s}, {u"Bookin"_s, true},
                        {u"Score"_s, false}, {u"Teacher"_s, u"王小明"_s},
                        {u"CourseContent"_s, u"第一行\n第二行 ASCII mixed"_s}}),
        rowOf(courses, {{u"RID"_s, 2}, {u"CourseId"_s, u"X0012024002"_s}, {u"Course"_s, u""_s}, {u"Bookin"_s, false},
                        {u"Score"_s, true}, {u"CourseContent"_s, u""_s}}),
    };
    Table& course = *JetFixture::Find(tables, u"Course"_s);
    course.rows = {
        rowOf(course, {{u"RID"_s, 1}, {u"INDEX_KEY"_s, u"X0012024001"_s}, {u"Subject"_s, u"職業安全"_s}, {u"CNo4"_s, u"A001"_s},
                       {u"DateStart"_s, u"2024/05/01"_s}, {u"TimeStart"_s, u"09:00"_s}, {u"Hours"_s, 3}}),
        rowOf(course, {{u"RID"_s, 2}, {u"INDEX_KEY"_s, u"X0012024001"_s}, {u"Subject"_s, u""_s}, {u"Hours"_s, N}}),
    };
    Table& booking = *JetFixture::Find(tables, u"Booking"_s);
    booking.rows = {
        rowOf(booking, {{u"RID"_s, 1}, {u"INDEX_KEY"_s, u"X0012024001"_s}, {u"ID"_s, u"A123456789"_s},
                        {u"NAME"_s, u"王小明"_s}, {u"GHour"_s, u""_s}, {u"SEX"_s, u"男"_s}}),
        rowOf(booking, {{u"RID"_s, 2}, {u"INDEX_KEY"_s, u"X0012024001"_s}, {u"ID"_s, u"B22"_s}, {u"NAME"_s, u"Amy Lee"_s}}),
    };
    Table& scores = *JetFixture::Find(tables, u"SCORES"_s);
    scores.rows = {rowOf(scores, {{u"RID"_s, 1}, {u"ID"_s, u"A123456789"_s}, {u"HOURS"_s, 1.5}}),
                   rowOf(scores, {{u"RID"_s, 2}, {u"ID"_s, u"B22"_s}, {u"HOURS"_s, N}})};
    Table& seats = *JetFixture::Find(tables, u"Seats"_s);
    seats.rows = {rowOf(seats, {{u"RID"_s, 1}, {u"NAME"_s, u"王小明"_s}, {u"RowNo"_s, 2}, {u"ColNo"_s, N}})};
    Table& log = *JetFixture::Find(tables, u"LOG"_s);
    log.rows = {rowOf(log, {{u"RID"_s, 1}, {u"UserName"_s, u"管理者"_s}, {u"Message"_s, u"備份完成，共 3 筆"_s}})};
    Table& timeLog = *JetFixture::Find(tables, u"TimeLog"_s);
    timeLog.rows = {rowOf(timeLog, {{u"RID"_s, 1}, {u"TimeStr"_s, u"113050108"_s}}),
                    rowOf(timeLog, {{u"TimeStr"_s, u"no record number"_s}})};
    Table& codes = *JetFixture::Find(tables, u"sys_code"_s);
    // The checks below expect two of these three code rows written and one refused, with the
    // database version still the template's.
    codes.rows = {
        rowOf(codes, {{u"RID"_s, 1}, {u"TABLENAME"_s, u"02"_s}, {u"CODE_TYPE"_s, u"PSPN_DBGRID1"_s}, {u"CODE_SEQ"_s, u"NAME"_s},
                      {u"CODE_DESC"_s, u"學員姓名"_s}, {u"MARK"_s, u"12"_s}, {u"Orders"_s, u"02"_s}, {u"RW"_s, u"1000000"_s}}),
        rowOf(codes, {{u"RID"_s, 2}, {u"TABLENAME"_s, u"01"_s}, {u"CODE_TYPE"_s, u"自訂代碼"_s}, {u"CODE_SEQ"_s, u"01"_s},
                      {u"CODE_DESC"_s, u"本站專用"_s}, {u"Orders"_s, u"01"_s}, {u"RW"_s, u"1100000"_s}}),
        rowOf(codes, {{u"RID"_s, 3}, {u"CODE_TYPE"_s, u"DBVersion"_s}, {u"CODE_SEQ"_s, u"19990101"_s},
                      {u"CODE_DESC"_s, u"資料庫版本"_s}, {u"RW"_s, u"0000000"_s}}),
    };
    // The first help row names a screen the template knows, so its HelpText2 is carried. The
    // second names a screen that no longer exists and must be refused.
    Table& help = *JetFixture::Find(tables, u"SYS_Help"_s);
    help.rows = {
        rowOf(help, {{u"RID"_s, 1}, {u"helpID"_s, u"簽到首頁"_s}, {u"JobScreen"_s, u"簽到首頁"_s}, {u"HelpText"_s, u"舊的"_s},
                     {u"HelpText2"_s, u"本站的說明"_s}}),
        rowOf(help, {{u"RID"_s, 2}, {u"helpID"_s, u"早已不存在"_s}, {u"JobScreen"_s, u"舊畫面"_s}, {u"HelpText2"_s, u"舊的自訂"_s}}),
    };
    // A whole table the template lacks. It must be reported as unknown, with a row of values and a
    // row of NULLs.
    tables.append(Table{u"IO_RPT900"_s, {{u"IDNO"_s, JetFixture::Text, 10}, {u"Hours"_s, JetFixture::Long}},
                        {row({u"A1"_s, 3}), row({N, N})}, 0, {}});
    return tables;
}

// The fixture always goes to old-SignIO.mdb in the folder. A failed write only logs a warning and
// still returns the path, so the test fails later when reading it.
QString writeFixture(const QString& folder, Version version, const QList<Table>& tables, const QString& password = {})
{
    const QString path = QDir(folder).filePath(u"old-SignIO.mdb"_s);
    QString error;
    JetFixture::Options options;
    options.version = version;
    options.password = password;
    if (!JetFixture::Write(path, tables, options, &error))
        qWarning("fixture not written: %s", qPrintable(error));
    return path;
}

// mdb-export's CSV: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote becomes one quote, and the second one is skipped.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else if (c == u'\n') {
            fields.append(field);
            rows.append(fields);
            fields.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // A last row without a final newline is still kept. Text that ends in a newline adds no empty
    // row: "a,b\n" and "a,b" both give one row.
    if (!field.isEmpty() || !fields.isEmpty())
        rows.append(fields + QStringList{field});
    return rows;
}

// The text mdb-export prints for a value we wrote (NULL and empty text both print empty).
bool sameAsExported(const JetFixture::Column& c, const QVariant& wrote, const QString& printed)
{
    if (c.type == JetFixture::Bool)
        return printed == (wrote.toBool() ? u"1"_s : u"0"_s);
    if (wrote.isNull())
        return printed.isEmpty();
    switch (c.type) {
    case JetFixture::Double:
    case JetFixture::Float:
        return qFuzzyCompare(printed.toDouble(), wrote.toDouble());
    case JetFixture::DateTime:
        // The format matches the -T option passed to mdb-export.
        return printed == wrote.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    default:
        return printed == wrote.toString();
    }
}

// An unreadable or missing file gives an empty hash. Two missing files therefore compare equal.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// The temporary files an import might leave in the data folder; each test requires there to be
// none.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({u"SignIOImport.tmp*"_s, u"SignIOTemp.mdb*"_s}, QDir::Files);
}

// The Jet file, the data folder, the template, and the backup file under a fixed timestamped name.
// The later test reads that last place back as backupFile.
LegacyImport::Places placesOf(const TestEnv& env, const QString& jetFile)
{
    return {jetFile, env.dataFolder(), env.paths->templateFile(), env.dataFolder() + u"/Backup/20240501090000_SignIoBackup.mdb"_s};
}

// Returns null when the import reported nothing for that table.
const LegacyImport::TableResult* resultFor(const LegacyImport::Result& r, const QString& table)
{
    for (const LegacyImport::TableResult& t : r.tables)
        if (t.table == table)
            return &t;
    return nullptr;
}

} // namespace

// Whether another process finds SQLite's shared byte range of `file` locked: a child that only
// opens the file and asks, so no lock of this process is touched.
static bool anotherProcessSeesLock(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    // The child calls only open, fcntl and _exit. These are allowed after fork in a process that
    // runs other threads.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        // F_GETLK asks whether a write lock over the range would conflict. POSIX record locks
        // belong to a process, so only another process sees the locks held here.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000 + 2; // SQLite's shared range
        lock.l_len = 510;
        // The child exits 0 only when some process holds a lock overlapping the range. It exits 1
        // when there is no lock or when open or fcntl fails.
        _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait, or a child that did not exit normally all count as no lock.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TestLegacyImport final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test slot, so every slot is skipped on the networked engine.
    void init()
    {
        if (qEnvironmentVariable("TOLVIN_TEST_ENGINE") == u"postgres"_s)
            QSKIP("the import writes the SQLite working file; the networked database is filled with --copy-to-netdb");
    }

    void fixtureReadsBackAsWritten_data()
    {
        QTest::addColumn<Version>("version");
        QTest::addColumn<QString>("password");
        QTest::newRow("Jet 4") << Version::Jet4 << QString();
        QTest::newRow("Jet 4 with a database password") << Version::Jet4 << u"簽到pw"_s;
        QTest::newRow("Jet 3, code page 950") << Version::Jet3 << QString();
    }

    // mdb-export reads every value we wrote; our reader too, NULL and empty text apart.
    void fixtureReadsBackAsWritten()
    {
        QFETCH(Version, version);
        QFETCH(QString, password);
        if (QStandardPaths::findExecutable(u"mdb-export"_s).isEmpty())
            QSKIP("mdb-export is missing: scripts/install-deps.sh installs mdbtools");
        QTemporaryDir dir;
        const QList<Table> tables = siteTables(TestEnv::builtTemplatePath());
        const QString file = writeFixture(dir.path(), version, tables, password);
        JetReader reader;
        QVERIFY2(reader.open(file), qPrintable(reader.error()));
        // Jet 4 fixtures must report version 4 and Jet 3 fixtures version 3.
        QCOMPARE(reader.jetVersion(), version == Version::Jet4 ? 4 : 3);
        for (const Table& t : tables) {
            QProcess exporter;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Jet 3 stores text in a code page rather than in Unicode, so mdbtools is told to
            // decode it as CP950.
            env.insert(u"MDB_JET3_CHARSET"_s, u"CP950"_s);
            exporter.setProcessEnvironment(env);
            exporter.start(u"mdb-export"_s, {u"-T"_s, u"%Y-%m-%d %H:%M:%S"_s, file, t.name});
            QVERIFY(exporter.waitForFinished(30000));
            QCOMPARE(exporter.exitCode(), 0);
            const QList<QStringList> csv = parseCsv(QString::fromUtf8(exporter.readAllStandardOutput()));
            // One header row plus one line for each written row.
            QCOMPARE(csv.size(), t.rows.size() + 1);
            QStringList names;
            for (const JetFixture::Column& c : t.columns)
                names.append(c.name);
            QCOMPARE(csv.first(), names);

            QList<QList<QVariant>> read;
            QVERIFY(reader.readRows(t.name, [&](const QList<QVariant>& v) {
                read.append(v);
                return true;
            }));
            QCOMPARE(read.size(), t.rows.size());
            for (int r = 0; r < t.rows.size(); ++r)
                for (int c = 0; c < t.columns.size(); ++c) {
                    const JetFixture::Column& col = t.columns.at(c);
                    const QVariant wrote = t.rows.at(r).at(c);
                    const QString where = t.name + u'.' + col.name + u" row "_s + QString::number(r + 1);
                    QVERIFY2(sameAsExported(col, wrote, csv.at(r + 1).at(c)),
                             qPrintable(where + u": mdb-export printed "_s + csv.at(r + 1).at(c)));
                    const QVariant got = read.at(r).at(c);
                    // Where mdb-export prints NULL and empty text alike, the reader must keep them
                    // apart. NULL reads as null, and empty text reads as a non-null empty string.
                    if (col.type == JetFixture::Bool) {
                        QVERIFY2(got.toLongLong() == (wrote.toBool() ? 1 : 0), qPrintable(where));
                    } else if (wrote.isNull()) {
                        QVERIFY2(got.isNull(), qPrintable(where + u" should be NULL"_s));
                    } else if (col.type == JetFixture::DateTime) {
                        // The reader gives dates as text in the same form used for mdb-export.
                        QCOMPARE(got.toString(), wrote.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
                    } else if (col.type == JetFixture::Double) {
                        // The reader's doubles must match exactly. The exported text is compared
                        // only fuzzily.
                        QCOMPARE(got.toDouble(), wrote.toDouble());
                    } else {
                        QVERIFY2(!got.isNull(), qPrintable(where + u" should not be NULL"_s));
                        QCOMPARE(got.toString(), wrote.toString());
                    }
                }
        }
    }

    void importCarriesEveryValue_data()
    {
        QTest::addColumn<Version>("version");
        QTest::newRow("Jet 4") << Version::Jet4;
        QTest::newRow("Jet 3, code page 950") << Version::Jet3;
    }

    void importCarriesEveryValue()
    {
        QFETCH(Version, version);
        TestEnv env;
        // This row must end up in the backup and be gone from the new working database.
        QVERIFY(env.dm->ExecSql(u"insert into TimeLog (TimeStr, STATUS) values ('before', 'kept in the backup')"_s));
        env.dm->closeWorking();
        QTemporaryDir dir;
        const QList<Table> tables = siteTables(env.paths->templateFile());
        const QString file = writeFixture(dir.path(), version, tables);

        QList<ConversionProgress> seen;
        // The callback collects every progress report the import sends.
        LegacyImport importer(placesOf(env, file), [&](const ConversionProgress& p) { seen.append(p); });
        const LegacyImport::Result result = importer.run();
        QVERIFY2(result.ok, qPrintable(result.message));
        QVERIFY(leftovers(env.dataFolder()).isEmpty());
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const ConversionProgress& p) {
            // The PSIO fixture has three rows, so reading must reach 3 of 3.
            return p.stage == ConversionProgress::Stage::Reading && p.table == u"PSIO"_s && p.value == 3 && p.maximum == 3;
        }));
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
                            [](const ConversionProgress& p) { return p.stage == ConversionProgress::Stage::Rows; }));

        // The previous working database is in the backup.
        QVERIFY(QFile::exists(result.backupFile));
        {
            // A separate TDM opens the backup, so the check does not touch the environment's
            // connections.
            TDM backup(env.paths->templateFile());
            QVERIFY(backup.openWorking(result.backupFile));
            QCOMPARE(QueryScalarOn(u"select STATUS from TimeLog where TimeStr = 'before'"_s, backup.Con1()).toString(),
                     u"kept in the backup"_s);
        }

        QVERIFY(env.dm->openWorking(env.workingDbPath()));
        const QSqlDatabase db = env.dm->Con1();
        QCOMPARE(QueryScalarOn(u"select count(*) from TimeLog where TimeStr = 'before'"_s, db).toInt(), 0);
        // Every value of every carried column, in order.
        for (const QString& name : {u"PSIO"_s, u"Courses"_s, u"Course"_s, u"Booking"_s, u"SCORES"_s, u"Seats"_s, u"LOG"_s,
                                    u"TimeLog"_s}) {
            // Find takes a non-const list. The list is only read here.
            const Table& t = *JetFixture::Find(const_cast<QList<Table>&>(tables), name);
            QSqlQuery q(db);
            QVERIFY(q.exec(u"select * from "_s + name + u" order by RID"_s));
            const QSqlRecord cols = q.record();
            int r = 0;
            // The position of RID in the fixture's columns. Only the second TimeLog row has it
            // NULL.
            const int ridAt = int(std::find_if(t.columns.cbegin(), t.columns.cend(),
                                               [](const JetFixture::Column& c) { return c.name == u"RID"_s; }) -
                                  t.columns.cbegin());
            for (const QList<QVariant>& wrote : t.rows) {
                if (wrote.at(ridAt).isNull())
                    continue; // the conversion passes over rows without a record number
                QVERIFY2(q.next(), qPrintable(name + u" has too few rows"_s));
                ++r;
                for (int c = 0; c < t.columns.size(); ++c) {
                    const JetFixture::Column& col = t.columns.at(c);
                    // RID is compared through the ordering, and columns the working table lacks,
                    // such as Remark and SignedAt, are skipped.
                    if (col.name == u"RID"_s || cols.indexOf(col.name) < 0)
                        continue;
                    const QVariant got = q.value(col.name);
                    const QString where = name + u'.' + col.name + u" row "_s + QString::number(r);
                    if (col.type == JetFixture::Bool)
                        QVERIFY2(got.toInt() == (wrote.at(c).toBool() ? 1 : 0), qPrintable(where));
                    else if (wrote.at(c).isNull())
                        QVERIFY2(got.isNull(), qPrintable(where + u" should be NULL: "_s + got.toString()));
                    else if (col.type == JetFixture::Double || col.type == JetFixture::Long || col.type == JetFixture::Int)
                        QCOMPARE(got.toDouble(), wrote.at(c).toDouble());
                    else
                        QVERIFY2(!got.isNull() && got.toString() == wrote.at(c).toString(),
                                 qPrintable(where + u": "_s + got.toString()));
                }
            }
            QVERIFY2(!q.next(), qPrintable(name + u" has too many rows"_s));
        }

        // Code and help rows merged as the conversion merges them.
        QCOMPARE(QueryScalarOn(u"select CODE_DESC from sys_code where CODE_TYPE = 'PSPN_DBGRID1' and CODE_SEQ = 'NAME'"_s, db)
                     .toString(),
                 u"學員姓名"_s);
        QCOMPARE(QueryScalarOn(u"select CODE_DESC from sys_code where CODE_TYPE = '自訂代碼'"_s, db).toString(), u"本站專用"_s);
        // The version must be the template's, not the fixture's DBVersion row.
        QCOMPARE(QueryScalarOn(DatabaseVersionQuery(), db).toString(),
                 QueryScalarOn(DatabaseVersionQuery(), env.dm->ConSample()).toString());
        QCOMPARE(QueryScalarOn(u"select HelpText2 from SYS_Help where helpID = '簽到首頁' and JobScreen = '簽到首頁'"_s, db)
                     .toString(),
                 u"本站的說明"_s);
        QCOMPARE(QueryScalarOn(u"select count(*) from SYS_Help where helpID = '早已不存在'"_s, db).toInt(), 0);

        // The result per table, and what the template does not know.
        const auto* psio = resultFor(result, u"PSIO"_s);
        QVERIFY(psio);
        QCOMPARE(psio->read, 3);
        QCOMPARE(psio->written, 3);
        QCOMPARE(psio->refused, 0);
        const auto* timeLog = resultFor(result, u"TimeLog"_s);
        QVERIFY(timeLog);
        QCOMPARE(timeLog->written, 1);
        QCOMPARE(timeLog->refused, 1);
        // The reason names the blank RID together with its count, 1.
        QCOMPARE(timeLog->reasons, QStringList{u"RID 空白：1"_s});
        const auto* codes = resultFor(result, u"sys_code"_s);
        QVERIFY(codes);
        QCOMPARE(codes->written, 2);
        QCOMPARE(codes->refused, 1);
        const auto* help = resultFor(result, u"SYS_Help"_s);
        QVERIFY(help);
        QCOMPARE(help->written, 1);
        QCOMPARE(help->refused, 1);
        QCOMPARE(result.unknownTables, QStringList{u"IO_RPT900"_s});
        QCOMPARE(result.unknownColumns, (QStringList{u"PSIO.Remark"_s, u"PSIO.SignedAt"_s}));
        const QString report = LegacyImport::ReportText(result);
        QVERIFY(report.contains(u"IO_RPT900"_s));
        QVERIFY(report.contains(u"PSIO.Remark"_s));
    }

    void badInputLeavesTheWorkingDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        // Each kind of damage must give a message containing its own fragment, checked below.
        QTest::newRow("not a Jet file") << u"text"_s << u"不是 Access (Jet) 資料庫"_s;
        QTest::newRow("truncated mid-page") << u"cut"_s << u"檔案不完整"_s;
        QTest::newRow("only a header") << u"header"_s << u"檔案不完整"_s;
        QTest::newRow("tiny") << u"tiny"_s << u"檔案太小"_s;
        QTest::newRow("unknown Jet version") << u"version"_s << u"不支援的 Access 資料庫版本"_s;
        QTest::newRow("no PSIO table") << u"nopsio"_s << u"沒有刷卡資料表 PSIO"_s;
        QTest::newRow("2 GB file") << u"huge"_s << u"2 GB"_s;
        QTest::newRow("missing file") << u"missing"_s << u"找不到檔案"_s;
    }

    void badInputLeavesTheWorkingDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        TestEnv env;
        env.dm->closeWorking();
        // Hash of the closed working file, before anything is tried.
        const QByteArray before = fileHash(env.workingDbPath());
        QTemporaryDir dir;
        QList<Table> tables = siteTables(env.paths->templateFile());
        if (kind == u"nopsio"_s)
            tables.removeIf([](const Table& t) { return t.name == u"PSIO"_s; });
        const QString file = writeFixture(dir.path(), Version::Jet4, tables);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (kind == u"text"_s) {
            QVERIFY(f.resize(0));
            f.write("IDNO,IODATE\nA1,1130501\n");
        } else if (kind == u"cut"_s) {
            // Half the file plus 100 bytes, so the cut falls inside a page rather than on a page
            // boundary.
            QVERIFY(f.resize(f.size() / 2 + 100));
        } else if (kind == u"header"_s) {
            // 4096 bytes is one Jet 4 page, so only the header page remains.
            QVERIFY(f.resize(4096));
        } else if (kind == u"tiny"_s) {
            QVERIFY(f.resize(12));
        } else if (kind == u"version"_s) {
            // The byte at offset 0x14 is the version this row changes. Writing 5 there must be
            // refused as unsupported.
            QVERIFY(f.seek(0x14));
            f.write("\x05", 1);
        } else if (kind == u"huge"_s) {
            // Grows the file to exactly the reader's size limit, which must be refused with a
            // message naming 2 GB.
            QVERIFY(f.resize(JetReader::MaxFileSize)); // sparse
        }
        f.close();
        // The file is written first and then removed, so the path is well formed but absent.
        if (kind == u"missing"_s)
            QVERIFY(QFile::remove(file));

        LegacyImport importer(placesOf(env, file));
        const LegacyImport::Result result = importer.run();
        QVERIFY(!result.ok);
        QVERIFY2(result.message.contains(says), qPrintable(result.message));
        // Every failure message includes the phrase saying the working database stays as it was.
        QVERIFY(result.message.contains(u"維持原狀"_s));
        // The working file must be unchanged byte for byte.
        QCOMPARE(fileHash(env.workingDbPath()), before);
        QVERIFY(leftovers(env.dataFolder()).isEmpty());
    }

    // A failure in the middle (a row the new database refuses) keeps the previous database.
    void failureDuringTheRebuildKeepsTheWorkingDatabase()
    {
        TestEnv env;
        env.dm->closeWorking();
        const QByteArray before = fileHash(env.workingDbPath());
        QTemporaryDir dir;
        const QString file = writeFixture(dir.path(), Version::Jet4, siteTables(env.paths->templateFile()));
        // A template whose Courses refuses every row.
        const QString templateCopy = dir.filePath(u"SampleSignIO.mdb"_s);
        QVERIFY(QFile::copy(env.paths->templateFile(), templateCopy));
        {
            QSqlDatabase t = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"legacy-refusing"_s);
            t.setDatabaseName(templateCopy);
            QVERIFY(t.open());
            QSqlQuery q(t);
            // The trigger aborts every insert into Courses, so the rebuild fails partway through.
            QVERIFY(q.exec(u"create trigger refuse before insert on Courses begin select raise(abort, 'refused'); end"_s));
            t.close();
        }
        // t goes out of scope in the block above first. Qt's removeDatabase expects no
        // QSqlDatabase copy of the connection to remain.
        QSqlDatabase::removeDatabase(u"legacy-refusing"_s);
        // These are the same places as placesOf, except that the refusing template copy replaces
        // the template.
        LegacyImport importer({file, env.dataFolder(), templateCopy, placesOf(env, file).backupFile});
        const LegacyImport::Result result = importer.run();
        QVERIFY(!result.ok);
        // The failure message must name the table whose rows were refused.
        QVERIFY2(result.message.contains(u"Courses"_s), qPrintable(result.message));
        QCOMPARE(fileHash(env.workingDbPath()), before);
        QVERIFY(leftovers(env.dataFolder()).isEmpty());
    }

    // A Jet file in the working place is named as such at start-up, with the way to import it;
    // the import then keeps the file itself as the backup.
    // Reading the head of the open working file by hand would close a descriptor of it, and with
    // that drop SQLite's locks: another kiosk closing the file would then take it as the last one
    // and fold its WAL away under this process's connection.
    void jetCheckKeepsTheLocksOfAnOpenWorkingFile()
    {
        TestEnv env;
        const QString working = env.workingDbPath();
        // A query makes the connection actually use the file before the lock is checked.
        QVERIFY(QueryScalarOn(u"select count(*) from PSIO"_s, env.dm->Con1()).isValid());
        QVERIFY2(anotherProcessSeesLock(working), "an open working file holds its shared lock");

        // Checking the open SQLite file for Jet must answer false without releasing that lock.
        QVERIFY(!JetReader::IsJetFile(working));
        QVERIFY2(anotherProcessSeesLock(working), "checking for a Jet file dropped the lock");
        const OpenWorkingDatabaseResult opened = OpenWorkingDatabase(*env.ctx);
        QVERIFY2(opened.opened, qPrintable(opened.error));
        QVERIFY2(anotherProcessSeesLock(working), "activation dropped the lock");
    }

    void jetWorkingDatabaseIsRecognised()
    {
        TestEnv env;
        env.dm->closeWorking();
        const QString working = env.workingDbPath();
        // The working SQLite file is replaced by a Jet fixture under the same name.
        QVERIFY(QFile::remove(working));
        QTemporaryDir dir;
        const QString file = writeFixture(dir.path(), Version::Jet4, siteTables(env.paths->templateFile()));
        QVERIFY(QFile::copy(file, working));
        const QByteArray jetBytes = fileHash(working);

        const OpenWorkingDatabaseResult opened = OpenWorkingDatabase(*env.ctx);
        QVERIFY(!opened.opened);
        // Opening must refuse the file, name Access and the --import-legacy option, and leave the
        // file's bytes as they were.
        QVERIFY2(opened.error.contains(u"Access"_s) && opened.error.contains(u"--import-legacy"_s), qPrintable(opened.error));
        QCOMPARE(fileHash(working), jetBytes);

        // The import reads from the working path itself. The backup must then hold the Jet bytes,
        // and the working file must become a database with the three PSIO rows.
        LegacyImport importer(placesOf(env, working));
        const LegacyImport::Result result = importer.run();
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(fileHash(result.backupFile), jetBytes);
        QVERIFY(!JetReader::IsJetFile(working));
        QVERIFY(env.dm->openWorking(working));
        QCOMPARE(QueryScalarOn(u"select count(*) from PSIO"_s, env.dm->Con1()).toInt(), 3);
    }
};

TOLVIN_TEST(TestLegacyImport)
#include "tst_legacyimport.moc"
