#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

// The figures behind a goal: the measured values, and the samples that timed out or could
// not be taken (misses). A miss is no number: it never pulls a percentile down.
struct Samples {
    std::vector<double> values;
    int misses = 0;

    // A negative or not-a-number value is how a measurement says it failed: a miss.
    void add(double value)
    {
        if (value >= 0)
            values.push_back(value);
        else
            ++misses;
    }
    void miss(int count = 1) { misses += count; }
    int taken() const { return int(values.size()); }

    // The p-quantile with every miss ranked above every value (a timeout took longer than
    // anything measured): infinity where the rank falls on a miss, NaN with no value at all.
    double percentile(double p) const
    {
        if (values.empty())
            return std::numeric_limits<double>::quiet_NaN();
        const size_t total = values.size() + size_t(misses);
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t rank = std::min(total - 1, size_t(p * double(total - 1) + 0.5));
        return rank < sorted.size() ? sorted[rank] : std::numeric_limits<double>::infinity();
    }
};

// The machine's load over the last minute, printed beside every goal: a loaded machine
// explains a missed latency.
inline double loadAverage()
{
    double load[1] = {-1};
    getloadavg(load, 1);
    return load[0];
}

// One line per figure that has a goal, saying whether this run met it, with the load;
// scripts/run-benchmarks gathers these lines into the table that ends `make bench`. A value that is
// negative or not a number was not measured; a goal with misses (samples that timed out or failed)
// is not met.
inline bool printGoal(const char *figure, double value, const char *unit, double limit,
                      int misses = 0)
{
    char missed[64] = "";
    if (misses)
        std::snprintf(missed, sizeof missed, ", %d sample%s timed out or failed", misses,
                      misses == 1 ? "" : "s");
    if (std::isnan(value) || value < 0) {
        std::printf("GOAL %s: NOT measured (goal <= %g %s%s) (load %.2f)\n", figure, limit, unit,
                    missed, loadAverage());
        std::fflush(stdout);
        return false;
    }
    const bool met = value <= limit && misses == 0;
    if (std::isinf(value))
        std::printf("GOAL %s: timed out (goal <= %g %s%s): NOT met (load %.2f)\n", figure, limit,
                    unit, missed, loadAverage());
    else
        std::printf("GOAL %s: %.2f %s (goal <= %g %s%s): %s (load %.2f)\n", figure, value, unit,
                    limit, unit, missed, met ? "met" : "NOT met", loadAverage());
    std::fflush(stdout);
    return met;
}

// The same for a percentile of samples.
inline bool printGoal(const char *figure, const Samples &samples, double p, const char *unit,
                      double limit)
{
    return printGoal(figure, samples.percentile(p), unit, limit, samples.misses);
}

// A figure that must reach a floor (something given back, say).
inline bool printGoalAtLeast(const char *figure, double value, const char *unit, double floor)
{
    if (std::isnan(value)) {
        std::printf("GOAL %s: NOT measured (goal >= %g %s) (load %.2f)\n", figure, floor, unit,
                    loadAverage());
        std::fflush(stdout);
        return false;
    }
    const bool met = value >= floor;
    std::printf("GOAL %s: %.2f %s (goal >= %g %s): %s (load %.2f)\n", figure, value, unit, floor,
                unit, met ? "met" : "NOT met", loadAverage());
    std::fflush(stdout);
    return met;
}
