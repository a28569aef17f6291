#pragma once
// Preparing the data folders and opening the working database, run at every activation of the
// kiosk screen.

#include <QString>
#include <functional>

struct AppContext;
class Settings;
class TDM;

// Path our SQLite connection opens for the working database in `folder`.
QString WorkingConnectionString(const QString& folder);

// Whether the working database has a place: the server's connection text in networked mode
// ("useNetDB"), the file in the data folder otherwise.
bool WorkingDatabaseLocated(const Settings& settings);

// Opens Con1 where the settings put the working database: the server's connection text in
// networked mode, the file in the data folder otherwise. Nothing is created or checked.
bool OpenWorkingConnection(TDM& dm, const Settings& settings, QString* error);

// "select CODE_SEQ from SYS_CODE where CODE_TYPE ='DBVersion' "
QString DatabaseVersionQuery();

struct OpenWorkingDatabaseResult {
    bool opened = false;
    bool versionMismatch = false;
    QString error; // why the working database could not be opened
};

// The steps in order: read the four folders, create the missing ones, copy the template to a
// missing "SignIO.mdb" (never over an existing one), open Con1, reopen ConSample from the program
// folder when needed, compare the database versions (on a mismatch show "資料庫版本不一致
// 必須先執行資料庫備份轉換作業" and call `showConversion`), and record the three version keys.
// `identifierCheck` runs between opening Con1 and the version check. With `serverDeadlineMs` > 0
// the statements on a networked database after connecting may take that long together; past it
// the connection is cut (the kiosk's screen then never waits longer for a server that hangs).
OpenWorkingDatabaseResult OpenWorkingDatabase(AppContext& ctx, const std::function<void()>& showConversion = {},
                                              const std::function<void()>& identifierCheck = {},
                                              int serverDeadlineMs = 0);
