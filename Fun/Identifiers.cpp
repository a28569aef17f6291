/*
 * Checks identifiers that arrive from outside the program. Each *Problem function returns an empty
 * string or a Chinese message quoting the value through shown(), and the Is* helpers only test
 * that string for emptiness. The letter-and-digit checks accept ASCII only, except the tail of a
 * course sign key, which accepts any Unicode letter or number.
 */
#include "Fun/Identifiers.h"

using namespace Qt::StringLiterals;

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool allLettersOrDigits(QStringView s)
{
    for (const QChar c : s)
        if (!isAsciiLetterOrDigit(c))
            return false;
    return true;
}

// The value as the operator can read it, even when it holds line breaks or is very long.
QString shown(const QString& value)
{
    // Example: a 50-character value shows its first 40 characters, with control characters such as
    // line breaks as "?", then "…", all inside 「」.
    QString s = value.left(40);
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return u"「"_s + s + (value.size() > 40 ? u"…"_s : QString()) + u"」"_s;
}

} // namespace

QString WorkshopNumberProblem(const QString& number, int maxLength)
{
    // A maxLength of 0 or below falls back to 11.
    const int max = maxLength > 0 ? maxLength : 11;
    if (number.isEmpty() || number.size() > max || !allLettersOrDigits(number))
        return u"講習編號 "_s + shown(number) + u" 不正確：講習編號須為 1 至 "_s + QString::number(max)
               + u" 位英文字母或數字；請更正講習編號，或洽主辦機關確認"_s;
    return QString();
}

bool IsWorkshopNumber(const QString& number, int maxLength)
{
    return WorkshopNumberProblem(number, maxLength).isEmpty();
}

QString CoursePeriodKeyProblem(const QString& key, const QString& workshopNumber)
{
    // An empty key is refused even when the workshop number is empty too.
    if (key.isEmpty() || key != workshopNumber)
        return u"課程索引 "_s + shown(key) + u" 不屬於講習 "_s + workshopNumber
               + u"，整個講習未匯入；請向主辦機關確認課程資料"_s;
    return QString();
}

QString CourseSignKeyProblem(const QString& key, const QString& workshopNumber)
{
    // Keys compare without regard to case, as the database does.
    bool ok = !workshopNumber.isEmpty() && key.size() <= 40 && key.startsWith(workshopNumber, Qt::CaseInsensitive);
    for (qsizetype i = workshopNumber.size(); ok && i < key.size(); ++i)
        ok = key.at(i).isLetterOrNumber() || key.at(i) == u':';
    if (!ok)
        return u"刷卡紀錄的課程索引 "_s + shown(key) + u" 不屬於講習 "_s + workshopNumber
               + u"，未匯入任何資料；請向主辦機關確認下載的資料"_s;
    return QString();
}

QString ComputerNumberProblem(const QString& number)
{
    if (number.isEmpty() || number.size() > 2 || !allLettersOrDigits(number))
        return u"電腦編號 "_s + shown(number) + u" 不正確：電腦編號須為 1 至 2 位英文字母或數字"_s;
    return QString();
}

QString FileNameProblem(const QString& name)
{
    // "." and ".." are refused because they name the current and the parent folder.
    bool ok = !name.isEmpty() && name.size() <= 200 && name != u"."_s && name != u".."_s;
    for (qsizetype i = 0; ok && i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Refusing "/", "\" and ":" keeps the name to one path level and rules out drive prefixes
        // such as "C:".
        ok = c != u'/' && c != u'\\' && c != u':' && c.category() != QChar::Other_Control;
    }
    // Windows drops trailing dots and blanks, which would make two names one file.
    if (ok && (name.endsWith(u'.') || name.endsWith(u' ')))
        ok = false;
    if (!ok)
        return u"檔名 "_s + shown(name) + u" 不安全（含路徑、磁碟代號或控制字元），已拒絕；請向資料提供者確認"_s;
    return QString();
}

bool IsSafeFileName(const QString& name)
{
    return FileNameProblem(name).isEmpty();
}
