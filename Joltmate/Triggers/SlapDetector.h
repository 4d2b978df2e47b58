#pragma once

#include "Triggers/HighPassFilter.h"
#include "Triggers/MagnitudeRing.h"

#include <atomic>
#include <cstdint>
#include <optional>

// The per-sample half of slap detection: the plausibility check, the high-pass filter, the
// settling samples and the threshold. It runs on the thread that reads the sensor, so a
// sample at rest wakes no other thread; only a candidate slap goes on to the main thread's
// cooldown. One thread at a time calls process(); the settings are set from any thread.
class SlapDetector {
public:
    static constexpr double filterAlpha = 0.1;
    static constexpr std::int64_t settlingSamples = 100;
    // No laptop accelerometer measures beyond ±16 g; a value past four times that on any axis
    // is a driver fault (or inf/NaN), and one such sample would swamp the filter for good.
    static constexpr double maxPlausibleG = 64.0;

    struct Candidate {
        double magnitude;
        std::uint64_t sampleEnd; // the plot's sample count right after it
    };

    // The magnitude when the sample is a candidate slap: plausible, past the settling
    // samples and above the threshold. Allocates nothing.
    std::optional<Candidate> process(double x, double y, double z);

    // Only while no thread is in process(): the filter and the settling start afresh.
    void reset();
    // From any thread: the next sample starts the filter and the settling afresh; the count
    // reads 0 at once.
    void requestResettle();
    void setThreshold(double g) { m_threshold.store(g, std::memory_order_relaxed); }

    std::int64_t sampleCount() const { return m_sampleCount.load(std::memory_order_relaxed); }
    const MagnitudeRing &magnitudes() const { return m_magnitudes; }
    MagnitudeRing &magnitudes() { return m_magnitudes; }
    // Read it only while no thread is in process().
    const ThreeAxisHighPassFilter &filter() const { return m_filter; }

private:
    ThreeAxisHighPassFilter m_filter{filterAlpha};
    MagnitudeRing m_magnitudes;
    std::atomic<std::int64_t> m_sampleCount = 0;
    std::atomic<double> m_threshold = 0.0;
    std::atomic<bool> m_resettle = false;
    std::atomic<bool> m_implausibleLogged = false;
};
