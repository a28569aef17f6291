// runUpdate: started by the program's update screen, which then ends. Waits until the program
// has ended, copies the files unpacked into "<database folder>/UnZip" over the program folder
// (its own folder), keeping the replaced ones in "UnZip/previous", and starts the program again.
// Takes no arguments; what it did goes to "UnZip/runUpdate.log", and a failure also to a note
// the program shows at its next start. Only the files the package lists are installed, each
// checked again to be a program file an update may replace.
//
// TOLVIN_PROGRAM names the program to start again when it does not live in the program folder
// (the demo); TOLVIN_INSTANCE names its single-instance lock, as for the program.

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "admin/ProgramUpdate.h"
#include "admin/UpdateInstaller.h"
#include "base/UpdateOutcome.h"
#include "base/Constants.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void log(const QString& folder, const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QFile f(QDir(folder).filePath(u"runUpdate.log"_s));
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((QDateTime::currentDateTime().toString(u"yyyy/MM/dd hh:mm:ss "_s) + text + u'\n').toUtf8());
}

QString programToStart(const QString& programFolder)
{
    const QString named = qEnvironmentVariable("TOLVIN_PROGRAM");
    if (!named.isEmpty())
        return named;
#ifdef Q_OS_WIN
    return QDir(programFolder).filePath(Tolvin::AppSystemName + u".exe"_s);
#else
    return QDir(programFolder).filePath(Tolvin::AppSystemName);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    const Settings settings(QDir(programFolder).filePath(Tolvin::IniFileName));
    const QString dataFolder = settings.read(Keys::DataBaseLocationPath);
    const QString unpack = ProgramUpdate::UnpackFolderOf(dataFolder);

    bool ok = false;
    {
        // The program holds this lock while it runs; it is free once the program has ended.
        SingleInstance program(qEnvironmentVariable("TOLVIN_INSTANCE", Tolvin::AppSystemName));
        QElapsedTimer waited;
        waited.start();
        while (!program.acquire()) {
            if (waited.elapsed() > 120000) {
                log(unpack, u"程式仍在執行，未更新"_s);
                UpdateOutcome::RecordFailure(unpack, u"更新程式等了兩分鐘，程式仍在執行，沒有換上新檔案"_s);
                return 1;
            }
            QThread::msleep(200);
        }
        UpdateInstaller installer(unpack, programFolder, dataFolder);
        QString error;
        ok = installer.install(&error);
        log(unpack, ok ? u"已更新："_s + installer.installed().join(u", "_s) : u"更新失敗，已還原舊檔："_s + error);
        if (ok)
            UpdateOutcome::RecordSuccess(unpack);
        else
            UpdateOutcome::RecordFailure(unpack, error);
    } // the lock is let go before the program starts again

    const QString program = programToStart(programFolder);
    if (!QProcess::startDetached(program, {}, programFolder))
        log(unpack, u"無法啟動 "_s + program);
    return ok ? 0 : 1;
}
