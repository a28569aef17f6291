/*
 * Loads the system settings screen's values, validates them and writes them back, and runs the
 * screen's side actions: creating the data folders and first databases, running a script on the
 * template and testing a networked database connection. load() reads most values from the settings
 * file and two of them from the template database. save() checks the computer number and the
 * connection text, hands queued offline sign-ins over while the old settings are still in force,
 * then writes only the entries that differ from what was loaded. entriesOf() is the one mapping
 * from Values to settings entries, used both for writing and for that comparison.
 */
#include "admin/SystemSettings.h"

#include "Fun/Database.h"
#include "Fun/Files.h"
#include "Fun/Prompter.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "Fun/Statements.h"
#include "admin/AdminPassword.h"
#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/AppState.h"
#include "base/Constants.h"
#include "base/TDM.h"
#include "kiosk/StrandedQueue.h"
#include "stores/TemplateSettings.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileInfo>

#include <QAtomicInt>

using namespace Qt::StringLiterals;

namespace {

const QString OrgDbFileName = u"ORGDB.mdb"_s;

IniFile::Entry entry(const SettingKey& key, const QString& value)
{
    return {key.section.toString(), key.key.toString(), value};
}

// Returns false when the target already exists, the source is missing or the copy fails, so an
// existing file is never overwritten.
bool copyIfMissing(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return false;
    if (!QFile::copy(source, target))
        return false;
    // The copy is left readable and writable by its owner and readable by its group only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return true;
}

} // namespace

SystemSettings::SystemSettings(AppContext& ctx) : m_ctx(ctx) {}

SystemSettings::Values SystemSettings::load() const
{
    const Settings& s = m_ctx.settings;
    Values v;
    v.companyName = s.read(Keys::CompanyName);
    v.commissionNo = s.read(Keys::CommissionNo);
    v.computerNo = s.read(Keys::ComputerNo);
    v.storedPassword = AdminPassword::stored(s);
    // An empty stored password leaves `password` empty rather than decoding nothing.
    if (!v.storedPassword.isEmpty())
        v.password = AdminPassword::decode(v.storedPassword);

    v.dataBasePath = s.read(Keys::DataBaseLocationPath);
    v.backupPath = s.read(Keys::BackupLocationPath);
    v.lifelongPath = s.read(Keys::LifelongLearningPath);
    v.imagePath = s.read(Keys::ImageFileLocationPath);
    v.photoFolderRule = s.read(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString());

    // This screen shows 60 minutes where the kiosk assumes no limit.
    v.signInLead = s.read(Keys::SignInLeadMinutes, u"60"_s);
    v.signOutGrace = s.read(Keys::SignOutGraceMinutes, u"60"_s);
    v.breakLimit = s.read(Keys::BreakLimitMinutes);
    v.autoSwitch = s.read(Keys::AutoSwitchMinutes);
    // The template keys follow the commission letter as it is when the screen opens.
    const QSqlDatabase tpl = m_ctx.dm.ConSample();
    // Both keys are named after the commission number just read, so a different number reads
    // different template rows.
    v.lateEarlyMinutes = ReadTemplateSetting(tpl, TemplateLateEarlyMinutesKey(v.commissionNo));
    v.minutesPerHour = ReadTemplateSetting(tpl, TemplateMinutesPerHourKey(v.commissionNo));
    v.rollCallMinutes = s.read(Keys::RollCallMinutes);
    v.slotTimes = splitSlotTimes(s.read(Keys::ClassSlotTimes));

    v.cameraIndex = s.read(Keys::CameraIndex);
    v.photoQuality = s.read(Keys::PhotoQuality);
    v.courseIdLength = s.read(Keys::CourseIdLength);
    v.operatingSystem = s.read(Keys::OperatingSystem);

    // Text that parseBool cannot read falls back to true, the same as a missing key.
    v.ioKeyboard = Settings::parseBool(s.read(Keys::IOKeyboard, u"True"_s)).value_or(true);
    v.ioScreen = Settings::parseBool(s.read(Keys::IOScreen, u"True"_s)).value_or(true);
    v.idInputKind = s.read(Keys::IdInputKind);
    v.idDisplayKind = s.read(Keys::IdDisplayKind);
    v.manualSuccessSound = s.readBool(Keys::ManualSuccessSound);

    v.ntpServer = s.read(Keys::NtpServer);
    v.fullScreen = s.readBool(Keys::KioskFullScreen);
    v.spokenConfirmation = s.readBool(Keys::SpokenConfirmation);
    v.resultSeconds = s.read(Keys::ResultPanelSeconds);

    v.useNetDb = s.readBool(Keys::UseNetDB);
    v.netDbConnection = s.read(Keys::NetDBConnection);

    v.serviceUrl = s.read(Keys::ServiceUrl);
    v.updateUrl = s.read(Keys::UpdateUrl);

    v.ioRS232 = s.readBool(Keys::IORS232);
    v.cardComPort = s.read(Keys::CardComPort);
    v.cardBaudRate = s.read(Keys::CardBaudRate);
    v.cardDataLength = s.read(Keys::CardDataLength);
    v.cardContentKind = s.read(Keys::CardContentKind);
    v.cardDeviceName = s.read(Keys::CardDeviceName);
    return v;
}

bool SystemSettings::computerNoValid(const QString& computerNo)
{
    // Only the length is checked, not which characters are used.
    return computerNo.size() == ComputerNoLength;
}

QList<IniFile::Entry> SystemSettings::entriesOf(const Values& v)
{
    // An untouched password keeps its stored text, even one that would not encode back the same.
    const QString pass = (!v.storedPassword.isEmpty() && v.password == AdminPassword::decode(v.storedPassword))
                             ? v.storedPassword
                             : AdminPassword::encode(v.password);
    const QString empty;

    // Some keys are written with fixed values whatever the screen holds (PhotoFolderRule,
    // IdStoreKind, IORS232, PhotoOnSign and the empty card keys). Since they are equal in both
    // lists, save() with `loaded` never writes them; only a save without `loaded` does.
    return {
        entry(Keys::CompanyName, v.companyName),
        entry(Keys::CommissionNo, v.commissionNo),
        entry(Keys::ComputerNo, v.computerNo),
        entry(Keys::SystemPass, pass),
        entry(Keys::DataBaseLocationPath, v.dataBasePath),
        entry(Keys::LifelongLearningPath, v.lifelongPath),
        entry(Keys::BackupLocationPath, v.backupPath),
        entry(Keys::ImageFileLocationPath, v.imagePath),
        entry(Keys::PhotoFolderRule, Keys::PhotoFolderByCourse.toString()),
        entry(Keys::CourseIdLength, v.courseIdLength),
        entry(Keys::SignInLeadMinutes, v.signInLead),
        entry(Keys::SignOutGraceMinutes, v.signOutGrace),
        entry(Keys::BreakLimitMinutes, v.breakLimit),
        entry(Keys::AutoSwitchMinutes, v.autoSwitch),
        entry(Keys::ClassSlotTimes, joinSlotTimes(v.slotTimes)),
        entry(Keys::RollCallMinutes, v.rollCallMinutes),
        entry(Keys::IOKeyboard, Settings::boolText(v.ioKeyboard)),
        entry(Keys::IOScreen, Settings::boolText(v.ioScreen)),
        entry(Keys::IdStoreKind, u"身分證字號"_s),
        entry(Keys::IdInputKind, v.idInputKind),
        entry(Keys::IdDisplayKind, v.idDisplayKind),
        entry(Keys::ManualSuccessSound, Settings::boolText(v.manualSuccessSound)),
        entry(Keys::IORS232, Settings::boolText(false)),
        entry(Keys::CardComPort, v.cardComPort),
        entry(Keys::CardBaudRate, v.cardBaudRate),
        entry(Keys::CardDataLength, v.cardDataLength),
        entry(Keys::CardCheckStart, empty),
        entry(Keys::CardCheckData, empty),
        entry(Keys::CardDataStart, empty),
        entry(Keys::CardDataBits, empty),
        entry(Keys::CardOutputLength, empty),
        entry(Keys::CardSegmentCount, empty),
        entry(Keys::CardContentKind, v.cardContentKind),
        entry(Keys::CardDeviceName, v.cardDeviceName),
        entry(Keys::PhotoOnSign, Settings::boolText(true)),
        entry(Keys::PhotoQuality, v.photoQuality),
        entry(Keys::CameraIndex, v.cameraIndex),
        entry(Keys::OperatingSystem, v.operatingSystem),
        entry(Keys::ServiceUrl, v.serviceUrl),
        entry(Keys::UpdateUrl, v.updateUrl),
        entry(Keys::UseNetDB, Settings::boolText(v.useNetDb)),
        entry(Keys::NetDBConnection, v.netDbConnection.trimmed()),
        entry(Keys::NtpServer, v.ntpServer.trimmed()),
        entry(Keys::KioskFullScreen, Settings::boolText(v.fullScreen)),
        entry(Keys::SpokenConfirmation, Settings::boolText(v.spokenConfirmation)),
        entry(Keys::ResultPanelSeconds, v.resultSeconds.trimmed()),
    };
}

bool SystemSettings::save(const Values& v, const Values* loaded)
{
    if (!computerNoValid(v.computerNo)) {
        m_ctx.prompter.message(u"電腦編號長度只能2碼"_s, Prompter::Kind::Warning);
        return false;
    }
    // The settings file is readable by anyone at the PC: the password stays in .pgpass.
    if (QString why; (v.useNetDb || !v.netDbConnection.trimmed().isEmpty())
                     && NetDbConnectOptions(v.netDbConnection, &why).isEmpty()) {
        m_ctx.prompter.message(why, Prompter::Kind::Warning);
        return false;
    }

    // Must run before the write: handOverQueue reads the current folder, mode and connection from
    // the settings, which the write would replace.
    if (!handOverQueue(v))
        return false;

    QList<IniFile::Entry> entries = entriesOf(v);
    // Only entries whose section, key or value differ from the loaded ones are written; with no
    // difference the file is not touched at all.
    if (loaded) {
        const QList<IniFile::Entry> before = entriesOf(*loaded);
        QList<IniFile::Entry> changed;
        for (const IniFile::Entry& e : entries) {
            const bool same = std::any_of(before.begin(), before.end(), [&e](const IniFile::Entry& b) {
                return b.section == e.section && b.key == e.key && b.value == e.value;
            });
            if (!same)
                changed.append(e);
        }
        if (changed.isEmpty())
            return true;
        entries = changed;
    }

    // One replacement of the file in this order: a failed write leaves every key as it was
    // instead of half the screen's values.
    QString error;
    if (!m_ctx.settings.WriteSettings(entries, &error)) {
        m_ctx.prompter.message(error, Prompter::Kind::Error);
        return false;
    }
    return true;
}

bool SystemSettings::handOverQueue(const Values& v)
{
    // The queue file stays in the data folder it was written in and is sent only in networked mode.
    const QString folder = m_ctx.settings.read(Keys::DataBaseLocationPath);
    // Paths are compared after separator and cleanPath normalisation, so "C:\Data\" and "C:/Data"
    // count as the same folder.
    const bool folderMoves = QDir::cleanPath(QDir::fromNativeSeparators(folder))
                             != QDir::cleanPath(QDir::fromNativeSeparators(v.dataBasePath));
    // Nothing to send when the PC is not networked now, or when it stays networked on the same
    // folder; leaving networked mode or moving the folder sends first.
    if (!m_ctx.settings.readBool(Keys::UseNetDB) || (v.useNetDb && !folderMoves))
        return true;
    const StrandedQueue::Outcome q =
        StrandedQueue::sendFirst(m_ctx, folder, m_ctx.settings.read(Keys::NetDBConnection));
    // Some sign-ins could not be sent: saving goes on only if the user picks the first choice.
    if (q.left() > 0)
        return m_ctx.prompter.ask(StrandedQueue::warningText(q.left(), folder, StrandedQueue::When::BeforeChange) + u"\n仍要儲存設定嗎？"_s,
                                  Prompter::Kind::Warning, {u"仍要儲存"_s, u"取消"_s}, 1)
               == 0;
    // Reports what was sent, and only when something was.
    if (q.sent > 0)
        m_ctx.prompter.message(u"已先將 "_s + QString::number(q.sent) + u" 筆離線簽到送到網路資料庫。"_s,
                               Prompter::Kind::Information);
    return true;
}

QString SystemSettings::joinSlotTimes(const QStringList& fields)
{
    QString out;
    // Always SlotCount fields; each is padded with zeros and cut to SlotWidth, and a missing field
    // becomes zeros. With a SlotWidth of 4, "83" becomes "8300".
    for (int i = 0; i < SlotCount; ++i) {
        const QString field = i < fields.size() ? fields.at(i) : QString();
        out += QString(field + u"0000"_s).left(SlotWidth);
    }
    return out;
}

QStringList SystemSettings::splitSlotTimes(const QString& text)
{
    QStringList out;
    // The inverse of joinSlotTimes; text shorter than SlotCount × SlotWidth yields empty trailing
    // fields.
    for (int i = 0; i < SlotCount; ++i)
        out.append(text.mid(i * SlotWidth, SlotWidth));
    return out;
}

QString SystemSettings::withDrive(const QString& path, const QString& drive)
{
    // Replaces the first two characters, the drive part: "C:\Data" with drive "D:" becomes
    // "D:\Data".
    return drive.trimmed() + path.mid(2);
}

void SystemSettings::applyDrive(Values& v, const QString& drive)
{
    for (QString* path : {&v.dataBasePath, &v.backupPath, &v.lifelongPath, &v.imagePath})
        *path = withDrive(*path, drive);
}

bool SystemSettings::createFoldersAndDatabase(const Values& v)
{
    // Stops at the first folder that cannot be made, before any database file is copied.
    for (const QString& folder : {v.dataBasePath, v.backupPath, v.lifelongPath, v.imagePath}) {
        QString error;
        if (!ForceFolder(folder, &error)) {
            m_ctx.prompter.message(error, Prompter::Kind::Error);
            return false;
        }
    }
    const QDir dbFolder(QDir::fromNativeSeparators(v.dataBasePath));
    // Copies the template as the working database and the ORGDB file from the program's folder,
    // each only when missing; the completion message is shown either way.
    copyIfMissing(m_ctx.paths.templateFile(), dbFolder.filePath(Tolvin::WorkingDbFileName));
    copyIfMissing(m_ctx.paths.file(OrgDbFileName), dbFolder.filePath(OrgDbFileName));
    m_ctx.prompter.message(u"目錄新增完畢"_s, Prompter::Kind::Information);
    return true;
}

bool SystemSettings::runTemplateScript(const QString& script)
{
    // Runs only while help editing is turned on in the application state, and always against the
    // template connection.
    if (!m_ctx.state.helpEditing)
        return false;
    return ExecSqlScript(script, m_ctx.dm.ConSample(), &m_ctx.prompter);
}

bool SystemSettings::testNetDb(const QString& connection)
{
    static QAtomicInt serial;
    // A new connection name per call, so a test never reuses a connection still registered under
    // an earlier name.
    const QString name = u"TestNetDb#"_s + QString::number(serial.fetchAndAddRelaxed(1));
    QString error;
    const bool ok = OpenPostgresConnection(name, connection, &error);
    // The test connection is closed right away whether or not it opened.
    CloseConnection(name);
    if (ok)
        m_ctx.prompter.message(u"網路資料庫連線成功"_s, Prompter::Kind::Information);
    else
        m_ctx.prompter.message(error, Prompter::Kind::Error);
    return ok;
}
