#include "base/WorkingDatabase.h"

#include "Fun/ErrorText.h"
#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/StatementDeadline.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/Constants.h"
#include "base/JetFile.h"
#include "base/NetDatabase.h"
#include "base/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

using namespace Qt::StringLiterals;

QString WorkingConnectionString(const QString& folder)
{
    return QDir(QDir::fromNativeSeparators(folder)).filePath(Tolvin::WorkingDbFileName);
}

bool WorkingDatabaseLocated(const Settings& settings)
{
    if (settings.readBool(Keys::UseNetDB))
        return !settings.read(Keys::NetDBConnection).trimmed().isEmpty();
    return QFileInfo::exists(WorkingConnectionString(settings.read(Keys::DataBaseLocationPath, QString())));
}

bool OpenWorkingConnection(TDM& dm, const Settings& settings, QString* error)
{
    if (settings.readBool(Keys::UseNetDB))
        return dm.openWorkingNet(settings.read(Keys::NetDBConnection), error);
    return dm.openWorking(WorkingConnectionString(settings.read(Keys::DataBaseLocationPath)), error);
}

QString DatabaseVersionQuery()
{
    return u"select CODE_SEQ from SYS_CODE where CODE_TYPE ='DBVersion' "_s;
}

namespace {

QString programFileDateTime()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.lastModified().toString(Tolvin::FixedDateSettings.dateTimeFormat());
}

} // namespace

OpenWorkingDatabaseResult OpenWorkingDatabase(AppContext& ctx, const std::function<void()>& showConversion,
                                              const std::function<void()>& identifierCheck, int serverDeadlineMs)
{
    OpenWorkingDatabaseResult result;
    Settings& s = ctx.settings;

    // 1-2. The four folders, created with their parents when missing. Without the data folder
    // there is no database, and that is what the operator is told; the other folders' failures
    // surface later through the file operations that need them.
    const QString dataFolder = s.read(Keys::DataBaseLocationPath);
    for (const QString& folder : {dataFolder, s.read(Keys::BackupLocationPath), s.read(Keys::LifelongLearningPath),
                                  s.read(Keys::ImageFileLocationPath)}) {
        if (folder.isEmpty() || QFileInfo(QDir::fromNativeSeparators(folder)).isDir())
            continue;
        QString why;
        if (!ForceFolder(folder, &why) && folder == dataFolder) {
            result.error = u"資料庫資料夾無法建立："_s + why;
            ctx.prompter.message(result.error, Prompter::Kind::Error);
            return result;
        }
    }

    // 3. A missing working database starts as a copy of the template; an existing one is kept.
    // The networked database lives on its server instead.
    const bool useNetDB = s.readBool(Keys::UseNetDB);
    const QString templatePath = ctx.paths.templateFile();
    const QString workingPath = WorkingConnectionString(dataFolder);
    if (!useNetDB && !QFileInfo::exists(workingPath) && QFileInfo::exists(templatePath)) {
        QFile copy(templatePath);
        if (!copy.copy(workingPath)) {
            result.error = ErrorText(u"無法由範本建立資料庫 "_s + QDir::toNativeSeparators(workingPath)
                                         + u"，請確認資料夾可寫入且磁碟未滿"_s,
                                     copy.errorString());
            ctx.prompter.message(result.error, Prompter::Kind::Error);
            return result;
        }
        QFile::setPermissions(workingPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    // The old program's Access database in the working place cannot be opened, only imported.
    if (!useNetDB && IsJetFile(workingPath)) {
        ctx.dm.closeWorking();
        result.error = JetWorkingDatabaseAdvice(workingPath);
        ctx.prompter.message(result.error, Prompter::Kind::Warning);
        return result;
    }

    // 4-6. The networked database is opened from its own setting; an empty one gets the
    // template's tables and rows, as a missing file gets the template's copy.
    // The file already open stays open: closing the last connection of a file checkpoints and
    // syncs it, and opening reads its schema again, at every activation.
    bool opened = !useNetDB && ctx.dm.workingOpenOn(workingPath);
    if (!opened) {
        ctx.dm.closeWorking();
        opened = OpenWorkingConnection(ctx.dm, s, &result.error);
    }
    // Bounds the statements of one step (never a message waiting for the operator).
    std::optional<StatementDeadline> deadline;
    const auto bound = [&] {
        if (opened && serverDeadlineMs > 0)
            deadline.emplace(ctx.dm.Con1(), serverDeadlineMs);
    };
    if (opened && useNetDB && QFileInfo::exists(templatePath)) {
        if (!ctx.dm.isSampleOpen())
            ctx.dm.openSample(templatePath);
        QString why;
        bound();
        const bool prepared = PrepareNetDatabase(ctx.dm.ConSample(), ctx.dm.Con1(), &why);
        deadline.reset();
        if (!prepared) {
            result.error = u"無法在網路資料庫建立資料表，請先在管理電腦以資料庫擁有者的帳號開啟一次本程式："_s + why;
            ctx.dm.closeWorking();
            ctx.prompter.message(result.error, Prompter::Kind::Error);
            return result;
        }
    }
    if (!opened) {
        if (!useNetDB)
            result.error = ErrorText(u"資料庫無法開啟 "_s + QDir::toNativeSeparators(workingPath), result.error);
        ctx.prompter.message(result.error, Prompter::Kind::Error);
        return result;
    }
    result.opened = true;

    // 7.
    if (identifierCheck)
        identifierCheck();

    // 8. Version comparison against the template beside the program.
    if (QFileInfo::exists(templatePath)) {
        if (!ctx.dm.isSampleOpen())
            ctx.dm.openSample(templatePath);
        bound();
        QString why;
        const QString working = QueryScalarOn(DatabaseVersionQuery(), ctx.dm.Con1(), {}, &why).toString();
        deadline.reset();
        const QString sample = QueryScalarOn(DatabaseVersionQuery(), ctx.dm.ConSample()).toString();
        if (useNetDB && (working.isEmpty() || !why.isEmpty())) {
            // No version at all: the server stopped answering (or was cut off), which the next
            // sign finds too; the conversion screen would not help.
            result.error = u"網路資料庫沒有回應，請檢查伺服器與網路："_s + why;
            return result;
        }
        if (working != sample) {
            result.versionMismatch = true;
            ctx.prompter.message(u"資料庫版本不一致 必須先執行資料庫備份轉換作業"_s, Prompter::Kind::Warning);
            if (showConversion)
                showConversion();
        }
    }

    // 9.
    bound();
    s.write(Keys::DbVersion, QueryScalarOn(DatabaseVersionQuery(), ctx.dm.Con1()).toString());
    deadline.reset();
    s.write(Keys::ExeVersion, FileVersionText());
    s.write(Keys::ExeDateTime, programFileDateTime());
    return result;
}
