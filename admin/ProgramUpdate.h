#pragma once
// The update check and install behind the update screen: asks the update server for the newest
// version, downloads the package when it is newer, unpacks it and hands over to the updater,
// which replaces the program's files once the program has ended. A package is unpacked only
// when its signature was made with the key the program trusts, and installed only when it
// replaces program files alone, each listed in the package.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class HttpClient;
class Prompter;
class Settings;
struct HttpOptions;

class ProgramUpdate final
{
    Q_DISABLE_COPY_MOVE(ProgramUpdate)
public:
    struct Places {
        QString programFolder;
        QString databaseFolder; // setting "DataBaseLocationPath"
        QString updateAddress;  // setting "版更網址"
        QString runningVersion; // "major.minor.release.build"
    };
    enum class Check { UpToDate, Newer, Failed };

    ProgramUpdate(HttpClient& http, Prompter& prompter, Places places);

    // The screen's message line and bar.
    std::function<void(const QString&)> onMessage;
    std::function<void(int percent)> onPercent;
    // Starts the updater (its path in the program folder) and ends the program.
    std::function<void(const QString& updater)> onHandOver;
    // The pauses before copying and before the hand-over.
    int pauseMs = 500;
    // The public key (PEM) packages must be signed with: the one built in. Tests trust a key
    // made at test time instead.
    QByteArray trustedKey;

    // Version query and comparison; HTTP error statuses are shown in detail.
    Check checkVersion();
    const QString& newestVersion() const { return m_newest; }

    // Downloads the package and installs it. False when anything failed; nothing is installed
    // or started then.
    bool downloadAndInstall();
    bool download();
    bool install();

    // The web service's client settings: time-out, trusted CA file, Accept and User-Agent.
    static HttpOptions HttpOptionsFor(const Settings& settings);

    QString versionUrl() const;
    QString packageUrl() const;
    QString signatureUrl() const;
    QString packagePath() const;
    QString signaturePath() const;
    QString unpackFolder() const;
    // "runUpdate.EXE" on Windows, "runUpdate" elsewhere.
    static QString UpdaterName();

    // "<database folder>/UnZip": where packages are unpacked for the updater.
    static QString UnpackFolderOf(const QString& databaseFolder);

private:
    void show(const QString& text);
    bool refuse(const QString& text);
    bool checkUnpacked(const QStringList& unpacked, QString* error) const;
    void pause() const;
    void clearUnpackFolder() const;

    HttpClient& m_http;
    Prompter& m_prompter;
    Places m_places;
    QString m_newest;
};
