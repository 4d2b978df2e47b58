#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <array>
#include <cstddef>

// Samples from the reader thread to the main thread, in order, through a ring allocated
// once. The reader learns from push() whether the main thread must be woken: only when no
// drain is already due, so a busy main thread gets one wake-up for many samples.
class SampleQueue {
public:
    struct Sample {
        double x, y, z;
    };

    // Four seconds of a 1 kHz sensor. When the main thread falls that far behind, push()
    // blocks the reader until there is room (the kernel queues the device's reports
    // meanwhile): no sample is ever dropped or reordered.
    static constexpr std::size_t capacity = 4096;

    // Reader thread: appends one sample. True when the caller must wake the main thread.
    // After close() it drops the sample and returns false at once.
    bool push(const Sample &sample)
    {
        QMutexLocker lock(&m_mutex);
        while (m_count == capacity && !m_closed)
            m_room.wait(&m_mutex);
        if (m_closed)
            return false;
        m_ring[(m_head + m_count) % capacity] = sample;
        ++m_count;
        if (m_drainDue)
            return false;
        m_drainDue = true;
        return true;
    }

    // Main thread: moves up to max of the oldest samples into out and returns how many.
    // Returning 0 means the queue was empty; the next push() wakes the main thread again.
    std::size_t take(Sample *out, std::size_t max)
    {
        QMutexLocker lock(&m_mutex);
        const std::size_t n = m_count < max ? m_count : max;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = m_ring[(m_head + i) % capacity];
        m_head = (m_head + n) % capacity;
        const bool wasFull = m_count == capacity;
        m_count -= n;
        if (n == 0)
            m_drainDue = false;
        if (wasFull && n > 0)
            m_room.wakeAll();
        return n;
    }

    // Ends the queue: a reader blocked in push() returns, and every later sample is
    // dropped, so nothing from before a stop is handed over after it.
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
        m_count = 0;
        m_room.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_room;
    std::array<Sample, capacity> m_ring{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    bool m_drainDue = false;
    bool m_closed = false;
};
