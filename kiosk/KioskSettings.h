#pragma once
// The settings the kiosk reads, in one place: read at each activation and again by `GetSetting`,
// so every rule of the desk works on one consistent set.

#include <QString>

class Settings;

struct KioskSettings {
    QString companyName;
    bool autoSync = false;
    int courseIdLength = 11;
    QString beforeText = QStringLiteral("00:00"); // before-class minutes as "HH:MM"
    QString afterText = QStringLiteral("00:00");  // after-class minutes as "HH:MM"
    int switchLimit = 15;
    QString photoRule;
    QString computerNo = QStringLiteral("00");
    int employeeNoLength = 6;
    bool ioKeyboard = false;
    bool employeeLetters = false;
    QString inputKind;
    QString imgPath;
    bool manualSound = true;
    int resultSeconds = 5;
    QString refusalInstruction = QStringLiteral("請洽櫃台");
    bool spokenConfirmation = false;
    QString operatingSystem = QStringLiteral("Win 10"); // layout only: the screen's margins

    // `inputKindDefault`: what "簽到退識別輸入種類" means when it is not set.
    static KioskSettings read(const Settings& s, const QString& inputKindDefault);
};
