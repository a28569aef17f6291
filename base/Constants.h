#pragma once
// Process-wide constants.

#include <QString>

namespace Tolvin {
inline const QString EditionText = QStringLiteral("翠庭部委託辦理訓練講習班");
inline const QString AppSystemName = QStringLiteral("Tolvin");
// Password of the original database files; kept so a converted or exported file can be
// protected the same way where the platform supports it.
inline const QString DbPassword = QStringLiteral("青松明月照山河水流雲淡風輕夜靜時長");
inline const QString IniFileName = QStringLiteral("Tolvin.ini");
inline const QString WorkingDbFileName = QStringLiteral("SignIO.mdb");
inline const QString TemplateDbFileName = QStringLiteral("SampleSignIO.mdb");
// Date/time texts made from values never depend on the locale: "yyyy/MM/dd" and "hh:mm:ss".
struct DateSettings {
    QString dateSeparator;
    QString timeSeparator;
    QString shortDateFormat;
    QString timeFormat;
    QString dateTimeFormat() const { return shortDateFormat + u' ' + timeFormat; }
};
inline const DateSettings FixedDateSettings{QStringLiteral("/"), QStringLiteral(":"),
                                            QStringLiteral("yyyy/MM/dd"), QStringLiteral("hh:mm:ss")};
} // namespace Tolvin
