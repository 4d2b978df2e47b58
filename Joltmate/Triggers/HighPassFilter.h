#pragma once

#include <cmath>

// Exponential high-pass on one axis: the moving average follows gravity and slow tilt,
// the difference from it is the quick part of the motion.
struct HighPassFilter {
    double alpha;
    double previousEMA = 0.0;

    explicit constexpr HighPassFilter(double alpha) : alpha(alpha) {}

    double process(double value)
    {
        const double ema = alpha * value + (1.0 - alpha) * previousEMA;
        previousEMA = ema;
        return value - ema;
    }

    void reset() { previousEMA = 0.0; }
};

// Three independent axes; process() returns the length of the filtered vector.
struct ThreeAxisHighPassFilter {
    HighPassFilter filterX;
    HighPassFilter filterY;
    HighPassFilter filterZ;

    explicit constexpr ThreeAxisHighPassFilter(double alpha)
        : filterX(alpha), filterY(alpha), filterZ(alpha)
    {}

    double process(double x, double y, double z)
    {
        const double hx = filterX.process(x);
        const double hy = filterY.process(y);
        const double hz = filterZ.process(z);
        return std::sqrt((hx * hx + hy * hy) + hz * hz);
    }

    void reset()
    {
        filterX.reset();
        filterY.reset();
        filterZ.reset();
    }
};
