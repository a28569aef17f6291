#pragma once
// The PostgreSQL server a networked benchmark runs on, and a schema of the benchmark's own there.

#include "Fun/Database.h"
#include "Fun/Statements.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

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
