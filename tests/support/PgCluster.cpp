#include "tests/support/PgCluster.h"

#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

PgCluster::PgCluster() : m_info(m_dir.filePath(u"server.info"_s))
{
    if (!run(u"start"_s))
        return;
    QFile info(m_info);
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (!line.startsWith('#') && !line.trimmed().isEmpty())
                m_connection = QString::fromUtf8(line.trimmed());
    if (m_connection.isEmpty())
        m_error = u"no connection text in "_s + m_info;
}

PgCluster::~PgCluster()
{
    if (QFile::exists(m_info))
        (void)run(u"stop"_s); // the folder goes with it; nothing else to do on failure
}

bool PgCluster::pause()
{
    return run(u"pause"_s);
}

bool PgCluster::resume()
{
    return run(u"resume"_s);
}

bool PgCluster::run(const QString& command)
{
    const QString script = qEnvironmentVariable("TOLVIN_PG_SCRIPT");
    if (script.isEmpty()) {
        m_error = u"TOLVIN_PG_SCRIPT is not set"_s;
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, {command, m_info});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = command + u": "_s + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}
