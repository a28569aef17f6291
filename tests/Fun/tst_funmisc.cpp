/*
 * Tests for the smaller helpers: Base64 text, digit parsing with a prompt, and next serial ids
 * from a table. They also cover the SQL runners and schema checks, statements kept prepared on a
 * PostgreSQL server, SQLite journal settings and write turns across threads. File tests cover
 * folder creation and cleanup, zip extraction and its refusals, and grid sort toggling, text
 * export and two-button prompts. Most tests build a TestEnv for a database and a prompter, and the
 * PostgreSQL tests skip when PgServer gives no schema. makeZip and emptyFile make the files the
 * file tests work on.
 */
#include "Fun/Base64Text.h"
#include "Fun/Database.h"
#include "Fun/Dialogs.h"
#include "Fun/Files.h"
#include "Fun/GridText.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/Serial.h"
#include "Fun/Statements.h"
#include "Fun/TextToInt.h"
#include "tests/support/OldContentWitness.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <thread>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {
// A zip built with libzip holding the given (name, content) entries.
bool makeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // zip_open leaves a null handle and an error code when the archive cannot be created.
    if (!z)
        return false;
    QList<QByteArray> keep; // libzip reads the buffers at close
    for (const auto& [name, data] : entries) {
        keep.append(data);
        // The final 0 leaves the bytes owned by keep, so libzip never frees them itself.
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add refused is still the caller's to free, and zip_discard
            // drops the archive without writing anything.
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The archive is written only here, so a failing close means no usable zip.
    return zip_close(z) == 0;
}

// An empty file in `dir` for SQLite to open; empty when it could not be made.
QString emptyFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Opening for writing creates the file empty, and QFile closes it when it leaves scope.
    return file.open(QIODevice::WriteOnly) ? path : QString();
}
} // namespace

class TestFunMisc : public QObject
{
    Q_OBJECT
private slots:
    // The rows include the padded one- and two-byte cases. Empty text encodes to A=== rather than
    // to empty text, and the Latin-1 bytes of the last row make + and / appear in the output.
    void base64_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("abc") << u"abc"_s << u"YWJj"_s;
        QTest::newRow("a") << u"a"_s << u"YQ=="_s;
        QTest::newRow("ab") << u"ab"_s << u"YWI="_s;
        QTest::newRow("empty pads to three") << QString() << u"A==="_s;
        QTest::newRow("longer") << u"Password1"_s << u"UGFzc3dvcmQx"_s;
        QTest::newRow("plus and slash") << QString::fromLatin1("\xFB\xFF\xBF?>?") << u"+/+/Pz4/"_s;
    }
    // Each row must also decode back to the plain text it started from.
    void base64()
    {
        QFETCH(QString, plain);
        QFETCH(QString, encoded);
        QCOMPARE(Base64EncodeText(plain), encoded);
        QString back;
        QVERIFY(Base64DecodeText(encoded, &back));
        QCOMPARE(back, plain);
    }
    // Encoded lengths of 3 and 5 are not multiples of four, so decoding is refused with the fixed
    // message.
    void base64BadLength()
    {
        QString error, out;
        QVERIFY(!Base64DecodeText(u"YWJ"_s, &out, &error));
        QCOMPARE(error, u"Base64ToStr: illegal input length!"_s);
        QVERIFY(!Base64DecodeText(u"YWJjY"_s, &out, &error));
    }

    // Blanks around the digits are ignored, and empty text gives 0 without a message. Text with
    // letters gives 0 and shows exactly one message that starts with the field label.
    void textToInt()
    {
        ScriptedPrompter p;
        QCOMPARE(TextToInt(u" 42 "_s, &p), 42);
        QCOMPARE(TextToInt(QString(), &p), 0);
        QVERIFY(p.shown().isEmpty());
        QCOMPARE(TextToInt(u"12a"_s, &p), 0);
        QCOMPARE(p.shown().size(), 1);
        QVERIFY(p.lastText().startsWith(u"編號：:"_s));
    }

    // The next id is one above the greatest stored number that carries the prefix, zero-padded to
    // the width with the prefix counted in (VID plus 7 digits fills 10). Ids with other letters
    // are skipped, width 0 takes the column's size, and an empty table starts at 1.
    void serial_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty with prefix") << QStringList{} << u"VID"_s << 10 << u"VID0000001"_s;
        QTest::newRow("after greatest") << QStringList{u"VID0000041"_s, u"VID0000007"_s, u"A123456789"_s} << u"VID"_s
                                        << 10 << u"VID0000042"_s;
        QTest::newRow("plain skips letters") << QStringList{u"0000000009"_s, u"A123456789"_s} << QString() << 10
                                             << u"0000000010"_s;
        QTest::newRow("column size") << QStringList{u"VID0000003"_s} << u"VID"_s << 0 << u"VID0000004"_s;
        QTest::newRow("eleven digits") << QStringList{u"11300000041"_s} << QString() << 11 << u"11300000042"_s;
    }
    void serial()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(int, width);
        QFETCH(QString, next);
        TestEnv env;
        for (const QString& id : stored)
            QVERIFY(env.dm->ExecSql(u"insert into PSPN (ID, NAME) values (?, ?)"_s, {id, u"x"_s}));
        QCOMPARE(NextSerial(env.dm->Con1(), u"PSPN"_s, prefix, u"ID"_s, width), next);
    }
    // The where piece ends in "and " and carries its own bound values. Only K1's VID0000005
    // counts, so the next id is 6, not 10.
    void serialWhere()
    {
        TestEnv env;
        QVERIFY(env.dm->ExecSql(u"insert into Booking (INDEX_KEY, ID) values ('K1','VID0000005'), ('K2','VID0000009')"_s));
        QCOMPARE(NextSerialWhere(env.dm->Con1(), u"Booking"_s, {u"INDEX_KEY = ? and "_s, {u"K1"_s}}, u"VID"_s,
                                 u"ID"_s),
                 u"VID0000006"_s);
    }

    // ExecSql swallows errors; ExecSqlOn shows the statement followed by "執行失敗".
    void runners()
    {
        TestEnv env;
        const QString bad = u"update NoSuchTable set a = 1"_s;
        QVERIFY(!env.dm->ExecSql(bad));
        QVERIFY(env.prompter.shown().isEmpty());
        QVERIFY(!ExecSqlOn(bad, env.dm->Con1(), &env.prompter));
        QCOMPARE(env.prompter.lastText(), bad + u"執行失敗"_s);

        // The script keeps going past a failing statement: both inserts land and exactly one
        // message is shown.
        env.prompter.clear();
        QVERIFY(!ExecSqlScript(u"insert into LOG (RID) values (1); bogus statement ; insert into LOG (RID) values (2);"_s,
                               env.dm->Con1(), &env.prompter));
        QCOMPARE(env.prompter.shown().size(), 1);
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from LOG"_s).toInt(), 2);

        // Table names are found whatever their case.
        QVERIFY(env.dm->TableExists(u"psio"_s));
        QVERIFY(!env.dm->TableExists(u"IO_RPT200"_s));
        QVERIFY(FieldExistsOn(u":IOWay!"_s, u"PSIO"_s, env.dm->Con1()));
        QVERIFY(!FieldExistsOn(u":IOWa!"_s, u"PSIO"_s, env.dm->Con1()));
        QCOMPARE(ColumnSizeOn(u"PSIO"_s, u"IODATE"_s, env.dm->Con1()), 7);
    }

    // On the server a statement with values stays prepared on its connection: run again it is
    // not prepared anew (nor dropped after each run); a run that fails forgets it, and so does
    // opening the connection again.
    void keptOnServer()
    {
        QString error;
        const QString schema = PgServer::freshSchema(&error);
        if (schema.isEmpty())
            QSKIP("no PostgreSQL test server");
        QVERIFY2(OpenPostgresConnection(u"kept"_s, schema, &error), qPrintable(error));
        const QSqlDatabase db = QSqlDatabase::database(u"kept"_s, false);
        // Lists the server's prepared statements whose text holds the probe's alias. "?" marks a
        // failed lookup, so it never equals a real list.
        const auto prepared = [&db] {
            QSqlQuery q(db);
            if (!q.exec(u"select string_agg(name, ',') from pg_prepared_statements where statement like "
                        "'%as tolvin_probe%'"_s) || !q.next())
                return u"?"_s;
            return q.value(0).toString();
        };
        const QString probe = u"select 10 / ? as tolvin_probe"_s;
        QCOMPARE(QueryScalarOn(probe, db, {5}).toInt(), 2);
        const QString first = prepared();
        QVERIFY(!first.isEmpty());
        QCOMPARE(QueryScalarOn(probe, db, {2}).toInt(), 5);
        // An unchanged list after the second run shows the statement was reused and not prepared
        // again under another name.
        QCOMPARE(prepared(), first);
        QVERIFY(!QueryScalarOn(probe, db, {0}, &error).isValid()); // division by zero
        QCOMPARE(prepared(), QString());
        QCOMPARE(QueryScalarOn(probe, db, {1}).toInt(), 10);
        QVERIFY(!prepared().isEmpty());
        QVERIFY(OpenPostgresConnection(u"kept"_s, schema));
        QCOMPARE(prepared(), QString());
        QCOMPARE(QueryScalarOn(probe, db, {10}).toInt(), 1);
        QVERIFY(!prepared().isEmpty());
        CloseConnection(u"kept"_s);
    }

    // A kept statement that fails inside a transaction (an error of its own, or the lock wait
    // running out while another connection holds the lock) leaves no statement prepared on the
    // server once the transaction is rolled back: the next run prepares it anew, and the failed
    // one is gone, not left behind for the life of the connection.
    void keptFailureInTransaction_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QVariant>("failing");
        QTest::addColumn<QVariant>("passing");
        QTest::newRow("error of the statement") << u"select 10 / ? as tolvin_probe"_s << QVariant(0) << QVariant(5);
        // pg_advisory_xact_lock on 4242 must wait for the lock keptHolder takes below, while 4243
        // is free and runs at once.
        QTest::newRow("lock wait ran out") << u"select 1 as tolvin_probe from (select pg_advisory_xact_lock(?)) l"_s
                                           << QVariant(4242) << QVariant(4243);
    }
    void keptFailureInTransaction()
    {
        QFETCH(QString, probe);
        QFETCH(QVariant, failing);
        QFETCH(QVariant, passing);
        QString error;
        const QString schema = PgServer::freshSchema(&error);
        if (schema.isEmpty())
            QSKIP("no PostgreSQL test server");
        QVERIFY2(OpenPostgresConnection(u"keptTx"_s, schema, &error), qPrintable(error));
        QVERIFY2(OpenPostgresConnection(u"keptHolder"_s, schema, &error), qPrintable(error));
        const QSqlDatabase db = QSqlDatabase::database(u"keptTx"_s, false);
        // The guard closes both connections on every exit, including a failed check that returns
        // early.
        const auto closeBoth = qScopeGuard([] {
            CloseConnection(u"keptTx"_s);
            CloseConnection(u"keptHolder"_s);
        });
        // The other connection holds the lock the second row waits for.
        QVERIFY(ExecSqlQuiet(u"select pg_advisory_lock(4242)"_s, QSqlDatabase::database(u"keptHolder"_s, false)));
        const auto prepared = [&db] {
            return QueryScalarOn(u"select count(*) from pg_prepared_statements where statement like '%as tolvin_probe%'"_s,
                                 db)
                .toInt();
        };
        // A passing run first leaves one prepared statement, the count the end of the test must
        // see again.
        QVERIFY(QueryScalarOn(probe, db, {passing}).toInt() > 0);
        QCOMPARE(prepared(), 1);
        QVERIFY(ExecSqlQuiet(u"BEGIN"_s, db));
        // SET LOCAL lasts only until the transaction ends, and 200 ms bounds the lock wait so the
        // failing row ends quickly.
        QVERIFY(ExecSqlQuiet(u"SET LOCAL lock_timeout = 200"_s, db));
        error.clear();
        QVERIFY(!QueryScalarOn(probe, db, {failing}, &error).isValid());
        QVERIFY(!error.isEmpty());
        QVERIFY(ExecSqlQuiet(u"ROLLBACK"_s, db));
        QVERIFY(QueryScalarOn(probe, db, {passing}).toInt() > 0);
        // Still one after the rollback: the failed run neither left its own statement behind nor
        // kept the next run from preparing.
        QCOMPARE(prepared(), 1);
    }

    // Values with quotes are stored and found like any other.
    void quotedValues()
    {
        TestEnv env;
        for (const QString& name : {u"O'Brien"_s, u"法規'一"_s}) {
            QVERIFY(env.dm->ExecSql(u"insert into Booking (INDEX_KEY, NAME) values (?, ?)"_s, {u"K"_s, name}));
            QCOMPARE(env.dm->QueryScalar(u"select count(*) from Booking where NAME = ?"_s, {name}).toInt(), 1);
        }
        QCOMPARE(env.dm->QueryColumnList(u"NAME"_s, u"select NAME from Booking order by RID"_s),
                 (QStringList{u"O'Brien"_s, u"法規'一"_s}));
        QCOMPARE(env.dm->QueryScalar(u"select NAME from Booking where NAME = ?"_s, {u"nobody"_s}).toString(), QString());
    }

    // What the opener promises of every SQLite file it opens: a confirmed write is on disk
    // (synchronous FULL = 2), in WAL, or with a rollback journal for a file copied as it is.
    void sqliteOpenerDurability_data()
    {
        QTest::addColumn<bool>("selfContained");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("synchronous");
        QTest::newRow("working file") << false << u"wal"_s << 2;
        QTest::newRow("file copied as it is") << true << u"delete"_s << 2;
    }
    void sqliteOpenerDurability()
    {
        QFETCH(bool, selfContained);
        QFETCH(QString, journal);
        QFETCH(int, synchronous);
        QTemporaryDir dir;
        const QString path = emptyFile(dir, u"opened.db"_s);
        QVERIFY(!path.isEmpty());
        const QString name = u"openerDurability"_s;
        QString error;
        // selfContained picks the rollback journal ("delete") instead of WAL, as the two rows
        // expect.
        QVERIFY2(OpenSqliteConnection(name, path, &error, selfContained), qPrintable(error));
        QString gotJournal;
        int gotSynchronous = -1;
        {
            // db lives only inside this block, so no handle is still in use when the connection is
            // closed.
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            gotJournal = QueryScalarOn(u"PRAGMA journal_mode"_s, db).toString();
            gotSynchronous = QueryScalarOn(u"PRAGMA synchronous"_s, db).toInt();
        }
        CloseConnection(name);
        QCOMPARE(gotJournal, journal);
        QCOMPARE(gotSynchronous, synchronous);
    }

    // Writers taking turns on one file: one waiting is served as soon as the other lets go, and
    // one whose wait runs out first gets no turn (the kiosk then says the database is busy).
    void writeTurns_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("served when the other lets go") << 300 << 1500 << true;
        QTest::newRow("wait runs out first") << 1200 << 300 << false;
    }
    void writeTurns()
    {
        QFETCH(int, holdMs);
        QFETCH(int, waitMs);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = emptyFile(dir, u"turns.db"_s);
        QVERIFY(!path.isEmpty());
        QString error;
        QVERIFY2(OpenSqliteConnection(u"turnHolder"_s, path, &error), qPrintable(error));
        // The holder takes the turn with no wait and keeps it until held is reset.
        auto held = std::make_unique<SqliteWriteTurn>(QSqlDatabase::database(u"turnHolder"_s, false), 0);
        QVERIFY(held->taken());
        QElapsedTimer clock;
        clock.start();
        bool waiterTaken = false;
        qint64 takenAt = -1;
        QString waiterError;
        // The other writer has a connection of its own, on a thread of its own.
        std::thread waiter([&] {
            {
                if (!OpenSqliteConnection(u"turnWaiter"_s, path, &waiterError))
                    return;
                // The turn is released at the end of the inner block, before its connection is
                // closed.
                const SqliteWriteTurn turn(QSqlDatabase::database(u"turnWaiter"_s, false), waitMs);
                waiterTaken = turn.taken();
                takenAt = clock.elapsed();
            }
            CloseConnection(u"turnWaiter"_s);
        });
        // The turn is held for holdMs, and the release time is read just before reset so takenAt
        // can be compared with it.
        QThread::msleep(ulong(holdMs));
        const qint64 releasedAt = clock.elapsed();
        held.reset();
        waiter.join();
        CloseConnection(u"turnHolder"_s);
        QVERIFY2(waiterError.isEmpty(), qPrintable(waiterError));
        QCOMPARE(waiterTaken, taken);
        if (taken) {
            // Served from release until 200 ms after it, with 5 ms allowed for timer granularity.
            QVERIFY2(takenAt >= releasedAt - 5, qPrintable(QString::number(takenAt)));
            QVERIFY2(takenAt < releasedAt + 200, qPrintable(QString::number(takenAt - releasedAt)));
        } else {
            // A waiter that gives up does so after its own wait and before the holder lets go.
            QVERIFY2(takenAt >= waitMs - 5 && takenAt < holdMs, qPrintable(QString::number(takenAt)));
        }
        // Taking a turn leaves a file beside the database with "-turn" added to its name.
        QVERIFY(QFileInfo::exists(path + u"-turn"_s));
    }

    void forceFolder()
    {
        QTemporaryDir dir;
        const QString deep = dir.filePath(u"a/b/查核資料檔案"_s);
        QVERIFY(ForceFolder(deep));
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(ForceFolder(deep)); // existing is fine

        // A level blocked by a file: stops, reports, leaves the folder missing.
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        // A file where a folder is needed stops the creation with a message.
        QVERIFY(!ForceFolder(dir.filePath(u"file/sub/more"_s), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"file/sub"_s)));
    }

    void deleteFolderFiles()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"p"_s);
        QVERIFY(ForceFolder(root + u"/sub/empty"_s));
        for (const QString& f : {u"p/a.jpg"_s, u"p/b.txt"_s, u"p/sub/c.jpg"_s, u"p/sub/d.txt"_s}) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The read-only file must still be deleted.
        QFile::setPermissions(dir.filePath(u"p/a.jpg"_s), QFile::ReadOwner);
        // true makes the deletion reach subfolders: matching files go there too, and a subfolder
        // left empty is removed.
        QVERIFY(DeleteFolderFiles(root, u"*.jpg"_s, true));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"p/a.jpg"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"p/sub/c.jpg"_s)));
        QVERIFY(QFileInfo::exists(dir.filePath(u"p/b.txt"_s)));
        QVERIFY(QFileInfo::exists(dir.filePath(u"p/sub/d.txt"_s))); // folder with other files kept
        QVERIFY(!QFileInfo::exists(dir.filePath(u"p/sub/empty"_s)));
    }

    void unzip()
    {
        QTemporaryDir dir;
        QVERIFY(makeZip(dir.filePath(u"pack.zip"_s), {{u"a.txt"_s, "hello"}, {u"img/照片.jpg"_s, "jpg"}}));
        // An empty folder name extracts into a folder named after the zip without its extension.
        // The second call shows that a given name is trimmed of blanks.
        QVERIFY(UnzipToFolder(dir.path(), u"pack.zip"_s, QString()));
        QFile a(dir.filePath(u"pack/a.txt"_s));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("hello"));
        QVERIFY(QFileInfo::exists(dir.filePath(u"pack/img/照片.jpg"_s)));
        QVERIFY(UnzipToFolder(dir.path(), u"pack.zip"_s, u" other "_s));
        QVERIFY(QFileInfo::exists(dir.filePath(u"other/a.txt"_s)));
    }

    // Each row adds one entry that must be refused: a path climbing out of the target, an absolute
    // path, or 64 bytes against a 10-byte cap.
    void unzipRefusesUnsafe_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("cap");
        QTest::newRow("parent") << u"../evil.txt"_s << qint64(1) * 1024;
        QTest::newRow("nested parent") << u"x/../../evil.txt"_s << qint64(1) * 1024;
        QTest::newRow("absolute") << u"/tmp/evil.txt"_s << qint64(1) * 1024;
        QTest::newRow("too large") << u"big.txt"_s << qint64(10);
    }
    void unzipRefusesUnsafe()
    {
        QFETCH(QString, entry);
        QFETCH(qint64, cap);
        QTemporaryDir dir;
        QVERIFY(makeZip(dir.filePath(u"bad.zip"_s), {{u"ok.txt"_s, "fine"}, {entry, QByteArray(64, 'x')}}));
        QString error;
        QVERIFY(!UnzipToFolder(dir.path(), u"bad.zip"_s, u"t"_s, &error, cap));
        QVERIFY(!error.isEmpty());
        // The harmless entry comes first, so its absence shows every entry is checked before
        // anything is written.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t/ok.txt"_s))); // nothing written
        QVERIFY(!QFileInfo::exists(dir.filePath(u"evil.txt"_s)));
    }

    // A second toggle on the same column adds DESC and a third removes it. CalTime, NameLookup and
    // an empty name leave the sort as it was.
    void gridSort()
    {
        QString sort;
        sort = ToggleGridSort(sort, u"NAME"_s);
        QCOMPARE(sort, u"NAME"_s);
        sort = ToggleGridSort(sort, u"NAME"_s);
        QCOMPARE(sort, u"NAME DESC"_s);
        sort = ToggleGridSort(sort, u"NAME"_s);
        QCOMPARE(sort, u"NAME"_s);
        QCOMPARE(ToggleGridSort(sort, u"CalTime"_s), u"NAME"_s);
        QCOMPARE(ToggleGridSort(sort, u"NameLookup"_s), u"NAME"_s);
        QCOMPARE(ToggleGridSort(sort, QString()), u"NAME"_s);
    }

    void gridText()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"out.csv"_s);
        GridTable t{{u"身分證字號"_s, u"hidden"_s, u"姓名"_s}, {0, 0, -1}, {{u"A1"_s, u"x"_s, u"王"_s}, {u"B2"_s, u"y"_s, u"李"_s}}};
        // The count returned is the number of rows written. The second column, named "hidden", is
        // left out of the file, as the expected text shows.
        QCOMPARE(WriteGridText(t, u","_s, file), 2);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file starts with a UTF-8 byte-order mark, and its lines end in CR LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), u"身分證字號,姓名\r\nA1,王\r\nB2,李\r\n"_s);
        QCOMPARE(ExportQuestionText(2, file), u"2 筆資料匯出 檔名為"_s + file + u" 要開啟嗎? "_s);
        f.close();

        // An export over an earlier one puts a whole new file in place; the earlier file is never
        // written into (a second name of it keeps its content).
        OldContentWitness earlier(file);
        QVERIFY2(earlier.isValid(), qPrintable(earlier.error()));
        t.rows.removeLast();
        QCOMPARE(WriteGridText(t, u","_s, file), 1);
        // The witness still sees the old bytes, so the second export put a new file in place
        // rather than writing into the old one.
        QCOMPARE(earlier.linkedContent(), bytes);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll().mid(3)), u"身分證字號,姓名\r\nA1,王\r\n"_s);
    }

    void dialogs()
    {
        ScriptedPrompter p;
        // setNextAnswer picks the button index for the next prompt only. Index 0 is the first
        // caption, and a later prompt without one gets the default, the cancel button.
        p.setNextAnswer(0);
        QVERIFY(ConfirmDelete(p));
        QCOMPARE(p.lastText(), u"是否確定刪除此筆資料?"_s);
        QCOMPARE(p.shown().last().captions, (QStringList{u"刪除"_s, u"取消"_s}));
        QVERIFY(!ConfirmDelete(p)); // default is "取消"
        p.setNextAnswer(1);
        QVERIFY(!ConfirmDeleteNamed(p, u"測試講習"_s));
        QCOMPARE(p.lastText(), u"刪除這筆 測試講習 ??"_s);
        p.setNextAnswer(0);
        QVERIFY(AskTwoButtons(p, u"q"_s, u"開啟"_s, u"取消"_s));
        QVERIFY(!AskTwoButtons(p, u"q"_s, u"開啟"_s, u"取消"_s));
    }
};

TOLVIN_TEST(TestFunMisc)
#include "tst_funmisc.moc"
