#pragma once
// Where the program's own files live: the program folder holds "Tolvin.ini", the template and
// the wave files. Tests and the demo give a folder of their own.

#include <QDir>
#include <QString>

class AppPaths
{
public:
    explicit AppPaths(QString programFolder) : m_programFolder(std::move(programFolder)) {}

    const QString& programFolder() const { return m_programFolder; }
    QString file(const QString& name) const { return QDir(m_programFolder).filePath(name); }
    QString iniFile() const;
    QString templateFile() const;

private:
    QString m_programFolder;
};
