#include "bench/BenchWorld.h"

#include "Fun/SettingKeys.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
// Makes the folders and copies the template before the members that open files are built.
QString prepare(const QString& root)
{
    const QString program = root + u"/program"_s;
    const QString data = root + u"/data"_s;
    QDir().mkpath(program);
    QDir().mkpath(data);
    const AppPaths paths(program);
    QFile::remove(paths.templateFile());
    QFile::remove(data + u"/SignIO.mdb"_s);
    QFile::copy(QStringLiteral(TOLVIN_TEMPLATE_PATH), paths.templateFile());
    QFile::copy(paths.templateFile(), data + u"/SignIO.mdb"_s);
    QFile::setPermissions(paths.templateFile(), QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(data + u"/SignIO.mdb"_s, QFile::ReadOwner | QFile::WriteOwner);
    return program;
}
} // namespace

BenchWorld::BenchWorld(const QString& root, const QDateTime& now)
    : data(root + u"/data"_s), paths(prepare(root)), settings(paths.iniFile()), clock(now), dm(paths.templateFile()),
      ctx{paths, dm, settings, state, clock, prompter}
{
    if (!QFile::exists(data + u"/SignIO.mdb"_s)) {
        m_error = u"cannot copy the template "_s + QStringLiteral(TOLVIN_TEMPLATE_PATH);
        return;
    }
    settings.write(Keys::DataBaseLocationPath, QDir::toNativeSeparators(data));
    settings.write(Keys::BackupLocationPath, QDir::toNativeSeparators(data + u"/Backup"_s));
    settings.write(Keys::LifelongLearningPath, QDir::toNativeSeparators(data + u"/CSV"_s));
    settings.write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(data + u"/photos"_s));
    dm.openWorking(data + u"/SignIO.mdb"_s, &m_error);
}
