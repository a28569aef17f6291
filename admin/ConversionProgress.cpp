/*
 * Turns one progress report (stage, table, value and maximum) into the label texts and the
 * progress bar's minimum, maximum and value. The bar methods read the same fields and must agree.
 */
#include "admin/ConversionProgress.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString ConversionProgress::tableText() const
{
    switch (stage) {
    case Stage::Backup:
        return u"資料庫備份中 "_s + table;
    case Stage::Rows:
        return u"資料表："_s + table + u" 轉換中 "_s;
    case Stage::Finished:
        return table + u"     Process finish  "_s;
    case Stage::Checking:
        return u"資料庫檢查中 "_s;
    case Stage::Index:
        return u"建立索引 "_s + table;
    case Stage::Reading:
        return u"讀取舊資料庫："_s + table;
    }
    return {};
}

QString ConversionProgress::rowText() const
{
    // A backup of the networked database counts rows (of all tables) as it goes.
    if (stage != Stage::Rows && stage != Stage::Reading && !(stage == Stage::Backup && !table.isEmpty()))
        return {};
    // For example, maximum 500 and value 12 give "500筆之 第 12".
    return QString::number(maximum) + u"筆之 第 "_s + QString::number(value) + u"      "_s;
}

namespace {
// Page and row counts beyond what a bar holds are scaled down together.
int scaled(qint64 v, qint64 maximum)
{
    constexpr qint64 limit = 1'000'000'000;
    // QProgressBar takes int, so above a billion both value and maximum are scaled by the same
    // ratio. For example, value 2e9 of 4e9 becomes 5e8 of 1e9.
    return int(maximum > limit ? v * limit / maximum : v);
}
} // namespace

int ConversionProgress::barMinimum() const
{
    // The row stages count from 1, which matches barValue's lower bound.
    return stage == Stage::Rows || stage == Stage::Reading || stage == Stage::Finished ? 1 : 0;
}

int ConversionProgress::barMaximum() const
{
    switch (stage) {
    case Stage::Backup:
        return scaled(maximum, maximum);
    case Stage::Rows:
    case Stage::Reading:
    case Stage::Finished:
        // Using rows + 1 gives the range 1..rows+1, which is still a real range when there are 0
        // rows.
        return scaled(maximum + 1, maximum + 1);
    case Stage::Checking:
    case Stage::Index:
        return 0;
    }
    return 0;
}

int ConversionProgress::barValue() const
{
    switch (stage) {
    case Stage::Backup:
        return scaled(value, maximum);
    case Stage::Rows:
    case Stage::Reading:
        // A value of 0 is raised to 1, so the bar never drops below its minimum.
        return scaled(std::max<qint64>(1, value), maximum + 1);
    case Stage::Finished:
        // A finished table always shows a full bar.
        return barMaximum();
    case Stage::Checking:
    case Stage::Index:
        return 0;
    }
    return 0;
}
