/*
 * Builds one KioskSettings value from the settings store, field by field, turning minute counts
 * into time text and using fallbacks where a stored value would be unusable.
 */
#include "kiosk/KioskSettings.h"

#include "Fun/DateText.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"

using namespace Qt::StringLiterals;

KioskSettings KioskSettings::read(const Settings& s, const QString& inputKindDefault)
{
    KioskSettings k;
    k.companyName = s.read(Keys::CompanyName);
    k.autoSync = s.readBool(Keys::NetSyncModule);
    k.courseIdLength = s.readInt(Keys::CourseIdLength);
    k.beforeText = MinutesToTimeText(s.readInt(Keys::SignInLeadMinutes), u":"_s);
    k.afterText = MinutesToTimeText(s.readInt(Keys::SignOutGraceMinutes), u":"_s);
    k.switchLimit = s.readInt(Keys::AutoSwitchMinutes);
    k.photoRule = s.read(Keys::PhotoFolderRule);
    k.computerNo = s.read(Keys::ComputerNo);
    k.employeeNoLength = s.readInt(Keys::EmployeeNoLength);
    k.ioKeyboard = s.readBool(Keys::IOKeyboard);
    k.employeeLetters = s.readBool(Keys::EmployeeNoHasLetters);
    k.inputKind = s.read(Keys::IdInputKind, inputKindDefault);
    // The image path goes through the lower-level ReadSetting with an explicit empty default
    // instead of the key's own default.
    k.imgPath = s.ReadSetting(Keys::ImageFileLocationPath.section.toString(),
                              Keys::ImageFileLocationPath.key.toString(), QString(), QString());
    k.manualSound = s.readBool(Keys::ManualSuccessSound);
    // The floor of one means a stored zero or negative value still shows the result panel for one
    // second.
    k.resultSeconds = qMax(1, s.readInt(Keys::ResultPanelSeconds));
    k.refusalInstruction = s.read(Keys::RefusalInstruction).trimmed();
    // A blank or whitespace-only instruction falls back to the key's declared default.
    if (k.refusalInstruction.isEmpty())
        k.refusalInstruction = Keys::RefusalInstruction.defaultValue.toString();
    k.spokenConfirmation = s.readBool(Keys::SpokenConfirmation);
    k.operatingSystem = s.read(Keys::OperatingSystem);
    return k;
}
