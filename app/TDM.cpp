/*
 * Holds a data module's two named connections: Con1 to the working database (SQLite or PostgreSQL)
 * and ConSample to the template. A process-wide counter makes the names unique per instance. Both
 * accessors return an invalid handle until their connection exists, and the query helpers all run
 * on Con1.
 */
#include "app/TDM.h"

#include "Fun/Database.h"

#include <QAtomicInt>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
QAtomicInt g_instance; // connection names must be unique per data module
}

TDM::TDM(const QString& templatePath)
{
    // Each instance gets Con1#n and ConSample#n, with n counting up from 0.
    const int n = g_instance.fetchAndAddRelaxed(1);
    m_con1Name = u"Con1#"_s + QString::number(n);
    m_sampleName = u"ConSample#"_s + QString::number(n);
    // Without a template file no sample connection is made, and ConSample stays invalid.
    if (QFileInfo(templatePath).isFile())
        openSample(templatePath);
}

TDM::~TDM()
{
    CloseConnection(m_con1Name);
    CloseConnection(m_sampleName);
}

QSqlDatabase TDM::Con1() const
{
    // False means the handle is returned without being opened.
    return QSqlDatabase::contains(m_con1Name) ? QSqlDatabase::database(m_con1Name, false) : QSqlDatabase();
}

QSqlDatabase TDM::ConSample() const
{
    return QSqlDatabase::contains(m_sampleName) ? QSqlDatabase::database(m_sampleName, false) : QSqlDatabase();
}

bool TDM::openWorking(const QString& path, QString* error)
{
    // The path is kept for SQLite and cleared for PostgreSQL.
    m_workingPath = path;
    return OpenSqliteConnection(m_con1Name, path, error);
}

bool TDM::openWorkingNet(const QString& connection, QString* error)
{
    m_workingPath.clear();
    return OpenPostgresConnection(m_con1Name, connection, error);
}

void TDM::closeWorking()
{
    // Closes but leaves the connection registered, so Con1 still returns it.
    if (QSqlDatabase::contains(m_con1Name))
        QSqlDatabase::database(m_con1Name, false).close();
}

bool TDM::openSample(const QString& path, QString* error)
{
    return OpenSqliteConnection(m_sampleName, path, error, true);
}

bool TDM::isSampleOpen() const
{
    return ConSample().isOpen();
}

QVariant TDM::QueryScalar(const QString& sql, const SqlArgs& args, QString* error) const
{
    return QueryScalarOn(sql, Con1(), args, error);
}

QStringList TDM::QueryColumnList(const QString& column, const QString& sql, const SqlArgs& args) const
{
    return QueryColumnListOn(column, sql, Con1(), args);
}

bool TDM::ExecSql(const QString& sql, const SqlArgs& args) const
{
    return ExecSqlQuiet(sql, Con1(), args);
}

bool TDM::TableExists(const QString& table) const
{
    return TableExistsOn(table, Con1());
}
