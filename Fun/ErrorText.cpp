/*
 * Turns a file or database engine's error text into an operator message. ErrorCause matches
 * lower-cased keywords to a Chinese cause and remedy, and ErrorText puts that cause after the
 * failed action, with the engine's trimmed text on a new line.
 */
#include "Fun/ErrorText.h"

#include "Fun/SqlDialect.h"

using namespace Qt::StringLiterals;

QString ErrorCause(const QString& engineText)
{
    const QString e = engineText.toLower();
    if (e.isEmpty())
        return {};
    if (e.contains(u"read-only"_s) || e.contains(u"readonly"_s) || e.contains(u"read only"_s))
        return u"檔案或資料夾為唯讀，請取消唯讀屬性，或確認此帳號有寫入權限"_s;
    if (e.contains(u"not a database"_s) || e.contains(u"malformed"_s) || e.contains(u"file is encrypted"_s))
        return u"這個檔案不是資料庫或已損毀，請改用備份或重新指定資料庫"_s;
    if (e.contains(u"disk is full"_s) || e.contains(u"database or disk is full"_s)
        || e.contains(u"no space"_s))
        return u"磁碟已滿，請清出磁碟空間後再試"_s;
    if (e.contains(u"cannot create"_s) || e.contains(u"unable to open"_s) || e.contains(u"permission denied"_s))
        return u"無法建立或開啟檔案，請確認資料夾存在且可寫入"_s;
    // Tested only after the file-level keywords, so a text that also matches one of them reports
    // that cause instead.
    if (IsBusyError(e))
        return u"資料庫正由其他程式使用，請稍後再試"_s;
    return u"資料庫拒絕了這項操作，請將下列訊息告知系統管理者"_s;
}

QString ErrorText(const QString& what, const QString& engineText)
{
    // Our own texts are Chinese already and say all there is.
    const QString own = engineText.trimmed();
    // A first character above ASCII marks the text as already written for the operator: it becomes
    // the cause, with no generic remedy and no second line.
    if (!own.isEmpty() && own.front().unicode() > 0x7f)
        return what + u"："_s + own;
    const QString cause = ErrorCause(engineText);
    QString out = what;
    if (!cause.isEmpty())
        out += u"："_s + cause;
    if (!engineText.trimmed().isEmpty())
        out += u'\n' + engineText.trimmed();
    return out;
}
