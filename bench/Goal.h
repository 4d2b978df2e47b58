#pragma once

#include <cstdio>
#include <cstdlib>

// One line per figure that has a goal, saying whether this run met it, with the machine's
// load beside it (a loaded machine explains a missed latency); scripts/run-benchmarks
// gathers these lines into the table that ends `make bench`.
inline bool printGoal(const char *figure, double value, const char *unit, double limit)
{
    const bool met = value <= limit;
    double load[1] = {-1};
    getloadavg(load, 1);
    std::printf("GOAL %s: %.2f %s (goal <= %g %s): %s (load %.2f)\n", figure, value, unit, limit,
                unit, met ? "met" : "NOT met", load[0]);
    std::fflush(stdout);
    return met;
}
