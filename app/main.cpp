#include "Fun/Clock.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/ui/MessageBoxPrompter.h"
#include "admin/LegacyImport.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "app/Demo.h"
#include "base/NetDatabase.h"
#include "app/SingleInstance.h"
#include "base/TDM.h"
#include "app/ui/ChineseUi.h"
#include "app/ui/Screens.h"
#include "kiosk/ui/KioskDeviceSet.h"

#include <QApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// The program folder holds "Tolvin.ini" and the template. TOLVIN_HOME points it elsewhere
// (tests and the demo use their own).
QString programFolder()
{
    const QString home = qEnvironmentVariable("TOLVIN_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
}
} // namespace

int main(int argc, char** argv)
{
    // "--make-demo <folder> [--agency <address> <CA file>]": build a demonstration program folder
    // (talking to the agency stand-in at that address) and end (tolvin.sh run --demo).
    const bool withAgency = argc == 6 && qstrcmp(argv[3], "--agency") == 0;
    if ((argc == 3 || withAgency) && qstrcmp(argv[1], "--make-demo") == 0) {
        QCoreApplication tool(argc, argv);
        QString error;
        const QString templatePath = QDir(QCoreApplication::applicationDirPath()).filePath(Tolvin::TemplateDbFileName);
        DemoAgency agency;
        if (withAgency)
            agency = {QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5])};
        if (!MakeDemo(QString::fromLocal8Bit(argv[2]), templatePath, QDateTime::currentDateTime(), &error, agency)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    // "--copy-to-netdb": the working SQLite database into the empty networked database that
    // "Tolvin.ini" names, then end.
    if (argc == 2 && qstrcmp(argv[1], "--copy-to-netdb") == 0) {
        QCoreApplication tool(argc, argv);
        const Settings settings(AppPaths(programFolder()).iniFile());
        TableCounts counts;
        QString error;
        if (!CopyWorkingDatabaseToNet(settings, AppPaths(programFolder()).templateFile(), &counts, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(u"複製到網路資料庫失敗，網路資料庫未變更："_s + error));
            return 1;
        }
        std::printf("%s\n", qPrintable(CopyReportText(counts)));
        return 0;
    }

    // "--import-legacy <file>": the old program's Access database into the working database,
    // without a window, then end.
    if (argc == 3 && qstrcmp(argv[1], "--import-legacy") == 0) {
        QCoreApplication tool(argc, argv);
        return LegacyImport::CommandLine(programFolder(), QString::fromLocal8Bit(argv[2]));
    }

    // A second start ends at once, before any window exists.
    SingleInstance instance(qEnvironmentVariable("TOLVIN_INSTANCE", Tolvin::AppSystemName));
    if (!instance.acquire())
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(Tolvin::AppSystemName);
    QApplication::setApplicationDisplayName(Tolvin::EditionText);
    const ChineseUi chinese(app);

    const AppPaths paths(programFolder());
    Settings settings(paths.iniFile());
    AppState state;
    SystemClock clock;
    MessageBoxPrompter prompter;
    TDM dm(paths.templateFile());
    AppContext ctx{paths, dm, settings, state, clock, prompter};

    KioskDeviceSet kioskDevices(ctx);
    Screens screens(ctx, kioskDevices.devices());
    // A kiosk fills the screen: maximised, or full screen when the setting asks for it.
    if (settings.readBool(Keys::KioskFullScreen))
        screens.mainWindow()->showFullScreen();
    else
        screens.mainWindow()->showMaximized();
    return app.exec();
}
