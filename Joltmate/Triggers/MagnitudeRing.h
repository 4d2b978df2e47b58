#pragma once

#include <array>
#include <cstdint>

// The last filtered magnitudes and where a slap fired, for a live plot. Writing is one
// store per sample; readers on the same thread copy what is new since they last looked.
class MagnitudeRing {
public:
    static constexpr std::uint64_t capacity = 4096; // a power of two
    static constexpr std::uint64_t firedCapacity = 16;

    void push(double magnitude) { m_values[m_count++ & (capacity - 1)] = float(magnitude); }
    void markFired() { m_fired[m_firedCount++ & (firedCapacity - 1)] = m_count; }

    // Samples ever pushed; index i is readable while count() - capacity <= i < count().
    std::uint64_t count() const { return m_count; }
    float at(std::uint64_t index) const { return m_values[index & (capacity - 1)]; }
    // Slaps ever marked; each mark is the sample count right after its sample.
    std::uint64_t firedCount() const { return m_firedCount; }
    std::uint64_t firedAt(std::uint64_t index) const
    {
        return m_fired[index & (firedCapacity - 1)];
    }

private:
    std::array<float, capacity> m_values{};
    std::array<std::uint64_t, firedCapacity> m_fired{};
    std::uint64_t m_count = 0;
    std::uint64_t m_firedCount = 0;
};
