/*
 * Computes the paths used in the exchange with the agency, starting from the image folder of the
 * settings and the course number cut from the workshop key. Paths named by the number go through
 * inside(), which returns empty when the number breaks its rule or PathInside refuses the path.
 * The fixed sub-folders ZIP and download are joined directly.
 */
#include "webservice/AuditFolders.h"

#include "Fun/Identifiers.h"
#include "Fun/SafePath.h"
#include "Fun/SettingKeys.h"
#include "Fun/Settings.h"
#include "kiosk/PhotoFiles.h"

#include <QDir>

using namespace Qt::StringLiterals;

const QString AuditFolders::WrongRuleMessage =
    u"影像子目錄分類依據不是「課程編號」，照片不在講習資料夾內，無法產出查核資料"_s;

// Fields are initialised in declaration order, so m_length is set before m_number uses it; a
// negative length setting counts as 0 and gives an empty number. With length 6, the key
// "AB1234-01" gives "AB1234".
AuditFolders::AuditFolders(const Settings& settings, const QString& workshopKey)
    : m_root(PhotoRoot(settings)), m_length(qMax(0, settings.readInt(Keys::CourseIdLength))),
      m_number(workshopKey.left(m_length))
{
}

QString AuditFolders::problem() const
{
    return WorkshopNumberProblem(m_number, m_length);
}

QString AuditFolders::inside(const QString& relative) const
{
    // A number that breaks its rule gives no path at all (problem() says why).
    QString path;
    if (!problem().isEmpty() || !PathInside(m_root, relative, &path))
        return QString();
    return path;
}

QString AuditFolders::Join(const QString& a, const QString& b)
{
    // Both parts are normalised to '/' before joining: "C:/img" and "ZIP" give "C:\img\ZIP" on
    // Windows.
    return QDir::toNativeSeparators(QDir::fromNativeSeparators(a) + u'/' + QDir::fromNativeSeparators(b));
}

QString AuditFolders::workshopFolder() const
{
    return inside(m_number);
}

QString AuditFolders::uploadWorkFolder() const
{
    return inside(u"upperload/"_s + m_number);
}

QString AuditFolders::uploadZip() const
{
    return inside(u"upperload/"_s + m_number + u".zip"_s);
}

QString AuditFolders::submissionFolder() const
{
    return Join(m_root, u"ZIP"_s);
}

QString AuditFolders::submissionZip() const
{
    return inside(u"ZIP/"_s + m_number + u".zip"_s);
}

QString AuditFolders::downloadFolder() const
{
    return Join(m_root, u"download"_s);
}

QString AuditFolders::downloadZip(const QString& workshopNumber) const
{
    QString path;
    return PathInside(m_root, u"download/"_s + workshopNumber + u".zip"_s, &path) ? path : QString();
}

QString AuditFolders::extractionFolder(const QString& workshopNumber) const
{
    QString path;
    return PathInside(m_root, u"download/"_s + workshopNumber, &path) ? path : QString();
}

bool AuditFolders::PhotosByCourse(const Settings& settings)
{
    return settings.read(Keys::PhotoFolderRule) == Keys::PhotoFolderByCourse;
}
