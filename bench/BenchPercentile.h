#pragma once
// The p-quantile (0 to 1) of measured times, nearest rank.

#include <algorithm>
#include <vector>

inline double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
