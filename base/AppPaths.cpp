/*
 * Resolves the ini file and the template database inside the program folder.
 */
#include "base/AppPaths.h"

#include "base/Constants.h"

QString AppPaths::iniFile() const
{
    return file(Tolvin::IniFileName);
}

QString AppPaths::templateFile() const
{
    return file(Tolvin::TemplateDbFileName);
}
