#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The last filtered magnitudes and where a slap fired, for a live plot. One thread writes
// the magnitudes (the sensor's reader), one store per sample; a reader on another thread
// copies what is new since it last looked, without a lock. Slap marks are written and read
// on the main thread.
class MagnitudeRing {
public:
    static constexpr std::uint64_t capacity = 4096; // a power of two
    static constexpr std::uint64_t firedCapacity = 16;

    void push(double magnitude)
    {
        const std::uint64_t n = m_count.load(std::memory_order_relaxed);
        m_values[n & (capacity - 1)].store(float(magnitude), std::memory_order_relaxed);
        m_count.store(n + 1, std::memory_order_release);
    }
    // sampleEnd: the sample count right after the slap's sample.
    void markFired(std::uint64_t sampleEnd)
    {
        m_fired[m_firedCount & (firedCapacity - 1)] = sampleEnd;
        ++m_firedCount;
    }

    // Samples ever pushed; index i is readable while count() - capacity <= i < count().
    std::uint64_t count() const { return m_count.load(std::memory_order_acquire); }
    float at(std::uint64_t index) const
    {
        return m_values[index & (capacity - 1)].load(std::memory_order_relaxed);
    }
    // Slaps ever marked; each mark is the sample count right after its sample.
    std::uint64_t firedCount() const { return m_firedCount; }
    std::uint64_t firedAt(std::uint64_t index) const
    {
        return m_fired[index & (firedCapacity - 1)];
    }

private:
    std::array<std::atomic<float>, capacity> m_values{};
    std::array<std::uint64_t, firedCapacity> m_fired{};
    std::atomic<std::uint64_t> m_count = 0;
    std::uint64_t m_firedCount = 0;
};
