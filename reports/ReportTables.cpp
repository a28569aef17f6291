/*
 * Puts a retry request about database writability before the engine's text.
 */
#include "reports/ReportTables.h"

using namespace Qt::StringLiterals;

namespace ReportTables {

QString FailureText(const QString& engineText)
{
    return u"出勤資料計算失敗，請確認資料庫可以寫入後再執行一次。\n"_s + engineText;
}

} // namespace ReportTables
