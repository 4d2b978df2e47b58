#pragma once

#include <cstdio>

// One line per figure that has a goal, saying whether this run met it; scripts/run-benchmarks
// gathers these lines at the end of `make bench`.
inline bool printGoal(const char *figure, double value, const char *unit, double limit)
{
    const bool met = value <= limit;
    std::printf("GOAL %s: %.2f %s (goal <= %g %s): %s\n", figure, value, unit, limit, unit,
                met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}
