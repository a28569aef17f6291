/*
 * Tests the ini file reader and writer, the Settings layer above it with its key catalogue and
 * typed reads, and lookups in a template database's sys_ini table. TestIniFile writes raw bytes
 * into a temporary file and checks lookup rules, byte-exact writes, keeping UTF-8 or code page 950
 * encoding, and whole-file replacement that survives failures. TestSettings covers the
 * empty-versus-missing rule of ReadSetting, boolean and integer parsing, and catalogue defaults
 * and key texts. TestTemplateSetting builds a fresh in-memory SQLite table for each slot. Each
 * init clears the file or opens a new connection, so slots do not depend on their order.
 */
#include "Fun/IniFile.h"
#include "tests/support/ScriptedPrompter.h"
#include "Fun/SettingKeys.h"
#include "stores/TemplateSettings.h"
#include "Fun/Settings.h"
#include "tests/support/OldContentWitness.h"
#include "tests/support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

// Succeeds only when the open succeeds and every byte was written; WriteOnly truncates an existing
// file first.
bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Returns an empty array if any character has no code page 950 form, so callers can check for that
// before using the bytes.
QByteArray big5(const QString& s)
{
    QStringEncoder e("windows-950");
    const QByteArray out = e.encode(s);
    return e.hasError() ? QByteArray() : out;
}

// Decodes without error reporting, so unmappable bytes become U+FFFD, which the encoding test
// counts.
QString fromBig5(const QByteArray& b)
{
    QStringDecoder d("windows-950");
    return d.decode(b);
}

// Puts the file's modification time to `when` without touching its bytes.
bool setModified(const QString& path, const QDateTime& when)
{
    // ReadWrite without Truncate leaves the content in place; setFileTime needs the file to be
    // open.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

// A missing or unreadable file yields an empty array, the same as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef Q_OS_UNIX
// While it lives, no file of this process may grow beyond `bytes`: writes past it fail as on a
// full disk (the signal such a write raises is ignored meanwhile).
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first so a write past the limit returns an error instead of ending the
    // process; if the current limit cannot be read, nothing is lowered and isSet stays false.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit lowered = m_old;
        // Only the soft limit is lowered; the hard limit stays, so the destructor is allowed to
        // raise it back.
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Restores the limit only if it was changed, then the previous signal handler, undoing the
    // constructor's steps in reverse order.
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Copying is deleted so that only one object ever restores the limit and the handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_oldHandler)(int) = SIG_DFL;
};
#endif

} // namespace

// The ini file format: lookup rules and writes that leave everything else in place.
class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every slot; init picks the file path inside it.
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"Tolvin.ini"_s);
        // Removing any file left by the previous slot lets slots such as missingFileReadsEmpty and
        // writeCreatesFile start without a file.
        QFile::remove(m_path);
    }

    // Each row gives raw file bytes, the section and key asked for, whether the key should be
    // found and its value; section and key names match without regard to case, blanks around names
    // and value in the file are ignored, and only the first '=' separates key from value.
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << u8(u"[Base]\nComputerNo=03\n"_s) << u"Base"_s << u"ComputerNo"_s << true << u"03"_s;
        // An empty value still counts as present, which lets callers tell an empty value from a
        // missing one.
        QTest::newRow("empty value is present")
            << u8(u"[Base]\nComputerNo=\n"_s) << u"Base"_s << u"ComputerNo"_s << true << QString();
        QTest::newRow("section case") << u8(u"[BASE]\nimeName=abc\n"_s) << u"Base"_s << u"imeName"_s << true << u"abc"_s;
        QTest::newRow("key case") << u8(u"[FormSize]\nFmSetup_width=800\n"_s) << u"FormSize"_s
                                  << u"FmSetup_Width"_s << true << u"800"_s;
        QTest::newRow("blanks around names and value")
            << u8(u"[ Base ]\n\t ComputerNo  =  07 \t\n"_s) << u"Base"_s << u"ComputerNo"_s << true << u"07"_s;
        // A key asked for with a trailing blank finds the line written the same way.
        QTest::newRow("key with trailing blank")
            << u8(u"[Base]\nDB Version =5\n"_s) << u"Base"_s << u"DB Version "_s << true << u"5"_s;
        // The trailing ideographic space is not trimmed away with the other blanks.
        QTest::newRow("ideographic space kept")
            << u8(u"[Base]\nCompany Name=翠庭　\n"_s) << u"Base"_s << u"Company Name"_s << true << u"翠庭　"_s;
        QTest::newRow("value with equals sign")
            << u8(u"[Base]\n連線網址=https://h/cco?a=1\n"_s) << u"Base"_s << u"連線網址"_s << true << u"https://h/cco?a=1"_s;
        // Lines starting with ; or # are comments and hide the key they contain.
        QTest::newRow("semicolon comment") << u8(u"[Base]\n;ComputerNo=09\n"_s) << u"Base"_s << u"ComputerNo"_s << false
                                           << QString();
        QTest::newRow("hash comment") << u8(u"[Base]\n# ComputerNo=09\n"_s) << u"Base"_s << u"ComputerNo"_s << false
                                      << QString();
        // A section whose name is merely similar does not count: the key sits under Baae, not
        // Base.
        QTest::newRow("other section") << u8(u"[Baae]\n班別時間設定=1\n[Base]\nX=1\n"_s) << u"Base"_s << u"班別時間設定"_s
                                       << false << QString();
        // A key before the first section header belongs to no section.
        QTest::newRow("before any section") << u8(u"ComputerNo=09\n[Base]\n"_s) << u"Base"_s << u"ComputerNo"_s << false
                                            << QString();
        // With a duplicate key the first line wins.
        QTest::newRow("first key wins") << u8(u"[Base]\nA=1\nA=2\n"_s) << u"Base"_s << u"A"_s << true << u"1"_s;
        // A UTF-8 byte order mark and CRLF endings are accepted and become part of neither the
        // section name nor the value.
        QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF") + u8(u"[Base]\r\n委託代訓編號=Y123\r\n"_s)
                                      << u"Base"_s << u"委託代訓編號"_s << true << u"Y123"_s;
        QTest::newRow("no final line break") << u8(u"[Base]\nA=1"_s) << u"Base"_s << u"A"_s << true << u"1"_s;
        QTest::newRow("empty file") << QByteArray() << u"Base"_s << u"A"_s << false << QString();
    }

    void lookup()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, value);
        QVERIFY(writeBytes(m_path, content));
        const IniFile ini(m_path);
        // present starts as the opposite of the expected result, so the comparison proves that
        // value() set it.
        bool present = !found;
        QCOMPARE(ini.value(section, key, &present), value);
        QCOMPARE(present, found);
        QCOMPARE(ini.contains(section, key), found);
    }

    // Reading a missing file gives empty results and does not create the file.
    void missingFileReadsEmpty()
    {
        const IniFile ini(m_path);
        bool present = true;
        QCOMPARE(ini.value(u"Base"_s, u"A"_s, &present), QString());
        QVERIFY(!present);
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(!QFile::exists(m_path));
    }

    void sectionsAndKeys()
    {
        // sections merges names that differ only in case and keeps the first spelling; keys lists
        // only the keys under the first header of that name, so D, under the second header spelled
        // [BASE], is absent, as is the commented B.
        QVERIFY(writeBytes(m_path, u8(u"; top\n[Base]\nA=1\n;B=2\nC=\n[BASE]\nD=4\n[感應卡]\nCom Port=COM3\n"_s)));
        const IniFile ini(m_path);
        QCOMPARE(ini.sections(), (QStringList{u"Base"_s, u"感應卡"_s}));
        QCOMPARE(ini.keys(u"base"_s), (QStringList{u"A"_s, u"C"_s}));
        QCOMPARE(ini.keys(u"感應卡"_s), QStringList{u"Com Port"_s});
    }

    // Writes change one line, insert one line or append a section; everything else stays as it
    // was, byte for byte.
    void writeKeepsTheRest_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray bom("\xEF\xBB\xBF");
        // The fixture holds a byte order mark, CRLF endings, a comment, an unknown key and blank
        // lines, all of which must come through a write unchanged.
        const QByteArray crlf = bom
            + u8(u"; Tolvin settings\r\n\r\n[Base]\r\nComputerNo=01\r\n# note\r\nUnknownKey=keep me\r\n\r\n"
                 "[Other]\r\nz=1\r\n"_s);
        // Section and key are found regardless of case; only the text after '=' changes, and the
        // file's own spelling of the names is kept.
        QTest::newRow("change a value in place")
            << crlf << u"BASE"_s << u"computerno"_s << u"02"_s
            << bom
                   + u8(u"; Tolvin settings\r\n\r\n[Base]\r\nComputerNo=02\r\n# note\r\nUnknownKey=keep me\r\n\r\n"
                        "[Other]\r\nz=1\r\n"_s);
        // A new key goes directly after the last key line of its section, before the blank line
        // that ends it, and uses the file's CRLF ending.
        QTest::newRow("new key after the section's last key")
            << crlf << u"Base"_s << u"DB Version "_s << u"7"_s
            << bom
                   + u8(u"; Tolvin settings\r\n\r\n[Base]\r\nComputerNo=01\r\n# note\r\nUnknownKey=keep me\r\n"
                        "DB Version =7\r\n\r\n[Other]\r\nz=1\r\n"_s);
        // A section that does not exist is appended at the end of the file, with no blank line
        // before it.
        QTest::newRow("new section at the end")
            << crlf << u"感應卡"_s << u"Com Port"_s << u"COM4"_s
            << bom
                   + u8(u"; Tolvin settings\r\n\r\n[Base]\r\nComputerNo=01\r\n# note\r\nUnknownKey=keep me\r\n\r\n"
                        "[Other]\r\nz=1\r\n[感應卡]\r\nCom Port=COM4\r\n"_s);
        // A section with no keys gets its first key on the line after its header.
        QTest::newRow("empty section gets its first key")
            << u8(u"[Base]\n[Other]\nz=1\n"_s) << u"Base"_s << u"A"_s << u"1"_s << u8(u"[Base]\nA=1\n[Other]\nz=1\n"_s);
        // Text up to and including '=' is kept, but the blank after it is not: the new value
        // follows '=' directly.
        QTest::newRow("spacing around the equals sign kept")
            << u8(u"[Base]\n  ComputerNo = 01\n"_s) << u"Base"_s << u"ComputerNo"_s << u"05"_s
            << u8(u"[Base]\n  ComputerNo =05\n"_s);
        // A last line without a line break stays without one after an in-place change.
        QTest::newRow("file without final line break")
            << u8(u"[Base]\nA=1"_s) << u"Base"_s << u"A"_s << u"2"_s << u8(u"[Base]\nA=2"_s);
        // Appending after a last line with no break first adds one, then ends each new line with a
        // break, here LF as the file used.
        QTest::newRow("appending ends with a line break")
            << u8(u"[Base]\nA=1"_s) << u"New"_s << u"B"_s << u"2"_s << u8(u"[Base]\nA=1\n[New]\nB=2\n"_s);
        // CRLF, LF and CR inside a value each become one blank, so the value stays on its line.
        QTest::newRow("multi-line value stored on one line")
            << u8(u"[Base]\nA=1\n"_s) << u"Base"_s << u"A"_s << u"first\r\nsecond\nthird\rfourth"_s
            << u8(u"[Base]\nA=first second third fourth\n"_s);
    }

    void writeKeepsTheRest()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QVERIFY(writeBytes(m_path, before));
        IniFile ini(m_path);
        QString error;
        // The error text is printed if the write fails.
        QVERIFY2(ini.setValue(section, key, value, &error), qPrintable(error));
        QCOMPARE(readBytes(m_path), after);
    }

    // A new file uses the platform's line ending, CRLF on Windows and LF elsewhere, with no byte
    // order mark.
    void writeCreatesFile()
    {
        IniFile ini(m_path);
        QVERIFY(ini.setValue(u"Base"_s, u"ComputerNo"_s, u"03"_s));
#ifdef Q_OS_WIN
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\r\nComputerNo=03\r\n"));
#else
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\nComputerNo=03\n"));
#endif
    }

    // A file written by Windows programs in the ANSI code page (Big5 / CP950) is read as such
    // and written back in it: the organisation's name and the Chinese keys survive.
    void legacyFileKeepsItsEncoding()
    {
        // Every character here has a code page 950 form; big5() would return an empty array
        // otherwise, which the next check catches.
        const QString text = u"[Base]\r\nCompanyName=翠庭訓練中心\r\n簽到拍照=1\r\n"_s;
        const QByteArray legacy = big5(text);
        QVERIFY(!legacy.isEmpty());
        QVERIFY(writeBytes(m_path, legacy));
        IniFile ini(m_path);
        QCOMPARE(ini.value(u"Base"_s, u"CompanyName"_s), u"翠庭訓練中心"_s);
        QCOMPARE(ini.value(u"Base"_s, u"簽到拍照"_s), u"1"_s);

        // New keys are written in the same code page, with the file's CRLF endings, after the
        // section's last key.
        QVERIFY(ini.setValue(u"Base"_s, u"ComputerNo"_s, u"03"_s));
        QVERIFY(ini.setValue(u"Base"_s, u"簽到退識別儲存種類"_s, u"身分證字號"_s));
        const QByteArray written = readBytes(m_path);
        QCOMPARE(written, big5(u"[Base]\r\nCompanyName=翠庭訓練中心\r\n簽到拍照=1\r\nComputerNo=03\r\n"
                               "簽到退識別儲存種類=身分證字號\r\n"_s));
        // A fresh IniFile decodes the written bytes the same way.
        QCOMPARE(IniFile(m_path).value(u"Base"_s, u"簽到退識別儲存種類"_s), u"身分證字號"_s);

        // A value the code page cannot hold is refused; the file stays as it was.
        QString error;
        // The emoji has no code page 950 form, so setValue fails, names Big5 in its error and
        // leaves the bytes unchanged.
        QVERIFY(!ini.setValue(u"Base"_s, u"CompanyName"_s, u"😀"_s, &error));
        QVERIFY(error.contains(u"Big5"_s));
        QCOMPARE(readBytes(m_path), written);
        // Decoding the kept file finds no replacement character, so no lossy bytes were written.
        QCOMPARE(fromBig5(written).count(u'\uFFFD'), 0);
    }

    // UTF-8 files stay UTF-8, with or without a byte order mark.
    void utf8FileStaysUtf8_data()
    {
        // head is prepended both before and after the write, so a byte order mark, when there,
        // must survive it.
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF");
    }
    void utf8FileStaysUtf8()
    {
        QFETCH(QByteArray, head);
        QVERIFY(writeBytes(m_path, head + u8(u"[Base]\nCompanyName=翠庭\n"_s)));
        IniFile ini(m_path);
        QCOMPARE(ini.value(u"Base"_s, u"CompanyName"_s), u"翠庭"_s);
        QVERIFY(ini.setValue(u"Base"_s, u"簽到拍照"_s, u"0"_s));
        QCOMPARE(readBytes(m_path), head + u8(u"[Base]\nCompanyName=翠庭\n簽到拍照=0\n"_s));
    }

    void setValuesWritesAllInOnePass()
    {
        IniFile ini(m_path);
        // Three entries in one call: the second has an empty value and still creates its key, and
        // the third names Base in another case, so only two sections come out.
        QVERIFY(ini.setValues({{u"Base"_s, u"A"_s, u"1"_s}, {u"感應卡"_s, u"檢核資料"_s, QString()}, {u"base"_s, u"B"_s, u"2"_s}}));
        QCOMPARE(ini.value(u"Base"_s, u"A"_s), u"1"_s);
        QCOMPARE(ini.value(u"Base"_s, u"B"_s), u"2"_s);
        QVERIFY(ini.contains(u"感應卡"_s, u"檢核資料"_s));
        QCOMPARE(ini.sections().size(), 2);
    }

    // Refused names: an empty section, a key of blanks only, and a key containing '=', which a
    // lookup would split at the wrong place.
    void invalidNamesRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty section") << QString() << u"A"_s;
        QTest::newRow("blank key") << u"Base"_s << u"  "_s;
        QTest::newRow("equals sign in key") << u"Base"_s << u"A=B"_s;
    }

    void invalidNamesRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QVERIFY(writeBytes(m_path, "[Base]\nA=1\n"));
        IniFile ini(m_path);
        QString error;
        QVERIFY(!ini.setValue(section, key, u"x"_s, &error));
        QVERIFY(!error.isEmpty());
        // A refused write leaves the file byte for byte as it was.
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\nA=1\n"));
    }

    // Each write replaces the file whole: no temporary file stays behind and the content is
    // complete after every one of many writes.
    void writesLeaveNoTemporaryFiles()
    {
        // Forty writes over ten keys: the first ten add a key each and later ones overwrite, so
        // the count is min(i+1, 10); afterwards key k holds 30+k, the last value written for it
        // (Key3 was written at 3, 13, 23 and 33).
        Settings settings(m_path);
        for (int i = 0; i < 40; ++i) {
            QVERIFY(settings.WriteSetting(u"Base"_s, u"Key"_s + QString::number(i % 10), QString::number(i)));
            QCOMPARE(IniFile(m_path).keys(u"Base"_s).size(), qMin(i + 1, 10));
        }
        // Hidden files are listed too, so a leftover dot-file would be caught.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"Tolvin.ini"_s});
        for (int k = 0; k < 10; ++k)
            QCOMPARE(settings.ReadSetting(u"Base"_s, u"Key"_s + QString::number(k), QString(), QString()),
                     QString::number(30 + k));
    }

    void writeFailsWhenFolderIsMissing()
    {
        // The parent folder does not exist; the write must fail and must not create it.
        const QString path = m_dir.filePath(u"no such folder/Tolvin.ini"_s);
        Settings settings(path);
        QString error;
        QVERIFY(!settings.WriteSetting(u"Base"_s, u"ComputerNo"_s, u"01"_s, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"no such folder"_s)));
    }

    void writeFailsWhenTargetIsAFolder()
    {
        // A folder takes the file's name; the write must fail and leave the folder in place, and
        // the slot removes it at the end.
        QVERIFY(QDir(m_dir.path()).mkdir(u"Tolvin.ini"_s));
        Settings settings(m_path);
        QString error;
        QVERIFY(!settings.WriteSetting(u"Base"_s, u"ComputerNo"_s, u"01"_s, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(m_path).isDir());
        QVERIFY(QDir(m_dir.path()).rmdir(u"Tolvin.ini"_s));
    }

    // A write puts a whole new file in place (temporary file + rename) and never writes into the
    // old one: a second name of the old file keeps the old content.
    void writeReplacesTheWholeFile()
    {
        QVERIFY(writeBytes(m_path, "[Base]\nComputerNo=01\n"));
        // Created before the write: had the new bytes been written into the existing file,
        // linkedContent would show them too.
        OldContentWitness old(m_path);
        QVERIFY2(old.isValid(), qPrintable(old.error()));
        Settings settings(m_path);
        QVERIFY(settings.WriteSetting(u"Base"_s, u"ComputerNo"_s, u"02"_s));
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\nComputerNo=02\n"));
        QCOMPARE(old.linkedContent(), QByteArray("[Base]\nComputerNo=01\n"));
    }

    // A write that fails half-way (the disk takes no more) leaves the old file whole and no
    // temporary file behind. The file size limit stops any user, root included.
    void failedWriteKeepsOldFile()
    {
#ifdef Q_OS_UNIX
        const QByteArray before = "[Base]\nComputerNo=01\n";
        QVERIFY(writeBytes(m_path, before));
        Settings settings(m_path);
        QString error;
        // Starts true so the check after the block proves WriteSetting returned false.
        bool written = true;
        {
            // The 8-byte limit is below the 21 bytes already in the file, so the new file cannot
            // be written out in full; the limit is lifted when the block ends, before the checks
            // run.
            FileSizeLimit limit(8);
            QVERIFY2(limit.isSet(), "the file size limit cannot be set");
            written = settings.WriteSetting(u"Base"_s, u"Company Name"_s, u"一個很長的單位名稱"_s, &error);
        }
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readBytes(m_path), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tolvin.ini"_s});
#else
        QSKIP("the file size limit is a Unix facility");
#endif
    }

    // The file is read once and kept, and read again when it changed on disk: also a change in
    // place, at the same size, with the old modification time put back.
    void changeOnDiskIsSeen()
    {
        QVERIFY(writeBytes(m_path, "[Base]\nComputerNo=01\n"));
        // An hour in the past, so putting it back after a rewrite gives the same time seen on the
        // first read.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(setModified(m_path, old));
        IniFile ini(m_path);
        const IniFile copy = ini; // shares what was read
        QCOMPARE(ini.value(u"Base"_s, u"ComputerNo"_s), u"01"_s);
        QCOMPARE(copy.value(u"base"_s, u"computerno"_s), u"01"_s);

        // Same size and the same modification time as before, so size and time alone cannot reveal
        // the change, yet both objects must see 02.
        QVERIFY(writeBytes(m_path, "[Base]\nComputerNo=02\n"));
        QVERIFY(setModified(m_path, old));
        QCOMPARE(ini.value(u"Base"_s, u"ComputerNo"_s), u"02"_s);
        QCOMPARE(copy.value(u"Base"_s, u"ComputerNo"_s), u"02"_s);

        // Replaced by another program, and removed.
        QVERIFY(QFile::remove(m_path));
        QVERIFY(writeBytes(m_path, "[Base]\nComputerNo=3\nIOKeyboard=True\n"));
        QCOMPARE(ini.value(u"Base"_s, u"ComputerNo"_s), u"3"_s);
        QCOMPARE(ini.keys(u"Base"_s), (QStringList{u"ComputerNo"_s, u"IOKeyboard"_s}));
        // Once the file is gone, reads report the key as missing instead of returning the value
        // read earlier.
        QVERIFY(QFile::remove(m_path));
        bool found = true;
        QVERIFY(ini.value(u"Base"_s, u"ComputerNo"_s, &found).isEmpty());
        QVERIFY(!found);
    }

    // Writing the values the file holds already leaves it untouched: not replaced, its time and
    // bytes as they were. A changed value is written.
    void unchangedValuesNotWritten()
    {
        const QByteArray before("[Base]\r\nComputerNo=01\r\nIOKeyboard=True\r\n");
        QVERIFY(writeBytes(m_path, before));
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(setModified(m_path, old));
        IniFile ini(m_path);
        // Both values, given with other letter cases for the names, equal the file's current
        // values, so nothing is written.
        QVERIFY(ini.setValues({{u"Base"_s, u"ComputerNo"_s, u"01"_s}, {u"base"_s, u"iokeyboard"_s, u"True"_s}}));
        Settings settings(m_path);
        // Writing an unchanged value through Settings also leaves the file alone.
        QVERIFY(settings.write(Keys::ComputerNo, u"01"_s));
        // Only whole seconds are compared, as file systems may store times at a coarser
        // resolution.
        QCOMPARE(QFileInfo(m_path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(readBytes(m_path), before);

        QVERIFY(settings.write(Keys::ComputerNo, u"02"_s));
        QVERIFY(QFileInfo(m_path).lastModified() > old);
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\r\nComputerNo=02\r\nIOKeyboard=True\r\n"));
        // The IniFile opened earlier sees the value written through Settings.
        QCOMPARE(ini.value(u"Base"_s, u"ComputerNo"_s), u"02"_s);
    }

    // A settings file marked read-only is not replaced behind the operator's back, whoever runs
    // the program (root too, as the Windows read-only mark stops administrators as well).
    void readOnlyFileKept()
    {
        QVERIFY(writeBytes(m_path, "[Base]\nComputerNo=01\n"));
        // Owner and group may only read; the write must fail even though the folder stays
        // writable.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        Settings settings(m_path);
        QString error;
        const bool written = settings.WriteSetting(u"Base"_s, u"ComputerNo"_s, u"02"_s, &error);
        // Write permission is restored right after the write, before any check can end the slot
        // early.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readBytes(m_path), QByteArray("[Base]\nComputerNo=01\n"));
    }
};

// ReadSetting / WriteSetting rules, typed helpers and the key catalogue.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Same layout as TestIniFile: one temporary directory and a file path set by init.
    QTemporaryDir m_dir;
    QString m_path;

    // QVERIFY inside a helper returns only from the helper, so a failed write is recorded but the
    // calling slot goes on.
    void setFile(const QString& text) { QVERIFY(writeBytes(m_path, text.toUtf8())); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"Tolvin.ini"_s);
        QFile::remove(m_path);
    }

    // ReadSetting has two fallbacks: defaultValue when the file or key is missing, emptyValue when
    // the key is present but empty or blank; a missing key whose default is empty also gives
    // emptyValue.
    void readSetting_data()
    {
        QTest::addColumn<QString>("content"); // a null text: no file at all
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("emptyValue");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no file: default") << QString() << u"ComputerNo"_s << QString() << u"00"_s << u"00"_s;
        QTest::newRow("missing key: default")
            << u"[Base]\nOther=1\n"_s << u"ComputerNo"_s << QString() << u"00"_s << u"00"_s;
        QTest::newRow("empty value: emptyValue, not the default")
            << u"[Base]\nComputerNo=\n"_s << u"ComputerNo"_s << QString() << u"00"_s << QString();
        // A value of blanks only counts as empty and so gives emptyValue.
        QTest::newRow("blank value counts as empty")
            << u"[Base]\nComputerNo=   \n"_s << u"ComputerNo"_s << u"E"_s << u"00"_s << u"E"_s;
        QTest::newRow("value") << u"[Base]\nComputerNo=05\n"_s << u"ComputerNo"_s << QString() << u"00"_s << u"05"_s;
        QTest::newRow("員工編號長度 missing") << u"[Base]\n"_s << u"員工編號長度"_s << u"0"_s << u"6"_s << u"6"_s;
        // Present but empty gives emptyValue 0, not the default 6.
        QTest::newRow("員工編號長度 empty") << u"[Base]\n員工編號長度=\n"_s << u"員工編號長度"_s << u"0"_s << u"6"_s << u"0"_s;
        QTest::newRow("missing key with empty default gives emptyValue")
            << u"[Base]\n"_s << u"A"_s << u"E"_s << QString() << u"E"_s;
        QTest::newRow("BASE and Base are one section")
            << u"[BASE]\nimeName=注音\n"_s << u"imeName"_s << QString() << u"x"_s << u"注音"_s;
    }

    void readSetting()
    {
        QFETCH(QString, content);
        QFETCH(QString, key);
        QFETCH(QString, emptyValue);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        // A null content means no file is written, which covers the missing-file case.
        if (!content.isNull())
            setFile(content);
        const Settings settings(m_path);
        QCOMPARE(settings.ReadSetting(u"Base"_s, key, emptyValue, defaultValue), expected);
        // Reading never creates the file or the key.
        QCOMPARE(QFile::exists(m_path), !content.isNull());
        if (!content.isNull())
            QCOMPARE(QString::fromUtf8(readBytes(m_path)), content);
    }

    // Each row writes under one spelling of the names and reads under another; the value read
    // differs from the one written where line breaks are flattened.
    void writeThenRead_data()
    {
        QTest::addColumn<QString>("writeSection");
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<QString>("readSection");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("key case") << u"FormSize"_s << u"FmSetup_width"_s << u"FormSize"_s << u"FmSetup_Width"_s
                                  << u"812"_s << u"812"_s;
        QTest::newRow("section case") << u"BASE"_s << u"imeName"_s << u"Base"_s << u"IMENAME"_s << u"注音"_s << u"注音"_s;
        QTest::newRow("Chinese key and value") << u"感應卡"_s << u"感應卡內容種類"_s << u"感應卡"_s << u"感應卡內容種類"_s
                                               << u"卡片序號"_s << u"卡片序號"_s;
        QTest::newRow("quote in value") << u"Base"_s << u"Company Name"_s << u"Base"_s << u"Company Name"_s
                                        << u"O'Brien \"Ltd\""_s << u"O'Brien \"Ltd\""_s;
        // The CRLF comes back as one blank, as with IniFile writes.
        QTest::newRow("multi-line value") << u"Base"_s << u"Company Name"_s << u"Base"_s << u"Company Name"_s
                                          << u"翠庭部\r\n人事室"_s << u"翠庭部 人事室"_s;
        // A key with a trailing blank is written and read back exactly as given.
        QTest::newRow("trailing blank in key") << u"Base"_s << u"Tolvin.exe Version "_s << u"Base"_s
                                               << u"Tolvin.exe Version "_s << u"1.0.0.1"_s << u"1.0.0.1"_s;
    }

    void writeThenRead()
    {
        QFETCH(QString, writeSection);
        QFETCH(QString, writeKey);
        QFETCH(QString, readSection);
        QFETCH(QString, readKey);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Settings settings(m_path);
        QString error;
        QVERIFY2(settings.WriteSetting(writeSection, writeKey, value, &error), qPrintable(error));
        QCOMPARE(settings.ReadSetting(readSection, readKey, QString(), u"default"_s), expected);
        // A second write of the same key (any case) changes the one line.
        QVERIFY(settings.WriteSetting(readSection, readKey, u"again"_s));
        QCOMPARE(settings.ReadSetting(writeSection, writeKey, QString(), QString()), u"again"_s);
        // Only one key line exists, so the second write found the first line despite the other
        // letter case.
        QCOMPARE(IniFile(m_path).keys(writeSection).size(), 1);
    }

    // A value written by one Settings object is read by another at once, and so is a value
    // written into the file by another program.
    void nothingIsCached()
    {
        // Two objects on one path: the reader must not keep content from before the writer's
        // change or the outside rewrite.
        Settings reader(m_path);
        Settings writer(m_path);
        // 00 is the catalogue default while no file exists.
        QCOMPARE(reader.read(Keys::ComputerNo), u"00"_s);
        QVERIFY(writer.write(Keys::ComputerNo, u"07"_s));
        QCOMPARE(reader.read(Keys::ComputerNo), u"07"_s);
        setFile(u"[Base]\nComputerNo=09\n"_s);
        QCOMPARE(reader.read(Keys::ComputerNo), u"09"_s);
    }

    // True in any case, -1 and 1 read as true; False in any case and 0 read as false; missing,
    // empty and unrecognised values give the default.
    void booleans_data()
    {
        QTest::addColumn<QString>("content"); // null: key missing
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");

        QTest::newRow("True") << u"True"_s << false << true;
        QTest::newRow("true") << u"true"_s << false << true;
        QTest::newRow("TRUE") << u"TRUE"_s << false << true;
        QTest::newRow("-1") << u"-1"_s << false << true;
        QTest::newRow("1") << u"1"_s << false << true;
        QTest::newRow("False") << u"False"_s << true << false;
        QTest::newRow("fAlSe") << u"fAlSe"_s << true << false;
        QTest::newRow("0") << u"0"_s << true << false;
        QTest::newRow("missing, default true") << QString() << true << true;
        QTest::newRow("missing, default false") << QString() << false << false;
        QTest::newRow("empty gives the default") << u""_s << true << true;
        QTest::newRow("unreadable gives the default") << u"yes"_s << true << true;
    }

    void booleans()
    {
        QFETCH(QString, content);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        // A file is always written; null content gives a Base section without the key.
        setFile(content.isNull() ? u"[Base]\n"_s : u"[Base]\nIOKeyboard="_s + content + u'\n');
        const Settings settings(m_path);
        QCOMPARE(settings.readBool(u"Base"_s, u"IOKeyboard"_s, defaultValue), expected);
    }

    // Booleans are written as the words True and False, capitalised as shown.
    void booleansWrittenAsTrueFalse()
    {
        Settings settings(m_path);
        QVERIFY(settings.writeBool(Keys::IOKeyboard, true));
        QVERIFY(settings.writeBool(Keys::IOScreen, false));
        QCOMPARE(IniFile(m_path).value(u"Base"_s, u"IOKeyboard"_s), u"True"_s);
        QCOMPARE(IniFile(m_path).value(u"Base"_s, u"IOScreen"_s), u"False"_s);
        QVERIFY(settings.readBool(Keys::IOKeyboard));
        QVERIFY(!settings.readBool(Keys::IOScreen));
        // Catalogue defaults: "手動成功音效" is on until written.
        QVERIFY(settings.readBool(Keys::ManualSuccessSound));
        // PhotoOnSign, by contrast, is off until written.
        QVERIFY(!settings.readBool(Keys::PhotoOnSign));
    }

    // messages counts prompts recorded by the prompter: only an unreadable number reports one,
    // while a missing key gives the catalogue default 6 and an empty value gives 0.
    void integers_data()
    {
        QTest::addColumn<QString>("content"); // null: key missing
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("messages");

        QTest::newRow("missing: default 6") << QString() << 6 << 0;
        QTest::newRow("empty: 0") << u""_s << 0 << 0;
        QTest::newRow("blanks around") << u" 8 "_s << 8 << 0;
        QTest::newRow("not a number: 0, reported") << u"abc"_s << 0 << 1;
    }

    void integers()
    {
        QFETCH(QString, content);
        QFETCH(int, expected);
        QFETCH(int, messages);
        setFile(content.isNull() ? u"[Base]\n"_s : u"[Base]\n員工編號長度="_s + content + u'\n');
        const Settings settings(m_path);
        // ScriptedPrompter records each message instead of showing it, so the number shown can be
        // checked.
        ScriptedPrompter prompter;
        QCOMPARE(settings.readInt(Keys::EmployeeNoLength, &prompter), expected);
        QCOMPARE(prompter.shown().size(), messages);
        // The overload with section, key and default returns the same numbers without a prompter.
        QCOMPARE(settings.readInt(u"Base"_s, u"員工編號長度"_s, 6), expected);
    }

    void writeInt()
    {
        Settings settings(m_path);
        // The integer is stored as decimal text, and a read naming section BASE finds it.
        QVERIFY(settings.writeInt(Keys::PhotoQuality, 75));
        QCOMPARE(settings.read(Keys::PhotoQuality), u"75"_s);
        QCOMPARE(settings.readInt(u"BASE"_s, u"影像拍照檔案壓縮比例"_s, 15), 75);
    }

    void catalogueDefaults_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Each row carries the catalogue key's section and key texts and the default expected for
        // it.
        auto row = [](const char* name, const SettingKey& k, const QString& expected) {
            QTest::newRow(name) << k.section.toString() << k.key.toString() << expected;
        };
        row("ComputerNo", Keys::ComputerNo, u"00"_s);
        row("委託代訓編號", Keys::CommissionNo, u"X001"_s);
        row("課程編號長度", Keys::CourseIdLength, u"11"_s);
        row("課間休息分鐘限制", Keys::BreakLimitMinutes, u"60"_s);
        // The same key text in two sections carries two different defaults.
        row("Base 班別時間設定", Keys::ClassSlotTimes, u"093012001330173018302100"_s);
        row("Baae 班別時間設定", Keys::KioskClassSlotTimes, u"093012001330173018302130"_s);
        row("imeName", Keys::ImeName, u"中文 (繁體) - 注音"_s);
        row("Com Port", Keys::CardComPort, u"COM3"_s);
        row("註冊機碼名稱", Keys::CardDeviceName, u"\\Device\\Serial"_s);
        row("地點", Keys::WorkshopPlace, u"會議室"_s);
        row("系統擴充", Keys::SystemExtension, u"False"_s);
        row("DB Version", Keys::DbVersion, QString());
    }

    // The catalogue's texts are the file's texts: a key written under its literal name is read
    // through the catalogue constant, and a missing one gives the catalogue default.
    void catalogueDefaults()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Settings settings(m_path);
        // The key is rebuilt from the literal texts with the expected value as its default, so the
        // first read takes the missing-key path and the second reads what WriteSetting stored
        // under the literal names.
        SettingKey k{section, key, expected};
        QCOMPARE(settings.read(k), expected);
        QVERIFY(settings.WriteSetting(section, key, u"written"_s));
        QCOMPARE(settings.read(k), u"written"_s);
    }

    // Some catalogue keys keep a trailing blank and ImeName uses section BASE; the file must hold
    // these texts exactly.
    void catalogueKeyTexts()
    {
        QCOMPARE(Keys::DbVersion.key, u"DB Version "_s);
        QCOMPARE(Keys::ExeVersion.key, u"Tolvin.exe Version "_s);
        QCOMPARE(Keys::ExeDateTime.key, u"Tolvin.exe DateTime "_s);
        QCOMPARE(Keys::ImeName.section, u"BASE"_s);
        QCOMPARE(Keys::KioskClassSlotTimes.section, u"Baae"_s);

        Settings settings(m_path);
        QVERIFY(settings.write(Keys::DbVersion, u"20240501"_s));
        QVERIFY(settings.write(Keys::ImeName, u"注音"_s));
        // Carriage returns are stripped so the comparison holds on every platform; ImeName lands
        // in the existing [Base] section although its catalogue section is spelled BASE.
        QCOMPARE(readBytes(m_path).replace('\r', ""),
                 u8(u"[Base]\nDB Version =20240501\nimeName=注音\n"_s));
        // The record browser reads imeName with its own, empty default.
        QVERIFY(settings.write(Keys::ImeName, QString()));
        QCOMPARE(settings.read(Keys::ImeName, QString()), QString());
        // Present but empty, the key also reads empty without an explicit default, not as the
        // catalogue's default.
        QCOMPARE(settings.read(Keys::ImeName), QString());
    }

    // A default passed at the call replaces the catalogue's: 0 from the catalogue, 60 when passed,
    // and an explicit empty default gives empty.
    void screenDefaultOverridesCatalogue()
    {
        const Settings settings(m_path);
        QCOMPARE(settings.read(Keys::SignInLeadMinutes), u"0"_s);
        QCOMPARE(settings.read(Keys::SignInLeadMinutes, u"60"_s), u"60"_s);
        QCOMPARE(settings.read(Keys::DataBaseLocationPath, QString()), QString());
    }

    // which indexes the key array in the slot; subFolder is the folder below the data root that
    // each key defaults to.
    void dataFolderDefaults_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("subFolder");
        QTest::newRow("DataBaseLocationPath") << 0 << QString();
        QTest::newRow("BackupLocationPath") << 1 << u"Backup"_s;
        QTest::newRow("存放終身學習資料路徑") << 2 << u"CSV"_s;
        QTest::newRow("ImageFileLocationPath") << 3 << u"查核資料檔案"_s;
    }

    void dataFolderDefaults()
    {
        QFETCH(int, which);
        QFETCH(QString, subFolder);
        const SettingKey keys[] = {Keys::DataBaseLocationPath, Keys::BackupLocationPath,
                                   Keys::LifelongLearningPath, Keys::ImageFileLocationPath};
        const SettingKey& key = keys[which];
        // The catalogue holds the Windows form of the path on every platform; ResolvedDefault
        // gives the form used on the running platform.
        const QString windowsForm = subFolder.isEmpty() ? u"C:\\TolvinDAP"_s : u"C:\\TolvinDAP\\"_s + subFolder;
        QCOMPARE(key.defaultValue, windowsForm);
#ifdef Q_OS_WIN
        const QString expected = windowsForm;
        QCOMPARE(DefaultDataRoot(), u"C:\\TolvinDAP"_s);
#else
        // Off Windows the data root is TolvinDAP in the home folder, with sub-folders joined by
        // '/'.
        const QString root = QDir::homePath() + u"/TolvinDAP"_s;
        const QString expected = subFolder.isEmpty() ? root : root + u'/' + subFolder;
        QCOMPARE(DefaultDataRoot(), root);
#endif
        QCOMPARE(ResolvedDefault(key), expected);
        const Settings settings(m_path);
        QCOMPARE(settings.read(key), expected);
        // Reading a default does not create the settings file.
        QVERIFY(!QFile::exists(m_path));
    }

    void resolveLeavesOtherPaths()
    {
        // Only the default data root is rewritten: another drive, a folder whose name merely
        // begins the same way and the empty path come back unchanged, as does a default that is
        // not a path.
        QCOMPARE(ResolveDataRootPath(u"D:\\Data"), u"D:\\Data"_s);
        QCOMPARE(ResolveDataRootPath(u"C:\\TolvinDAPX\\a"), u"C:\\TolvinDAPX\\a"_s);
        QCOMPARE(ResolveDataRootPath(u""), QString());
        QCOMPARE(ResolvedDefault(Keys::ComputerNo), u"00"_s);
    }

    // The derived key names end with the first character of the commission number, or with nothing
    // when it is empty (X001 gives X, A123 gives A).
    void commissionKeys_data()
    {
        QTest::addColumn<QString>("commissionNo");
        QTest::addColumn<QString>("minutesPerHour");
        QTest::addColumn<QString>("lateEarly");
        QTest::newRow("X001") << u"X001"_s << u"每小時須上滿分鐘數X"_s << u"遲到早退分鐘認定X"_s;
        QTest::newRow("A123") << u"A123"_s << u"每小時須上滿分鐘數A"_s << u"遲到早退分鐘認定A"_s;
        QTest::newRow("empty") << QString() << u"每小時須上滿分鐘數"_s << u"遲到早退分鐘認定"_s;
    }

    void commissionKeys()
    {
        QFETCH(QString, commissionNo);
        QFETCH(QString, minutesPerHour);
        QFETCH(QString, lateEarly);
        // Minutes-per-hour lives in Base with default 45; the template variant shares its key
        // text, and the template late/early key defaults to 15.
        const CommissionKey hour = MinutesPerHourKey(commissionNo);
        QCOMPARE(hour.section, u"Base"_s);
        QCOMPARE(hour.key, minutesPerHour);
        QCOMPARE(hour.defaultValue, u"45"_s);
        QCOMPARE(TemplateMinutesPerHourKey(commissionNo).key, minutesPerHour);
        QCOMPARE(TemplateLateEarlyMinutesKey(commissionNo).key, lateEarly);
        QCOMPARE(TemplateLateEarlyMinutesKey(commissionNo).defaultValue, u"15"_s);

        Settings settings(m_path);
        // readInt on the commission key gives its default 45 until the derived key is written.
        QCOMPARE(settings.readInt(hour), 45);
        QVERIFY(settings.WriteSetting(u"Base"_s, minutesPerHour, u"50"_s));
        QCOMPARE(settings.readInt(hour), 50);
    }

    void formSizeKeys()
    {
        // Form prefixes differ per form (FmSetup_, fm_Course_) and the geometry part is lower
        // case.
        QCOMPARE(FormSizeKey(FormGeometry::FmSetup.form, FormGeometry::Width), u"FmSetup_width"_s);
        QCOMPARE(FormSizeKey(FormGeometry::FmCourse.form, FormGeometry::Top), u"fm_Course_top"_s);
        Settings settings(m_path);
        // Keys::FormSize supplies the section name, read back below as FormSize; the stored key is
        // found with Width in another case, and the missing height falls back to the form's own
        // 710.
        QVERIFY(settings.writeInt(Keys::FormSize.toString(), u"FmSetup_width"_s, 1024));
        QCOMPARE(settings.readInt(u"FormSize"_s, u"FmSetup_Width"_s, FormGeometry::FmSetup.width), 1024);
        QCOMPARE(settings.readInt(u"FormSize"_s, u"FmSetup_height"_s, FormGeometry::FmSetup.height), 710);
    }
};

// sys_ini of the template database.
class TestTemplateSetting : public QObject
{
    Q_OBJECT

private:
    // Each slot gets its own connection name, so connections never collide between slots.
    QString m_connection;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }

private slots:
    void init()
    {
        // serial keeps increasing across slots, and cleanup removes each connection after its
        // slot.
        static int serial = 0;
        m_connection = u"tst_settings_template_"_s + QString::number(++serial);
        QSqlDatabase d = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        d.setDatabaseName(u":memory:"_s);
        QVERIFY(d.open());
        QSqlQuery q(d);
        // NOCASE on the name columns lets section and key lookups ignore case.
        QVERIFY(q.exec(u"create table sys_ini (SystemName text(20) COLLATE NOCASE, ini1 text(50) COLLATE NOCASE, "
                       "ini2 text(50) COLLATE NOCASE, ini3 text(255))"_s));
        // Rows cover an empty and a NULL value, quotes in value and key, and a row under another
        // system name that must be ignored.
        const QList<QVariantList> rows = {
            {u"Tolvin"_s, u"Base"_s, u"遲到早退分鐘認定X"_s, u"10"_s},
            {u"Tolvin"_s, u"Base"_s, u"Empty"_s, u""_s},
            {u"Tolvin"_s, u"Base"_s, u"Null"_s, QVariant()},
            {u"Tolvin"_s, u"Base"_s, u"Name"_s, u"O'Brien"_s},
            {u"Tolvin"_s, u"Base"_s, u"O'Key"_s, u"quoted key"_s},
            {u"Other"_s, u"Base"_s, u"課間休息分鐘限制"_s, u"99"_s},
        };
        for (const QVariantList& row : rows) {
            // Values are bound, so the quoted texts are stored exactly as written.
            QVERIFY(q.prepare(u"insert into sys_ini (SystemName, ini1, ini2, ini3) values (?, ?, ?, ?)"_s));
            for (const QVariant& v : row)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }
    }

    // The temporary handle from database() is gone by the end of the statement, so no handle is
    // left when removeDatabase runs.
    void cleanup()
    {
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Empty and NULL values both give emptyValue; a missing key, another section or another
    // system's row give the default; quotes in key or value must not break the lookup.
    void read_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("found") << u"Base"_s << u"遲到早退分鐘認定X"_s << u"10"_s;
        QTest::newRow("missing key: default") << u"Base"_s << u"遲到早退分鐘認定A"_s << u"default"_s;
        QTest::newRow("other section: default") << u"Baae"_s << u"遲到早退分鐘認定X"_s << u"default"_s;
        QTest::newRow("empty value: emptyValue") << u"Base"_s << u"Empty"_s << u"empty"_s;
        QTest::newRow("null value: emptyValue") << u"Base"_s << u"Null"_s << u"empty"_s;
        QTest::newRow("quote in value") << u"Base"_s << u"Name"_s << u"O'Brien"_s;
        QTest::newRow("quote in key") << u"Base"_s << u"O'Key"_s << u"quoted key"_s;
        QTest::newRow("other system's row ignored") << u"Base"_s << u"課間休息分鐘限制"_s << u"default"_s;
    }

    void read()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QString error;
        QCOMPARE(ReadTemplateSetting(db(), section, key, u"empty"_s, u"default"_s, &error), expected);
        // A lookup that runs, found or not, leaves error empty.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void catalogueKeys()
    {
        // Catalogue template keys carry their own defaults, late/early 15, minutes per hour 45 and
        // break limit 30, used where no row matches; the X001 key finds the row holding 10.
        QCOMPARE(ReadTemplateSetting(db(), TemplateLateEarlyMinutesKey(u"X001"_s)), u"10"_s);
        QCOMPARE(ReadTemplateSetting(db(), TemplateLateEarlyMinutesKey(u"A001"_s)), u"15"_s);
        QCOMPARE(ReadTemplateSetting(db(), TemplateMinutesPerHourKey(u"X001"_s)), u"45"_s);
        QCOMPARE(ReadTemplateSetting(db(), Keys::TemplateBreakLimitMinutes), u"30"_s);
    }

    // Without the table the default comes back and error is filled.
    void missingTableGivesDefaultAndError()
    {
        QSqlQuery q(db());
        QVERIFY(q.exec(u"drop table sys_ini"_s));
        QString error;
        QCOMPARE(ReadTemplateSetting(db(), u"Base"_s, u"遲到早退分鐘認定X"_s, QString(), u"15"_s, &error), u"15"_s);
        QVERIFY(!error.isEmpty());
    }
};

// Three classes registered from one file share the single moc include below.
TOLVIN_TEST(TestIniFile)
TOLVIN_TEST(TestSettings)
TOLVIN_TEST(TestTemplateSetting)
#include "tst_settings.moc"
