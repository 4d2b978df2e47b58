#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// Prints "name: p50 X ms, p99 Y ms (n runs)" for a set of latencies in milliseconds.
inline void printPercentiles(const char *name, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: no samples\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) { return ms[size_t(q * double(ms.size() - 1) + 0.5)]; };
    std::printf("%s: p50 %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms (%zu runs)\n", name,
                at(0.5), at(0.99), ms.front(), ms.back(), ms.size());
    std::fflush(stdout);
}
