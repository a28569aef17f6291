#pragma once
// The PC settings the settings screen shows and writes back: loading every value with the
// screen's own defaults, the save with its fixed order and forced values, the drive change,
// creating the data folders with a fresh working database, and statements on the template.

#include "Fun/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>

struct AppContext;

class SystemSettings final
{
public:
    struct Values {
        // Unit.
        QString companyName;
        QString commissionNo;
        QString computerNo;
        QString password;       // decoded; carried through unchanged
        QString storedPassword; // "system pass" as loaded

        // Folders.
        QString dataBasePath;
        QString backupPath;
        QString lifelongPath;
        QString imagePath;
        QString photoFolderRule;

        // Time rules.
        QString signInLead;
        QString signOutGrace;
        QString breakLimit;
        QString autoSwitch;
        QString lateEarlyMinutes; // template, shown only
        QString minutesPerHour;   // template, shown only
        QString rollCallMinutes;
        QStringList slotTimes; // six "HHMM"

        // Camera.
        QString cameraIndex;
        QString photoQuality;

        // Misc.
        QString courseIdLength;
        QString operatingSystem;

        // Sign method.
        bool ioKeyboard = true;
        bool ioScreen = true;
        QString idInputKind;
        QString idDisplayKind;
        bool manualSuccessSound = true;

        // Kiosk.
        QString ntpServer;
        bool fullScreen = false;
        bool spokenConfirmation = false;
        QString resultSeconds;

        // Networked database (several kiosks on one server).
        bool useNetDb = false;
        QString netDbConnection;

        // Addresses.
        QString serviceUrl;
        QString updateUrl;

        // Card reader.
        bool ioRS232 = false;
        QString cardComPort;
        QString cardBaudRate;
        QString cardDataLength;
        QString cardContentKind;
        QString cardDeviceName;
    };

    static constexpr int SlotCount = 6;
    static constexpr int SlotWidth = 4;
    static constexpr int ComputerNoLength = 2;

    explicit SystemSettings(AppContext& ctx);

    // Every value from its key with the settings screen's defaults.
    Values load() const;

    // Refuses a computer number of other than 2 characters with "電腦編號長度只能2碼", and a
    // networked-database connection text that holds a password. Signs still queued for the
    // server, when the networked mode is turned off or the data folder changes, are sent first;
    // those that cannot be are told with their count and the save goes on only when the operator
    // says so. Otherwise writes every key in the screen's order; given the values as loaded,
    // only the keys the operator changed, so a default shown on the screen never overwrites a
    // key nobody touched. False when refused or the file could not be written (reported).
    bool save(const Values& values, const Values* loaded = nullptr);
    static bool computerNoValid(const QString& computerNo);

    // Six slot fields to the stored text: each padded with "0000" on the right and cut to 4.
    static QString joinSlotTimes(const QStringList& fields);
    static QStringList splitSlotTimes(const QString& text);

    // The drive (trimmed) in place of the first two characters of the path.
    static QString withDrive(const QString& path, const QString& drive);
    static void applyDrive(Values& values, const QString& drive);

    // Creates the four folders, copies the template to "<database folder>/SignIO.mdb" and the
    // program folder's "ORGDB.mdb" beside it where they are missing (never over an existing
    // file; a missing source is skipped) and shows "目錄新增完畢". A folder that cannot be
    // created is reported instead and gives false.
    bool createFoldersAndDatabase(const Values& values);

    // Opens the networked database from the connection text (a password in it is refused) and
    // shows "網路資料庫連線成功" or why it failed; the working connection is not touched.
    bool testNetDb(const QString& connection);

    // Runs the script on the template, statement by statement; only while help editing is on.
    bool runTemplateScript(const QString& script);

private:
    // Every key of the values, in the screen's order.
    static QList<IniFile::Entry> entriesOf(const Values& v);

    AppContext& m_ctx;
    // Sends the signs the change would leave behind; false when some remain and the operator
    // keeps the settings as they are.
    bool handOverQueue(const Values& values);
};
