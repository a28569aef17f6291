/*
 * Reads the shared test server's connection text from the file named by TOLVIN_PG_INFO, tells from
 * environment variables which engine and role the tests use, and makes a new schema per call, so
 * tests on one server keep their tables apart.
 */
#include "tests/support/PgServer.h"

#include "Fun/Database.h"
#include "Fun/Statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

namespace PgServer {

QString connectionText()
{
    QFile info(qEnvironmentVariable("TOLVIN_PG_INFO"));
    // An unset variable gives an empty file name; the first line that is neither blank nor '#' is
    // the connection text.
    if (info.fileName().isEmpty() || !info.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : info.readAll().split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            return QString::fromUtf8(line.trimmed());
    return {};
}

bool workingOnServer()
{
    return qEnvironmentVariable("TOLVIN_TEST_ENGINE") == u"postgres"_s;
}

bool asKiosk()
{
    return workingOnServer() && qEnvironmentVariable("TOLVIN_TEST_ROLE") == u"kiosk"_s;
}

QString freshSchema(QString* error)
{
    static QAtomicInt counter;
    const QString base = connectionText();
    if (base.isEmpty()) {
        if (error)
            *error = u"no PostgreSQL test server (TOLVIN_PG_INFO)"_s;
        return {};
    }
    // The pid and a per-process counter keep names apart across processes and calls: t_4711_0,
    // then t_4711_1.
    const QString schema = u"t_"_s + QString::number(QCoreApplication::applicationPid()) + u'_'
                           + QString::number(counter.fetchAndAddRelaxed(1));
    const QString admin = u"pg-admin-"_s + schema;
    bool ok = OpenPostgresConnection(admin, base, error);
    if (ok)
        ok = ExecSqlQuiet(u"create schema "_s + schema, QSqlDatabase::database(admin, false), {}, error);
    CloseConnection(admin);
    if (!ok)
        return {};
    // The search_path option makes new connections create and find tables in the schema first,
    // then in public.
    return base + u" options='-c search_path="_s + schema + u",public'"_s;
}

} // namespace PgServer
