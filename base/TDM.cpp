/*
 * Gives each data module two named Qt SQL connections, working and template, whose names carry a
 * process-wide counter so two modules never share one. The working connection opens on a SQLite
 * file or a PostgreSQL server; for a file it also records device and inode, so workingOpenOn can
 * tell whether that same file is still there. The query runners use the working connection as it
 * stands, open or not.
 */
#include "base/TDM.h"

#include "Fun/Database.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Only increases; each TDM takes the next value, e.g. the first gets Con1#0 and ConSample#0, the
// second Con1#1 and ConSample#1.
QAtomicInt g_instance; // connection names must be unique per data module

// Which file a path names now; empty when unknown (the file is then always opened again).
QString fileIdentity(const QString& path)
{
#ifdef Q_OS_UNIX
    // When stat fails, or off Unix, the identity is empty, and workingOpenOn then never reports a
    // match.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QString::number(qulonglong(st.st_dev)) + u':' + QString::number(qulonglong(st.st_ino));
#else
    Q_UNUSED(path)
#endif
    return {};
}
} // namespace

TDM::TDM(const QString& templatePath)
{
    const int n = g_instance.fetchAndAddRelaxed(1);
    m_con1Name = u"Con1#"_s + QString::number(n);
    m_sampleName = u"ConSample#"_s + QString::number(n);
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
    // Looked up without opening (second argument false); a name never added gives an invalid
    // database.
    return QSqlDatabase::contains(m_con1Name) ? QSqlDatabase::database(m_con1Name, false) : QSqlDatabase();
}

QSqlDatabase TDM::ConSample() const
{
    return QSqlDatabase::contains(m_sampleName) ? QSqlDatabase::database(m_sampleName, false) : QSqlDatabase();
}

bool TDM::openWorking(const QString& path, QString* error)
{
    m_workingPath = path;
    m_workingIdentity = fileIdentity(path);
    return OpenSqliteConnection(m_con1Name, path, error);
}

bool TDM::workingOpenOn(const QString& path) const
{
    const QSqlDatabase db = Con1();
    return db.isOpen() && db.driverName() == u"QSQLITE"_s && path == m_workingPath && !m_workingIdentity.isEmpty()
           && fileIdentity(path) == m_workingIdentity;
}

bool TDM::openWorkingNet(const QString& connection, QString* error)
{
    // Clearing the path keeps workingOpenOn false for every path while the server connection is in
    // use.
    m_workingPath.clear();
    return OpenPostgresConnection(m_con1Name, connection, error);
}

void TDM::closeWorking()
{
    CloseKeepingName(m_con1Name);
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
