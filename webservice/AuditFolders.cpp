#include "webservice/AuditFolders.h"

#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "kiosk/PhotoFiles.h"

#include <QDir>

using namespace Qt::StringLiterals;

const QString AuditFolders::WrongRuleMessage =
    u"影像子目錄分類依據不是「課程編號」，照片不在講習資料夾內，無法產出查核資料"_s;

AuditFolders::AuditFolders(const Settings& settings, const QString& workshopKey)
    : m_root(PhotoRoot(settings)), m_number(workshopKey.left(qMax(0, settings.readInt(Keys::CourseIdLength))))
{
}

QString AuditFolders::Join(const QString& a, const QString& b)
{
    return QDir::toNativeSeparators(QDir::fromNativeSeparators(a) + u'/' + QDir::fromNativeSeparators(b));
}

QString AuditFolders::workshopFolder() const
{
    return Join(m_root, m_number);
}

QString AuditFolders::uploadWorkFolder() const
{
    return Join(m_root, u"upperload/"_s + m_number);
}

QString AuditFolders::uploadZip() const
{
    return uploadWorkFolder() + u".zip"_s;
}

QString AuditFolders::submissionFolder() const
{
    return Join(m_root, u"ZIP"_s);
}

QString AuditFolders::submissionZip() const
{
    return Join(submissionFolder(), m_number + u".zip"_s);
}

QString AuditFolders::downloadFolder() const
{
    return Join(m_root, u"download"_s);
}

QString AuditFolders::downloadZip(const QString& workshopNumber) const
{
    return Join(downloadFolder(), workshopNumber + u".zip"_s);
}

QString AuditFolders::extractionFolder(const QString& workshopNumber) const
{
    return Join(downloadFolder(), workshopNumber);
}

bool AuditFolders::PhotosByCourse(const Settings& settings)
{
    return settings.read(Keys::PhotoFolderRule) == Keys::PhotoFolderByCourse;
}
