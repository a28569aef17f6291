#pragma once
// Names of sign kinds and sign ways as the record screens show them.

#include <QString>
#include <QStringList>

class SignKindNames final
{
public:
    // "0" 簽到, "1" 簽退, "2".."5" the kiosk's captions 午到/午退/晚到/晚退, "9" 點名; others empty.
    static QString kindName(const QString& kind);
    // "KB" 鍵盤, "SC" 螢幕; every other way empty.
    static QString wayName(const QString& way);
    // The kiosk's captions of kinds "2".."5".
    static QString kioskCaption(int kind);
};
