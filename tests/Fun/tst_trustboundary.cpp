// What arrives from outside: identifier rules, paths kept inside their root, LIKE prefixes that
// match themselves only, and zip packages extracted with limits.

#include "Fun/Identifiers.h"
#include "Fun/LikePrefix.h"
#include "Fun/SafePath.h"
#include "Fun/Statements.h"
#include "Fun/ZipExtract.h"
#include "base/TDM.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// One member of a test package: its stored name and bytes. With symlink set, the entry is marked
// as a Unix symbolic link whose target is the data, as in the "/etc" row of zipRefusals.
struct Entry {
    QString name;
    QByteArray data;
    bool symlink = false;
};

// Builds a zip at path, replacing any file already there, with the entries in list order. Returns
// false when the archive cannot be opened or an entry cannot be added, and otherwise returns
// whether zip_close managed to write it.
bool makeZip(const QString& path, const QList<Entry>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    QList<QByteArray> keep; // libzip reads the buffers at close
    for (const Entry& e : entries) {
        keep.append(e.data);
        // Free flag 0 leaves the bytes owned by keep. constData points into the array's heap
        // block, and that block does not move when keep grows and relocates its elements.
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // libzip returns the new entry's index or a negative value. ZIP_FL_ENC_UTF_8 marks the
        // name as UTF-8, so names such as the Chinese photo name reach the extractor as they were
        // written here.
        const zip_int64_t i = zip_file_add(z, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // A source that zip_file_add did not take is still ours to free. zip_discard then drops
        // the archive without writing anything to disk.
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        // The upper 16 bits of the external attributes hold the Unix mode. S_IFLNK | 0777 there is
        // what makes an extractor see a link rather than a file.
        if (e.symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    return zip_close(z) == 0;
}

// Writes data to path, overwriting any file and creating missing parent folders first. It is true
// only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data)
{
    // The result of mkpath is not checked, because a folder that could not be made shows up as a
    // failed open just below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// Each slot feeds one guard with inputs from outside and checks whether it accepts or refuses
// them. Several slots also check that a refusal leaves nothing behind on disk.
class TestTrustBoundary : public QObject
{
    Q_OBJECT
private slots:
    // The length is passed in as 11 and acts as an upper bound: "A12b" has 4 characters and
    // passes, "11300000001" has 11 and passes, and "113000000012" has 12 and fails.
    void workshopNumberRule_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ok");
        QTest::newRow("agency number") << u"11300000001"_s << true;
        QTest::newRow("letters") << u"A12b"_s << true;
        QTest::newRow("too long") << u"113000000012"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent folders") << u"../../.."_s << false;
        QTest::newRow("wildcard") << u"%"_s << false;
        // "1130000000_" is exactly 11 characters, so only the underscore refuses it. That
        // character is also a LIKE wildcard.
        QTest::newRow("underscore") << u"1130000000_"_s << false;
        QTest::newRow("blank inside") << u"113 0001"_s << false;
        // Full-width digits are refused, so only ASCII letters and digits count here, unlike in
        // file names.
        QTest::newRow("full-width digit") << u"１１３"_s << false;
        QTest::newRow("drive") << u"C:"_s << false;
    }
    void workshopNumberRule()
    {
        QFETCH(QString, number);
        QFETCH(bool, ok);
        // The boolean check and the message must agree. Every refused row must produce a problem
        // text that states the 11-character letters-or-digits rule.
        QCOMPARE(IsWorkshopNumber(number, 11), ok);
        if (!ok)
            QVERIFY(WorkshopNumberProblem(number, 11).contains(u"11 位英文字母或數字"_s));
    }

    void otherIdentifierRules()
    {
        // An empty problem text means accepted. A period key that differs from the workshop
        // number, even by its last digit, is refused, and so is an empty one.
        QVERIFY(CoursePeriodKeyProblem(u"11300000001"_s, u"11300000001"_s).isEmpty());
        QVERIFY(!CoursePeriodKeyProblem(QString(), u"11300000001"_s).isEmpty());
        QVERIFY(!CoursePeriodKeyProblem(u"11300000002"_s, u"11300000001"_s).isEmpty());
        // A sign key must begin with the given workshop number. A key with the right start but a
        // trailing "%" is still refused.
        QVERIFY(CourseSignKeyProblem(u"11300000001A00109:00"_s, u"11300000001"_s).isEmpty());
        QVERIFY(!CourseSignKeyProblem(u"11300000002A00109:00"_s, u"11300000001"_s).isEmpty());
        QVERIFY(!CourseSignKeyProblem(u"11300000001%"_s, u"11300000001"_s).isEmpty());
        // "03" passes, while a parent-folder step and an empty number are refused.
        QVERIFY(ComputerNumberProblem(u"03"_s).isEmpty());
        QVERIFY(!ComputerNumberProblem(u"../"_s).isEmpty());
        QVERIFY(!ComputerNumberProblem(QString()).isEmpty());
    }

    void fileNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // Long names and non-ASCII names pass. What is refused are separators, drive colons,
        // control characters, "..", a trailing dot and the empty name.
        QTest::newRow("photo") << u"1130000000100A1234567891130501090000KB.jpg"_s << true;
        QTest::newRow("chinese") << u"照片.jpg"_s << true;
        QTest::newRow("parent") << u".."_s << false;
        QTest::newRow("slash") << u"a/b.jpg"_s << false;
        QTest::newRow("backslash") << u"a\\b.jpg"_s << false;
        QTest::newRow("drive") << u"C:x.jpg"_s << false;
        QTest::newRow("control") << u"a\nb"_s << false;
        QTest::newRow("trailing dot") << u"SignIO.mdb."_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void fileNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(IsSafeFileName(name), ok);
    }

    void pathInsideItsRoot_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("ok");
        // Backslashes count as separators. Refused are "." and ".." steps, absolute and drive
        // paths, empty levels such as "a//b", and the empty string.
        QTest::newRow("plain") << u"download/11300000001"_s << true;
        QTest::newRow("backslashes") << u"download\\11300000001.zip"_s << true;
        QTest::newRow("parent") << u"download/../../x"_s << false;
        QTest::newRow("only parents") << u"../../.."_s << false;
        QTest::newRow("dot") << u"./x"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("drive") << u"C:\\TolvinDAP"_s << false;
        QTest::newRow("empty level") << u"a//b"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void pathInsideItsRoot()
    {
        QFETCH(QString, relative);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        QString path, error;
        // PathInside returns whether the relative path stays inside the root. It fills path on
        // success and error on refusal, so error is empty exactly when the call succeeds.
        QCOMPARE(PathInside(dir.path(), relative, &path, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        // The path is converted to "/" separators for the backslash row. The root is matched with
        // a trailing '/', so a sibling named like "<root>x" would not pass.
        if (ok)
            QVERIFY(QDir::fromNativeSeparators(path).startsWith(dir.path() + u'/'));
    }

    // root/out is a link to a folder outside root, so a path that is lexically inside root really
    // leads outside.
    void symlinkLeadingOutIsRefused()
    {
        QTemporaryDir outside, dir;
        const QString root = dir.filePath(u"root"_s);
        QVERIFY(QDir().mkpath(root));
        QVERIFY(writeFile(outside.filePath(u"keep.txt"_s), "keep"));
        QVERIFY(QFile::link(outside.path(), root + u"/out"_s));
        QString path, error;
        // The relative-path check and the absolute-path check both follow the link and refuse it.
        QVERIFY(!PathInside(root, u"out/keep.txt"_s, &path, &error));
        QVERIFY(!IsInsideRoot(root, root + u"/out/keep.txt"_s));
        // The delete refuses the link's target and leaves it whole.
        QVERIFY(!DeleteFolderInside(root, root + u"/out"_s, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo::exists(outside.filePath(u"keep.txt"_s)));
        // The root itself and places above it are never deleted.
        QVERIFY(!DeleteFolderInside(root, root));
        // "sub/../.." resolves to the parent of root. That is refused even though "sub" does not
        // exist.
        QVERIFY(!DeleteFolderInside(root, root + u"/sub/../.."_s));
        QVERIFY(QFileInfo::exists(root));
    }

    // The link sits inside the folder being deleted. The folder goes, but the file the link
    // pointed at must survive.
    void deleteInsideRootRemovesLinksNotTargets()
    {
        QTemporaryDir outside, dir;
        const QString root = dir.path();
        QVERIFY(writeFile(outside.filePath(u"keep.txt"_s), "keep"));
        QVERIFY(writeFile(root + u"/work/PIC/a.jpg"_s, "jpg"));
        QVERIFY(QFile::link(outside.path(), root + u"/work/link"_s));
        QString error;
        QVERIFY2(DeleteFolderInside(root, root + u"/work"_s, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(root + u"/work"_s));
        QVERIFY(QFileInfo::exists(outside.filePath(u"keep.txt"_s)));
    }

    // A key holding LIKE wildcards matches itself only, and an empty key matches nothing, on
    // either engine.
    void likePrefixMatchesItselfOnly_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        // "113" matches both keys that start with it, but not "123".
        QTest::newRow("plain") << u"113"_s << QStringList{u"11300000001"_s, u"1130000000100"_s};
        // "%" matches only the key holding a literal percent sign, not all seven rows.
        QTest::newRow("percent") << u"%"_s << QStringList{u"%00"_s};
        // "1_3" matches only itself. As a raw LIKE pattern, its underscore would also have matched
        // "123".
        QTest::newRow("underscore") << u"1_3"_s << QStringList{u"1_3"_s};
        // The trailing backslash is the query's escape character. It must be matched literally, so
        // "a\b" matches and "ab" does not.
        QTest::newRow("backslash") << u"a\\"_s << QStringList{u"a\\b"_s};
        // An empty prefix matches nothing. A raw empty prefix followed by a wildcard would have
        // matched every row.
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void likePrefixMatchesItselfOnly()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        // Each row starts from a fresh environment. All seven keys are inserted with the same ID
        // and NAME, so only INDEX_KEY tells them apart.
        TestEnv env;
        const QSqlDatabase db = env.dm->Con1();
        for (const QString& key : {u"11300000001"_s, u"1130000000100"_s, u"%00"_s, u"1_3"_s, u"123"_s, u"a\\b"_s, u"ab"_s})
            QVERIFY(ExecSqlQuiet(u"insert into Booking (INDEX_KEY, ID, NAME) values (?, 'X', 'n')"_s, db, {key}));
        QSqlQuery q(db);
        // The statement fixes backslash as the escape character, so LikePrefix's pattern is read
        // with that escape on either engine.
        QVERIFY(PrepareAndRun(q, u"select INDEX_KEY from Booking where INDEX_KEY LIKE ? ESCAPE '\\' order by INDEX_KEY"_s,
                              {LikePrefix(prefix)}));
        QStringList found;
        while (q.next())
            found.append(q.value(0).toString());
        // The expected lists are in INDEX_KEY order, the same order the query sorts by.
        QCOMPARE(found, expected);
    }

    // By default the package replaces the target folder. The stale file must go, and no "t.part"
    // folder may remain beside it.
    void zipExtractsIntoAFreshFolder()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"p.zip"_s);
        // "PIC/" is a folder entry with no data, and it must be accepted next to the files.
        QVERIFY(makeZip(zip, {{u"11300000001.csv"_s, "csv"}, {u"PIC/照片.jpg"_s, "jpg"}, {u"PIC/"_s, {}}}));
        QVERIFY(writeFile(dir.filePath(u"t/stale.csv"_s), "old"));
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // 3 is the length of "jpg", so the entry was written whole.
        QCOMPARE(QFileInfo(dir.filePath(u"t/PIC/照片.jpg"_s)).size(), 3);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t/stale.csv"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t.part"_s)));
    }

    // Merged: files of the same name are replaced, others kept; a refused package changes nothing.
    void zipMergesIntoTheTarget()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"p.zip"_s);
        QVERIFY(makeZip(zip, {{u"a.txt"_s, "new"}, {u"sub/b.txt"_s, "b"}}));
        QVERIFY(writeFile(dir.filePath(u"t/a.txt"_s), "old"));
        QVERIFY(writeFile(dir.filePath(u"t/previous/kept.txt"_s), "kept"));
        // {} keeps the default limits, and only the mode changes to Merge.
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s, {}, ZipTarget::Merge);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(QFileInfo(dir.filePath(u"t/a.txt"_s)).size(), 3);
        QVERIFY(QFileInfo::exists(dir.filePath(u"t/sub/b.txt"_s)));
        QVERIFY(QFileInfo::exists(dir.filePath(u"t/previous/kept.txt"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t.part"_s)));

        // The safe entry comes before the bad one. Keeping "new" afterwards shows that no entry is
        // written once any entry is refused.
        QVERIFY(makeZip(zip, {{u"a.txt"_s, "bad"}, {u"../evil.txt"_s, "x"}}));
        QVERIFY(ExtractZip(zip, dir.path(), u"t"_s, {}, ZipTarget::Merge).refused());
        QFile a(dir.filePath(u"t/a.txt"_s));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), "new"_ba);
        QVERIFY(QFileInfo::exists(dir.filePath(u"t/previous/kept.txt"_s)));
    }

    void zipRefusals_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("refused");
        const QByteArray ok("fine");
        QTest::newRow("parent") << QList<Entry>{{u"ok.txt"_s, ok}, {u"../evil.txt"_s, ok}} << true;
        QTest::newRow("nested parent") << QList<Entry>{{u"ok.txt"_s, ok}, {u"x/../../evil.txt"_s, ok}} << true;
        QTest::newRow("absolute") << QList<Entry>{{u"ok.txt"_s, ok}, {u"/tmp/evil.txt"_s, ok}} << true;
        QTest::newRow("drive") << QList<Entry>{{u"ok.txt"_s, ok}, {u"C:/evil.txt"_s, ok}} << true;
        QTest::newRow("backslash") << QList<Entry>{{u"ok.txt"_s, ok}, {u"..\\evil.txt"_s, ok}} << true;
        QTest::newRow("symlink") << QList<Entry>{{u"ok.txt"_s, ok}, {u"link"_s, "/etc", true}} << true;
        // 3 << 20 is 3 MiB, above the 2 MiB entry limit set below.
        QTest::newRow("entry too large") << QList<Entry>{{u"ok.txt"_s, ok}, {u"big.bin"_s, QByteArray(3 << 20, 'x')}}
                                         << true;
    }
    void zipRefusals()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"bad.zip"_s);
        QVERIFY(makeZip(zip, entries));
        // The stale file is in the target. Its absence after a refusal shows the old folder is
        // removed too, not just the new entries.
        QVERIFY(writeFile(dir.filePath(u"t/stale.csv"_s), "old"));
        ZipLimits limits;
        // 2 << 20 is 2 MiB per entry.
        limits.maxEntryBytes = 2 << 20;
        limits.maxRatio = 1 << 20; // sizes only here; the ratio has its own test
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s, limits);
        QCOMPARE(r.refused(), refused);
        // Every refusal, whatever its reason, begins with the same unsafe-content prefix.
        QVERIFY(r.error.startsWith(u"壓縮檔內容不安全"_s));
        // Nothing of the package, and nothing of the earlier one, stays.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t.part"_s)));
        // "evil.txt" would land here, beside the target, if "../evil.txt" had been followed.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"evil.txt"_s)));
    }

    // A small package whose entry expands a thousandfold is refused before anything is written.
    void zipBombIsRefusedBeforeWriting()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"bomb.zip"_s);
        // 64 << 20 bytes of zeros is 64 MiB. They compress to under 1 MiB, which the next line
        // checks.
        QVERIFY(makeZip(zip, {{u"ok.txt"_s, "fine"}, {u"zeros.bin"_s, QByteArray(64 << 20, '\0')}}));
        QVERIFY(QFileInfo(zip).size() < (1 << 20));
        QElapsedTimer t;
        t.start();
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s); // the default limits
        QVERIFY(r.refused());
        // The 1000 ms bound stands for "not decompressed": inflating and writing 64 MiB is taken
        // to need longer.
        QVERIFY2(t.elapsed() < 1000, "the package was unpacked before being refused");
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t"_s)));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t.part"_s)));
    }

    // Sizes in the directory can lie; what is really written is counted.
    void zipRatioIsCountedWhileWriting()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"p.zip"_s);
        // 4 MiB of zeros compresses far beyond 10 to 1, so a ratio limit of 10 must refuse this
        // package.
        QVERIFY(makeZip(zip, {{u"zeros.bin"_s, QByteArray(4 << 20, '\0')}}));
        ZipLimits limits;
        limits.maxRatio = 10;
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s, limits);
        QVERIFY(r.refused());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t"_s)));
    }

    // The saved page has a .zip name but no zip content. It must fail, not be refused, and the old
    // target content must still go.
    void notAZipIsAFailure()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"page.zip"_s);
        QVERIFY(writeFile(zip, "<html><body>維護中</body></html>"));
        QVERIFY(writeFile(dir.filePath(u"t/11300000001.csv"_s), "stale"));
        const ZipExtractResult r = ExtractZip(zip, dir.path(), u"t"_s);
        // Failed is a separate outcome from refused. Refused is for packages with unsafe content,
        // Failed for files that cannot be read as a package.
        QCOMPARE(r.outcome, ZipExtractResult::Outcome::Failed);
        QVERIFY(r.error.contains(u"不是可讀取的壓縮檔"_s));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"t/11300000001.csv"_s)));
    }
};

TOLVIN_TEST(TestTrustBoundary)
#include "tst_trustboundary.moc"
