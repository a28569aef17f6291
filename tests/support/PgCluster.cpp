/*
 * Drives a PostgreSQL server of its own through the script named by TOLVIN_PG_SCRIPT, passing each
 * command the path of an info file in a temporary folder; the script writes the connection text
 * and a "# folder" line there. Start, stop, pause, resume and kill are script commands. Freeze and
 * thaw instead signal the server processes directly, which are found through postmaster.pid and
 * /proc. The destructor thaws before it stops, so the stop command does not meet stopped
 * processes.
 */
#include "tests/support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

using namespace Qt::StringLiterals;

// m_dir is declared before m_info, so the temporary folder exists when its path is taken.
PgCluster::PgCluster(Kind kind) : m_info(m_dir.filePath(u"server.info"_s)), m_kind(kind)
{
    if (!run(u"start"_s))
        return;
    QFile info(m_info);
    // The connection text is the last line that is neither blank nor a '#' comment; a later such
    // line overwrites an earlier one.
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (!line.startsWith('#') && !line.trimmed().isEmpty())
                m_connection = QString::fromUtf8(line.trimmed());
    if (m_connection.isEmpty())
        m_error = u"no connection text in "_s + m_info;
}

PgCluster::~PgCluster()
{
    (void)thaw();
    // Stop is skipped when no info file was written.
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

bool PgCluster::kill()
{
    return run(u"kill"_s);
}

QList<int> PgCluster::serverProcesses() const
{
    // The postmaster (first line of postmaster.pid in the data folder) and its children.
    QString folder;
    QFile info(m_info);
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("# folder "))
                folder = QString::fromUtf8(line.mid(9).trimmed());
    // The folder is the text after the 9-character "# folder " prefix; a missing line or pid file
    // gives an empty list.
    QFile pidFile(folder + u"/data/postmaster.pid"_s);
    if (folder.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        return {};
    const int postmaster = pidFile.readLine().trimmed().toInt();
    if (postmaster <= 0)
        return {};
    QList<int> pids{postmaster};
    // Only direct children of the postmaster are collected; grandchildren are not walked.
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it.
        const QByteArray text = stat.readAll();
        // Skipping ") " leaves "state ppid ...", so field 1 is the parent: "42 (postgres: w) S 17
        // ..." gives [S, 17, ...].
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toInt() == postmaster)
            pids.append(pid);
    }
    return pids;
}

bool PgCluster::freeze()
{
    m_frozen = serverProcesses();
    if (m_frozen.isEmpty()) {
        m_error = u"no server process found"_s;
        return false;
    }
    for (const int pid : m_frozen)
        ::kill(pid, SIGSTOP);
    return true;
}

bool PgCluster::thaw()
{
    for (const int pid : m_frozen)
        ::kill(pid, SIGCONT);
    // The result is false when nothing was frozen, so the destructor's call does nothing after no
    // freeze.
    const bool any = !m_frozen.isEmpty();
    m_frozen.clear();
    return any;
}

bool PgCluster::run(const QString& command)
{
    const QString script = qEnvironmentVariable("TOLVIN_PG_SCRIPT");
    if (script.isEmpty()) {
        m_error = u"TOLVIN_PG_SCRIPT is not set"_s;
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The Kind reaches the script on every command, not only on start.
    env.insert(u"TOLVIN_PG_DURABLE"_s, m_kind == Kind::Durable ? u"1"_s : u"0"_s);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, {command, m_info});
    // Two minutes at most; a timeout, crash or non-zero exit fails with the script's merged output
    // as the error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = command + u": "_s + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}
