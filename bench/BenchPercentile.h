#pragma once
// The p-quantile (0 to 1) of measured times, nearest rank.

#include <algorithm>
#include <limits>
#include <vector>

// NaN when nothing was measured.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
