// Where the operator meets the import of the old program's Access database: the conversion
// screen's button and the command line "Tolvin --import-legacy <file>".

#include "Fun/Statements.h"
#include "admin/ui/TfrmCopyTable.h"
#include "base/Constants.h"
#include "tests/support/JetWriter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// PSIO with two signs (Chinese text, NULL and empty text) and an unknown table.
QString writeSite(const QString& folder, const QString& templateFile)
{
    // The fixture starts from the table list TablesLike derives from the template file; Find's
    // result is dereferenced unchecked, so that list must contain PSIO.
    QList<JetFixture::Table> tables = JetFixture::TablesLike(templateFile);
    JetFixture::Table& psio = *JetFixture::Find(tables, u"PSIO"_s);
    // The rows are told apart later by IOTIME, 083000 and 173000: screenImports expects the first
    // row's Chinese IDNO unchanged, and for the second row a NET of "0" and a SEATS that stays
    // NULL.
    psio.rows = {{u"01"_s, u"王小明"_s, u"1130501"_s, u"083000"_s, u"1"_s, QVariant(), u""_s, QVariant(),
                  u"X0012024001A00109:00"_s, 1, QVariant(), u"第一排"_s, QVariant()},
                 {u"01"_s, u"B22"_s, u"1130501"_s, u"173000"_s, u"2"_s, u"K"_s, u"0"_s, u""_s,
                  u"X0012024001A00109:00"_s, 2, 5, QVariant(), u""_s}};
    // A table with one text column; screenImports expects the import's result message to name it.
    tables.append({u"舊報表"_s, {{u"IDNO"_s, JetFixture::Text, 10}}, {{u"A1"_s}}, 0, {}});
    const QString path = QDir(folder).filePath(u"SignIO-old.mdb"_s);
    QString error;
    // A failed write only warns; the path is still returned and the test's later checks are what
    // fail.
    if (!JetFixture::Write(path, tables, {}, &error))
        qWarning("fixture not written: %s", qPrintable(error));
    return path;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened hashes to an empty array, so in commandLine a working file
    // missing both before and after still compares equal.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

QString programPath()
{
    // The program is looked for in the parent of the test binary's folder; commandLine skips when
    // it is not there.
    return QCoreApplication::applicationDirPath() + u"/../Tolvin"_s;
}

} // namespace

class TestLegacyImportScreen final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before each case, so under the postgres engine every case here is skipped.
        if (qEnvironmentVariable("TOLVIN_TEST_ENGINE") == u"postgres"_s)
            QSKIP("the import writes the SQLite working file; the networked database is filled with --copy-to-netdb");
    }

    void screenImports()
    {
        TestEnv env;
        // The fixed clock sets the backup's name: 2024-05-01 09:00:00 becomes the prefix
        // 20240501090000 looked for in the question and in the Backup folder.
        env.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)));
        QTemporaryDir dir;
        const QString file = writeSite(dir.path(), env.paths->templateFile());
        TfrmCopyTable screen(*env.ctx);
        QString offeredFolder;
        // The chooser is replaced so no file dialog opens: it records the folder the screen
        // offers, which must be the data folder, and hands back the fixture.
        screen.setFileChooser([&](QWidget*, const QString& folder) {
            offeredFolder = folder;
            return file;
        });
        screen.show();
        // Answer 0 accepts the question the click raises; 1 cancels it, as in
        // screenRefusesAndCancels.
        env.prompter.setNextAnswer(0);
        QTest::mouseClick(screen.findChild<QPushButton*>(u"BtnImportLegacy"_s), Qt::LeftButton);
        QCOMPARE(QDir(offeredFolder), QDir(env.dataFolder()));
        const QStringList texts = env.prompter.texts();
        QCOMPARE(texts.size(), 2); // the question, then the result
        QVERIFY(texts.at(0).contains(u"20240501090000_SignIoBackup.mdb"_s));
        QVERIFY2(texts.at(1).contains(u"匯入完成"_s) && texts.at(1).contains(u"舊報表"_s), qPrintable(texts.at(1)));
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(env.dataFolder() + u"/Backup/20240501090000_SignIoBackup.mdb"_s));
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(u"select IDNO from PSIO where IOTIME = '083000'"_s).toString(), u"王小明"_s);
        QVERIFY(env.dm->QueryScalar(u"select NET from PSIO where IOTIME = '173000'"_s).toString() == u"0"_s);
        QVERIFY(env.dm->QueryScalar(u"select SEATS from PSIO where IOTIME = '173000'"_s).isNull());
    }

    // A refused file and a cancelled question leave the working database and the screen as they were.
    void screenRefusesAndCancels()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString notJet = dir.filePath(u"notes.mdb"_s);
        QFile f(notJet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text, not a database\n");
        f.close();
        // A row written before the attempts; finding it once at the end shows the working database
        // was neither replaced nor emptied.
        QVERIFY(env.dm->ExecSql(u"insert into TimeLog (TimeStr) values ('mine')"_s));
        TfrmCopyTable screen(*env.ctx);
        screen.setFileChooser([&](QWidget*, const QString&) { return notJet; });
        screen.show();
        auto* button = screen.findChild<QPushButton*>(u"BtnImportLegacy"_s);

        env.prompter.setNextAnswer(1); // cancel
        QTest::mouseClick(button, Qt::LeftButton);
        // Only the question was shown: a cancelled import gives no result message.
        QCOMPARE(env.prompter.texts().size(), 1);

        env.prompter.setNextAnswer(0);
        QTest::mouseClick(button, Qt::LeftButton);
        const QStringList texts = env.prompter.texts();
        // Three texts in all: the first question, the second question, then the refusal.
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.last().contains(u"不是 Access (Jet) 資料庫"_s), qPrintable(texts.last()));
        // After a refusal the screen stays open and the button usable for another try.
        QVERIFY(screen.isVisible());
        QVERIFY(button->isEnabled());
        QVERIFY(env.dm->Con1().isOpen());
        QCOMPARE(env.dm->QueryScalar(u"select count(*) from TimeLog where TimeStr = 'mine'"_s).toInt(), 1);
    }

    void commandLine_data()
    {
        QTest::addColumn<bool>("good");
        QTest::newRow("an Access database") << true;
        QTest::newRow("a file cut short") << false;
    }

    // The program imports without a window: 0 and the result per table, or a message and 1.
    void commandLine()
    {
        QFETCH(bool, good);
        if (!QFileInfo::exists(programPath()))
            QSKIP("program not built");
        TestEnv env;
        // Closed first so the hash is of the working file as it lies on disk before the child
        // process runs.
        env.dm->closeWorking();
        const QByteArray before = fileHash(env.workingDbPath());
        QTemporaryDir dir;
        const QString file = writeSite(dir.path(), env.paths->templateFile());
        if (!good) {
            QFile f(file);
            // Dropping the last 1000 bytes gives a truncated file; the program must call it
            // incomplete and exit with 1.
            QVERIFY(f.resize(f.size() - 1000));
        }
        QProcess p;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(u"TOLVIN_HOME"_s, env.paths->programFolder());
        // The instance name carries this test process's id, so concurrent runs use different
        // names.
        pe.insert(u"TOLVIN_INSTANCE"_s, u"TolvinImport-"_s + QString::number(QCoreApplication::applicationPid()));
        pe.remove(u"QT_QPA_PLATFORM"_s); // no window system is needed
        p.setProcessEnvironment(pe);
        p.start(programPath(), {u"--import-legacy"_s, file});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (good) {
            QVERIFY2(p.exitCode() == 0, qPrintable(err));
            // Each table gets a tab-separated result line; for PSIO it must read 2, 2, 0 with the
            // fixture's two rows.
            QVERIFY2(out.contains(u"匯入完成"_s) && out.contains(u"PSIO\t2\t2\t0"_s), qPrintable(out));
            TDM dm(env.paths->templateFile());
            QVERIFY(dm.openWorking(env.workingDbPath()));
            QCOMPARE(dm.QueryScalar(u"select count(*) from PSIO"_s).toInt(), 2);
        } else {
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(err.contains(u"檔案不完整"_s) && err.contains(u"維持原狀"_s), qPrintable(err));
            // An equal hash shows the refused import left the working file byte for byte as it
            // was.
            QCOMPARE(fileHash(env.workingDbPath()), before);
        }
    }
};

TOLVIN_TEST(TestLegacyImportScreen)
#include "tst_legacyimportscreen.moc"
