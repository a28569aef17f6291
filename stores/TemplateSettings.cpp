/*
 * Reads one value from the template database's sys_ini table, matched on the program's system
 * name, a section and a key. It first counts the matching rows and then fetches ini3. The
 * SettingKey and CommissionKey overloads pass an empty emptyValue to the general call, so an empty
 * stored value comes back empty.
 */
#include "stores/TemplateSettings.h"

#include "Fun/Statements.h"

using namespace Qt::StringLiterals;

namespace {
// SystemName of this program's rows in sys_ini.
constexpr QStringView SystemName = u"Tolvin";
} // namespace

QString ReadTemplateSetting(const QSqlDatabase& templateDb, const QString& section, const QString& key,
                            const QString& emptyValue, const QString& defaultValue, QString* error)
{
    // Both queries bind the same three values, so the count and the fetch look at the same rows.
    const SqlArgs args{SystemName.toString(), section, key};
    QString failure;
    const QVariant count = QueryScalarOn(
        u"select count(*) from sys_ini where SystemName = ? and ini1 = ? and ini2 = ?"_s, templateDb, args,
        &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return defaultValue;
    }
    // Counting first lets a missing row give defaultValue while a row with an empty ini3 still
    // reaches emptyValue; the fetch alone would give empty text for both.
    if (count.toInt() <= 0)
        return defaultValue;
    const QString value = QueryScalarOn(
        u"select ini3 from sys_ini where SystemName = ? and ini1 = ? and ini2 = ?"_s, templateDb, args,
        &failure).toString();
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return defaultValue;
    }
    return value.isEmpty() ? emptyValue : value;
}

QString ReadTemplateSetting(const QSqlDatabase& templateDb, const SettingKey& key, QString* error)
{
    return ReadTemplateSetting(templateDb, key.section.toString(), key.key.toString(), QString(),
                               key.defaultValue.toString(), error);
}

QString ReadTemplateSetting(const QSqlDatabase& templateDb, const CommissionKey& key, QString* error)
{
    return ReadTemplateSetting(templateDb, key.section, key.key, QString(), key.defaultValue, error);
}
