/*
 * Filters each accelerometer sample and reports those that exceed the threshold once the filter
 * has settled. Other threads touch only atomics: a resettle is left as a flag that the next
 * process() call carries out, so the filter is changed by the sampling thread alone.
 */
#include "Triggers/SlapDetector.h"

#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcMotionSensor)

std::optional<SlapDetector::Candidate> SlapDetector::process(double x, double y, double z)
{
    if (m_resettle.exchange(false, std::memory_order_acquire)) {
        m_filter.reset();
        m_sampleCount.store(0, std::memory_order_relaxed);
    }
    // Written so that NaN fails the test too.
    if (!(std::abs(x) <= maxPlausibleG && std::abs(y) <= maxPlausibleG &&
          std::abs(z) <= maxPlausibleG)) {
        // Returning here keeps the sample out of the filter, the plot and the settling count; the
        // exchange lets one message through until reset().
        if (!m_implausibleLogged.exchange(true, std::memory_order_relaxed))
            qCInfo(lcMotionSensor,
                   "Dropped an accelerometer sample no accelerometer can measure (%g, %g, %g g); "
                   "further ones are dropped silently.",
                   x, y, z);
        return std::nullopt;
    }
    const std::int64_t count = m_sampleCount.load(std::memory_order_relaxed) + 1;
    m_sampleCount.store(count, std::memory_order_relaxed);
    const double magnitude = m_filter.process(x, y, z);
    m_magnitudes.push(magnitude);
    // The plot already has the magnitude, so settling shows there. Sample 100 is still held back;
    // 101 is the first that can be a candidate.
    if (count <= settlingSamples)
        return std::nullopt;
    // The negated comparison also turns away a NaN magnitude.
    if (!(magnitude > m_threshold.load(std::memory_order_relaxed)))
        return std::nullopt;
    return Candidate{magnitude, m_magnitudes.count()};
}

void SlapDetector::reset()
{
    m_resettle.store(false, std::memory_order_relaxed);
    m_filter.reset();
    m_sampleCount.store(0, std::memory_order_relaxed);
    m_implausibleLogged.store(false, std::memory_order_relaxed);
}

void SlapDetector::requestResettle()
{
    m_sampleCount.store(0, std::memory_order_relaxed);
    // Release pairs with the acquire in process(), so the thread that sees the flag also sees the
    // writes made before it.
    m_resettle.store(true, std::memory_order_release);
}
