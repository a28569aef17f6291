#pragma once
// The updater's work: the files unpacked from an update package replace those of the program
// folder. Each file is written beside its target and renamed over it, so a file is always
// either the old or the new one; the replaced files are kept in "<unpack folder>/previous"
// for a rollback, and a failure part-way puts back what was already replaced. Only the files the
// package's list names are installed, and only when each is a program file an update may
// replace: the list is checked again here, before anything is touched.

#include <QString>
#include <QStringList>

class UpdateInstaller final
{
public:
    UpdateInstaller(QString unpackFolder, QString programFolder, QString dataFolder);

    // Installs the files of the unpack folder's list; the updater itself, which the program put
    // in place before handing over, may be missing. Installed files and the list leave the
    // unpack folder, so a later run does not install them again.
    bool install(QString* error);

    // Paths relative to the program folder, in the order installed.
    const QStringList& installed() const { return m_installed; }
    QString previousFolder() const;

private:
    void rollBack(const QStringList& done, const QStringList& existed);

    QString m_unpack;
    QString m_program;
    QString m_data;
    QStringList m_installed;
};
