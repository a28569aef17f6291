#pragma once
// The folder a benchmark works in: "program" with a copy of the built template, "data" with a
// fresh working database made from it. Header-only, shared by the benchmark executables.

#include "base/Constants.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

struct BenchFolder {
    QString program;
    QString data;
    QString templateFile;
    QString workingFile;

    // The folders an earlier run laid out below `root`, kept as they are.
    bool locate(const QString& root)
    {
        setPaths(root);
        if (QFile::exists(templateFile) && QFile::exists(workingFile))
            return true;
        std::fprintf(stderr, "no earlier benchmark database below %s\n", qPrintable(root));
        return false;
    }

    // Lays the folders out below `root`, replacing an earlier template and working database.
    bool prepare(const QString& root, const QString& builtTemplate)
    {
        setPaths(root);
        QDir().mkpath(program);
        QDir().mkpath(data);
        QFile::remove(templateFile);
        QFile::remove(workingFile);
        if (!QFile::copy(builtTemplate, templateFile) || !QFile::copy(templateFile, workingFile)) {
            std::fprintf(stderr, "cannot copy the template %s\n", qPrintable(builtTemplate));
            return false;
        }
        QFile::setPermissions(templateFile, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(workingFile, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

private:
    void setPaths(const QString& root)
    {
        program = root + QStringLiteral("/program");
        data = root + QStringLiteral("/data");
        templateFile = program + u'/' + Tolvin::TemplateDbFileName;
        workingFile = data + u'/' + Tolvin::WorkingDbFileName;
    }
};
