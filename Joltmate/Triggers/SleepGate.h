#pragma once

#include "Core/TriggerEvent.h"

#include <QObject>

#include <functional>
#include <memory>

class SleepMonitor;

// Keeps suspend and resume from firing actions: a lid that closes shakes the
// accelerometer, and a laptop that wakes re-enumerates its USB devices. From the sleep
// announcement until settleSeconds after waking, trigger events are dropped.
class SleepGate : public QObject {
    Q_OBJECT

public:
    // Seconds on a clock that does not jump with the wall clock.
    using Clock = std::function<double()>;

    static constexpr double settleSeconds = 3.0;
    // More time asleep than this since the last look means the system has woken, even
    // when the wake-up announcement has not arrived yet (their order is not guaranteed).
    static constexpr double resumeJumpSeconds = 0.5;

    explicit SleepGate(std::shared_ptr<SleepMonitor> monitor, QObject *parent = nullptr);
    ~SleepGate() override;

    // The steady clock by default; tests move it on.
    void setClock(Clock clock);

    // False while the system sleeps or settles after waking.
    bool admits(const TriggerEvent &event);

Q_SIGNALS:
    // The system has woken up: detectors that settle on fresh samples start again.
    void resumed();

private:
    void onPrepareForSleep(bool sleeping);
    void noteResume();
    void beginQuietPeriod();
    bool isQuiet() const;
    bool resumeSeenInClocks();

    std::shared_ptr<SleepMonitor> m_monitor;
    Clock m_clock;
    bool m_sleeping = false;
    double m_quietUntil = 0;
    bool m_hasQuietPeriod = false;
    double m_lastAsleep = 0;
    bool m_droppedThisPeriod = false;
};
