#pragma once
// The PC's settings in "Tolvin.ini", read key by key (the file is kept once read and read again
// when it changed on disk, so a value saved anywhere is seen by the next read) and written key
// by key, the file untouched when the value is there already. The key catalogue with the
// defaults is in Fun/SettingKeys.h.
//
// Texts: ReadSetting(section, key, emptyValue, defaultValue) gives defaultValue when the key is
// missing, and emptyValue when it is present with an empty value (so "ComputerNo=" reads as
// the emptyValue, not as "00"). Reading never writes.
//
// Booleans are written "True" / "False" and read from "True" / "False" in any letter case or a
// number (0 is false, any other number true, e.g. "-1"). An empty or unreadable text gives the
// default instead of failing. Numbers are written as decimal text and read with TextToInt, so an
// empty value reads as 0.
//
// Writes return false with the file's error text (read-only folder, missing folder, ...) and
// leave the file as it was.

#include "Fun/IniFile.h"
#include "Fun/SettingKeys.h"

#include <QList>
#include <QString>
#include <optional>

class Prompter;

class Settings final
{
public:
    explicit Settings(QString iniPath);

    const QString& path() const { return m_file.path(); }

    QString ReadSetting(const QString& section, const QString& key, const QString& emptyValue,
                        const QString& defaultValue) const;
    bool WriteSetting(const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr);
    // Several keys in one replacement of the file (all land or none).
    bool WriteSettings(const QList<IniFile::Entry>& entries, QString* error = nullptr);

    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool writeBool(const QString& section, const QString& key, bool value, QString* error = nullptr);
    // A text that is not a number reads as 0 (and is reported when a prompter is given).
    int readInt(const QString& section, const QString& key, int defaultValue,
                Prompter* prompter = nullptr) const;
    bool writeInt(const QString& section, const QString& key, int value, QString* error = nullptr);

    // Catalogue keys: emptyValue "" and the catalogue default (folders in the platform form).
    QString read(const SettingKey& key) const;
    // The same key with the default a particular screen passes.
    QString read(const SettingKey& key, const QString& defaultValue) const;
    bool readBool(const SettingKey& key) const;
    int readInt(const SettingKey& key, Prompter* prompter = nullptr) const;
    bool write(const SettingKey& key, const QString& value, QString* error = nullptr);
    bool writeBool(const SettingKey& key, bool value, QString* error = nullptr);
    bool writeInt(const SettingKey& key, int value, QString* error = nullptr);

    QString read(const CommissionKey& key) const;
    int readInt(const CommissionKey& key, Prompter* prompter = nullptr) const;
    bool write(const CommissionKey& key, const QString& value, QString* error = nullptr);

    // "True" / "False".
    static QString boolText(bool value);
    // true / false for the texts described above, nothing for any other text.
    static std::optional<bool> parseBool(const QString& text);

private:
    IniFile m_file;
};

