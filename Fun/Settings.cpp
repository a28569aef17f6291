/*
 * A thin layer over IniFile. Every read goes through ReadSetting, which chooses between the stored
 * text, the default and the empty value, and the typed readers turn that text into a bool or an
 * int. Every write turns its value into text and hands it to the file in one call.
 */
#include "Fun/Settings.h"

#include "Fun/TextToInt.h"

using namespace Qt::StringLiterals;

Settings::Settings(QString iniPath) : m_file(std::move(iniPath)) {}

QString Settings::ReadSetting(const QString& section, const QString& key, const QString& emptyValue,
                              const QString& defaultValue) const
{
    QString result = defaultValue;
    bool found = false;
    const QString value = m_file.value(section, key, &found);
    // A present key wins even when its value is empty, and the empty check comes after, so a
    // missing key with an empty default also gives emptyValue.
    if (found)
        result = value;
    if (result.isEmpty())
        result = emptyValue;
    return result;
}

bool Settings::WriteSetting(const QString& section, const QString& key, const QString& value, QString* error)
{
    return m_file.setValue(section, key, value, error);
}

bool Settings::WriteSettings(const QList<IniFile::Entry>& entries, QString* error)
{
    return m_file.setValues(entries, error);
}

QString Settings::boolText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

std::optional<bool> Settings::parseBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Numbers are parsed with toLongLong after trimming: "-1" and "2" give true, "0" gives false,
    // and "yes" or "" give nothing.
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

bool Settings::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default goes in as "True" or "False", so a missing key parses back to it; an empty
    // stored value becomes "" and falls through to value_or.
    return parseBool(ReadSetting(section, key, QString(), boolText(defaultValue))).value_or(defaultValue);
}

bool Settings::writeBool(const QString& section, const QString& key, bool value, QString* error)
{
    return WriteSetting(section, key, boolText(value), error);
}

int Settings::readInt(const QString& section, const QString& key, int defaultValue, Prompter* prompter) const
{
    return TextToInt(ReadSetting(section, key, QString(), QString::number(defaultValue)), prompter);
}

bool Settings::writeInt(const QString& section, const QString& key, int value, QString* error)
{
    return WriteSetting(section, key, QString::number(value), error);
}

QString Settings::read(const SettingKey& key) const
{
    // The catalogue default is resolved first, so folder defaults are read in the platform form.
    return read(key, ResolvedDefault(key));
}

QString Settings::read(const SettingKey& key, const QString& defaultValue) const
{
    return ReadSetting(key.section.toString(), key.key.toString(), QString(), defaultValue);
}

bool Settings::readBool(const SettingKey& key) const
{
    // A catalogue default that is not a boolean text, such as an empty one, makes the fallback
    // false.
    const bool fallback = parseBool(key.defaultValue.toString()).value_or(false);
    return parseBool(read(key)).value_or(fallback);
}

int Settings::readInt(const SettingKey& key, Prompter* prompter) const
{
    return TextToInt(read(key), prompter);
}

bool Settings::write(const SettingKey& key, const QString& value, QString* error)
{
    return WriteSetting(key.section.toString(), key.key.toString(), value, error);
}

bool Settings::writeBool(const SettingKey& key, bool value, QString* error)
{
    return write(key, boolText(value), error);
}

bool Settings::writeInt(const SettingKey& key, int value, QString* error)
{
    return write(key, QString::number(value), error);
}

QString Settings::read(const CommissionKey& key) const
{
    // Commission defaults are used as they are, without the folder resolution applied to catalogue
    // keys.
    return ReadSetting(key.section, key.key, QString(), key.defaultValue);
}

int Settings::readInt(const CommissionKey& key, Prompter* prompter) const
{
    return TextToInt(read(key), prompter);
}

bool Settings::write(const CommissionKey& key, const QString& value, QString* error)
{
    return WriteSetting(key.section, key.key, value, error);
}
