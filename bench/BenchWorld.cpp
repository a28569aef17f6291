/*
 * Builds a benchmark's world below a root: the member initializers lay out the folders before the
 * settings file and the template are opened, then the constructor points the four data folders
 * into "<root>/data" and opens the working database there, reporting any failure through m_error.
 */
#include "bench/BenchWorld.h"

#include "Fun/SettingKeys.h"
#include "bench/BenchFolder.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
// Lays the folders out before the members that open files are built.
QString prepare(const QString& root, QString* error)
{
    BenchFolder folder;
    // On failure the program path is still returned, so the remaining members are built and ok()
    // reports the error.
    if (!folder.prepare(root, QStringLiteral(TOLVIN_TEMPLATE_PATH)))
        *error = u"cannot copy the template "_s + QStringLiteral(TOLVIN_TEMPLATE_PATH);
    return folder.program;
}
} // namespace

BenchWorld::BenchWorld(const QString& root, const QDateTime& now)
    : data(root + u"/data"_s), paths(prepare(root, &m_error)), settings(paths.iniFile()), clock(now),
      dm(paths.templateFile()), ctx{paths, dm, settings, state, clock, prompter}
{
    // A failed layout leaves the settings unwritten and the database unopened.
    if (!m_error.isEmpty())
        return;
    settings.write(Keys::DataBaseLocationPath, QDir::toNativeSeparators(data));
    settings.write(Keys::BackupLocationPath, QDir::toNativeSeparators(data + u"/Backup"_s));
    settings.write(Keys::LifelongLearningPath, QDir::toNativeSeparators(data + u"/CSV"_s));
    settings.write(Keys::ImageFileLocationPath, QDir::toNativeSeparators(data + u"/photos"_s));
    dm.openWorking(data + u"/SignIO.mdb"_s, &m_error);
}
