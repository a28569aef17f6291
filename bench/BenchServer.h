#pragma once
// The PostgreSQL server a networked benchmark runs on, and a schema of the benchmark's own there.

#include "Fun/Database.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

// The connection text given on the command line, else the test server's of TOLVIN_PG_INFO
// (scripts/pg-test-server.sh start <file>); empty when neither.
inline QString BenchServerText(int argc, char** argv)
{
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    QFile info(qEnvironmentVariable("TOLVIN_PG_INFO"));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : info.readAll().split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            return QString::fromUtf8(line.trimmed());
    return {};
}

// Creates schema `schema` through the connection "admin" (left open to drop it at the end) and
// returns the connection text whose connections work in it; empty with `error` on failure.
inline QString BenchSchema(const QString& server, const QString& schema, QString* error)
{
    if (!OpenPostgresConnection(QStringLiteral("admin"), server, error)
        || !ExecSqlQuiet(QStringLiteral("create schema ") + schema,
                         QSqlDatabase::database(QStringLiteral("admin"), false), {}, error))
        return {};
    return server + QStringLiteral(" options='-c search_path=") + schema + QStringLiteral(",public'");
}

// The benchmark's own schema on the server of the command line or TOLVIN_PG_INFO, named
// `prefix` and the process number, dropped again when the object goes.
class BenchSchemaOnServer
{
public:
    BenchSchemaOnServer(int argc, char** argv, const QString& prefix)
        : name(prefix + QString::number(QCoreApplication::applicationPid()))
    {
        const QString server = BenchServerText(argc, argv);
        if (server.isEmpty()) {
            std::fprintf(stderr, "no server: give a connection text or set TOLVIN_PG_INFO\n");
            return;
        }
        QString error;
        connection = BenchSchema(server, name, &error);
        if (connection.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    // A schema left behind only costs room on the throwaway server.
    ~BenchSchemaOnServer()
    {
        if (!connection.isEmpty())
            (void)ExecSqlQuiet(QStringLiteral("drop schema ") + name + QStringLiteral(" cascade"),
                               QSqlDatabase::database(QStringLiteral("admin"), false));
        CloseConnection(QStringLiteral("admin"));
    }
    Q_DISABLE_COPY_MOVE(BenchSchemaOnServer)

    bool ok() const { return !connection.isEmpty(); }
    const QString name;
    QString connection; // connections of this text work in the schema
};

// A kiosk's program folder on the server: a copy of the built template `templatePath`, and
// settings naming a data folder of its own ("data" inside), the networked mode on `connection`
// and, when given, the computer number.
inline bool LayOutNetworkedKiosk(const AppPaths& paths, const QString& templatePath, const QString& connection,
                                 const QString& computerNo = {})
{
    const QString data = paths.programFolder() + QStringLiteral("/data");
    if (!QDir().mkpath(data) || !QFile::copy(templatePath, paths.templateFile()))
        return false;
    QFile::setPermissions(paths.templateFile(), QFile::ReadOwner | QFile::WriteOwner);
    Settings settings(paths.iniFile());
    for (const SettingKey& k : {Keys::DataBaseLocationPath, Keys::BackupLocationPath, Keys::LifelongLearningPath,
                                Keys::ImageFileLocationPath})
        settings.write(k, QDir::toNativeSeparators(data));
    settings.write(Keys::UseNetDB, QStringLiteral("True"));
    settings.write(Keys::NetDBConnection, connection);
    if (!computerNo.isEmpty())
        settings.write(Keys::ComputerNo, computerNo);
    return true;
}
