#pragma once

#include "Triggers/SettlingClock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

// Real time plus jumps any thread may add: a benchmark jumps past the settling window
// before each plug, so every plug is alone in its window without waiting a second for it.
// Alarms run on a real timer of the owning thread.
class JumpingClock : public SettlingClock {
public:
    JumpingClock()
    {
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, &SettlingClock::due);
    }
    qint64 nowMs() const override { return m_elapsed.elapsed() + m_jumped.load(); }
    void wakeAt(qint64 deadlineMs) override
    {
        m_timer.start(int(std::max<qint64>(0, deadlineMs - nowMs())));
    }
    void cancel() override { m_timer.stop(); }
    void jump(qint64 ms) { m_jumped += ms; }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::atomic<qint64> m_jumped{0};
};
