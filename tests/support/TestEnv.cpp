/*
 * Builds an isolated program folder and data folder inside a QTemporaryDir, then opens the data
 * module either on a file copy of the template or on a fresh schema of the test server. The
 * constructor fills the public members in dependency order: paths, then settings written into that
 * folder's ini, then the TDM, and last the AppContext, which takes references to all of them plus
 * state, clock and prompter. When the program runs as the kiosk role, a second owner connection is
 * registered for fixtures, and the destructor unregisters it before closing it.
 */
#include "tests/support/TestEnv.h"

#include "Fun/SettingKeys.h"
#include "base/NetDatabase.h"
#include "tests/support/PgServer.h"
#include "tests/support/Builders.h"
#include "Fun/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// TOLVIN_TEMPLATE wins when set; otherwise the template is looked for one folder above the
// executable's folder.
QString TestEnv::builtTemplatePath()
{
    const QString fromEnv = qEnvironmentVariable("TOLVIN_TEMPLATE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"../SampleSignIO.mdb"_s);
}

TestEnv::TestEnv(bool openWorking)
{
    const QString prog = m_dir.filePath(u"program"_s);
    QDir().mkpath(prog);
    paths = std::make_unique<AppPaths>(prog);
    // The temporary folder is new, so the target cannot already exist; a failed copy stops the
    // whole test run.
    if (!QFile::copy(builtTemplatePath(), paths->templateFile()))
        qFatal("cannot copy the template from %s", qPrintable(builtTemplatePath()));
    // The copy is made owner read-write so the data module can write to it, whatever the source
    // file's permissions were.
    QFile::setPermissions(paths->templateFile(), QFile::ReadOwner | QFile::WriteOwner);

    settings = std::make_unique<Settings>(paths->iniFile());
    const QString data = m_dir.filePath(u"data"_s);
    // All four folder settings point below this fixture's data folder, written with native
    // separators, so no test touches real data.
    settings->write(Keys::DataBaseLocationPath, QDir::toNativeSeparators(data));
    settings->write(Keys::BackupLocationPath, QDir::toNativeSeparators(data + u"/Backup"_s));
    settings->write(Keys::LifelongLearningPath, QDir::toNativeSeparators(data + u"/CSV"_s));
    settings->write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(data + u"/查核資料檔案"_s));

    dm = std::make_unique<TDM>(paths->templateFile());
    if (openWorking) {
        // The data folder is created only here; with openWorking false it does not exist at all.
        QDir().mkpath(data);
        QString error;
        if (PgServer::workingOnServer()) {
            // The same tables and rows as a new file, in a schema of this fixture's own.
            const QString connection = PgServer::freshSchema(&error);
            m_serverText = connection;
            settings->write(Keys::UseNetDB, u"True"_s);
            settings->write(Keys::NetDBConnection, connection);
            // Short-circuit order: the net database is prepared only after the connection text
            // exists and the working open succeeded, and any failure ends the run with the
            // collected error.
            if (connection.isEmpty() || !dm->openWorkingNet(connection, &error)
                || !PrepareNetDatabase(dm->ConSample(), dm->Con1(), &error))
                qFatal("cannot prepare the working database on the test server: %s", qPrintable(error));
            if (PgServer::asKiosk()) {
                // The program logs in as the kiosk role; the fixture's rows go in as the owner.
                static QAtomicInt owners;
                m_ownerName = u"test-owner-"_s + QString::number(owners.fetchAndAddRelaxed(1));
                if (!OpenPostgresConnection(m_ownerName, connection, &error))
                    qFatal("cannot open the owner's connection: %s", qPrintable(error));
                SetFixtureConnection(*dm, m_ownerName);
                m_ownerText = connection;
                // The program's connection text adds the kiosk role as user, while m_ownerText
                // keeps the plain text for ownerAddress; the settings are rewritten so anything
                // that reads them later also connects as the kiosk.
                m_serverText = connection + u" user="_s + KioskRole;
                settings->write(Keys::NetDBConnection, m_serverText);
                // The working database is opened a second time, now under the kiosk role, after
                // the fixtures were pointed at the owner's connection.
                if (!dm->openWorkingNet(m_serverText, &error))
                    qFatal("cannot open the working database as the kiosk: %s", qPrintable(error));
            }
        } else {
            QFile::copy(paths->templateFile(), workingDbPath());
            QFile::setPermissions(workingDbPath(), QFile::ReadOwner | QFile::WriteOwner);
            if (!dm->openWorking(workingDbPath(), &error))
                qFatal("cannot open the working database: %s", qPrintable(error));
        }
    }
    // The context holds references to members of this object, so it must not outlive the TestEnv.
    ctx = std::make_unique<AppContext>(AppContext{*paths, *dm, *settings, state, clock, prompter});
}

TestEnv::~TestEnv()
{
    // m_ownerName is set only in the kiosk case; the fixture connection is cleared from the data
    // module before the named connection is closed.
    if (!m_ownerName.isEmpty()) {
        SetFixtureConnection(*dm, {});
        CloseConnection(m_ownerName);
    }
}

QString TestEnv::dataFolder() const
{
    return m_dir.filePath(u"data"_s);
}

QString TestEnv::workingDbPath() const
{
    return m_dir.filePath(u"data/SignIO.mdb"_s);
}

DatabaseAddress TestEnv::workingAddress() const
{
    // m_serverText is set only on the server path, and after the kiosk switch it carries the kiosk
    // user, so this is the address the program itself uses.
    return onServer() ? DatabaseAddress::server(m_serverText) : DatabaseAddress::file(workingDbPath());
}

DatabaseAddress TestEnv::ownerAddress() const
{
    // m_ownerText is filled only in the kiosk case; otherwise the owner and the program are the
    // same and the working address is returned.
    return m_ownerText.isEmpty() ? workingAddress() : DatabaseAddress::server(m_ownerText);
}
