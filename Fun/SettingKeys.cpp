/*
 * Places the data folders for the platform and builds the per-commission keys by appending the
 * first character of the commission number to a fixed key name.
 */
#include "Fun/SettingKeys.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
constexpr QStringView WindowsDataRoot = u"C:\\TolvinDAP";

CommissionKey commissionKey(QStringView section, QStringView prefix, QStringView defaultValue,
                            const QString& commissionNo)
{
    return {section.toString(), prefix.toString() + CommissionLetter(commissionNo), defaultValue.toString()};
}
} // namespace

QString DefaultDataRoot()
{
#ifdef Q_OS_WIN
    return WindowsDataRoot.toString();
#else
    return QDir::toNativeSeparators(QDir::homePath() + u"/TolvinDAP"_s);
#endif
}

QString ResolveDataRootPath(QStringView text)
{
#ifdef Q_OS_WIN
    return text.toString();
#else
    // The match ignores case, so a root written with a lower-case drive letter or folder name is
    // moved as well.
    if (!text.startsWith(WindowsDataRoot, Qt::CaseInsensitive))
        return text.toString();
    const QStringView rest = text.sliced(WindowsDataRoot.size());
    // "C:\TolvinDAPX" is another folder, not a sub-folder.
    if (!rest.isEmpty() && rest.front() != u'\\')
        return text.toString();
    QString tail = rest.toString();
    tail.replace(u'\\', u'/');
    // A root followed by "\Backup" becomes DefaultDataRoot() + "/Backup" in native separators; the
    // bare root becomes DefaultDataRoot() itself.
    return QDir::toNativeSeparators(DefaultDataRoot() + tail);
#endif
}

QString ResolvedDefault(const SettingKey& key)
{
    return ResolveDataRootPath(key.defaultValue);
}

QString CommissionLetter(const QString& commissionNo)
{
    if (commissionNo.isEmpty())
        return {};
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so a leading high
    // surrogate keeps both.
    return commissionNo.left(commissionNo.front().isHighSurrogate() ? 2 : 1);
}

CommissionKey MinutesPerHourKey(const QString& commissionNo)
{
    // The key name gets the commission letter; for example, commission number "X001" gives the
    // suffix "X".
    return commissionKey(Keys::Base, u"每小時須上滿分鐘數", u"45", commissionNo);
}

CommissionKey TemplateLateEarlyMinutesKey(const QString& commissionNo)
{
    return commissionKey(Keys::Base, u"遲到早退分鐘認定", u"15", commissionNo);
}

CommissionKey TemplateMinutesPerHourKey(const QString& commissionNo)
{
    return commissionKey(Keys::Base, u"每小時須上滿分鐘數", u"45", commissionNo);
}

QString FormSizeKey(QStringView form, QStringView part)
{
    return form.toString() + part;
}
