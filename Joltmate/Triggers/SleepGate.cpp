/*
 * Drops trigger events from the sleep announcement until the settling time after waking has
 * passed. A wake-up is noticed in two ways: by the monitor's signal, or by a jump in its time
 * asleep, which admits() checks for each event. Both end in noteResume(), which starts the
 * settling time and emits resumed().
 */
#include "Triggers/SleepGate.h"

#include "Platform/SleepMonitor.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcSleepGate, "com.joltmate.SleepGate")

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

SleepGate::SleepGate(std::shared_ptr<SleepMonitor> monitor, QObject *parent)
    : QObject(parent), m_monitor(std::move(monitor)), m_clock(steadySeconds)
{
    // Without a monitor nothing ever starts a quiet period, so every event is admitted.
    if (!m_monitor)
        return;
    // Sleep from before this object existed must not count as a fresh wake-up.
    m_lastAsleep = m_monitor->secondsAsleep();
    connect(m_monitor.get(), &SleepMonitor::prepareForSleep, this, &SleepGate::onPrepareForSleep);
    m_monitor->start();
}

SleepGate::~SleepGate() = default;

void SleepGate::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(steadySeconds);
}

void SleepGate::onPrepareForSleep(bool sleeping)
{
    // Keeps the clock check from reporting a wake-up again after the signal has announced it.
    m_lastAsleep = m_monitor->secondsAsleep();
    if (!sleeping) {
        noteResume();
        return;
    }
    // Has to come before m_sleeping is set: isQuiet() would then be true already and the log flag
    // would stay as the last period left it.
    beginQuietPeriod();
    m_sleeping = true;
}

bool SleepGate::isQuiet() const
{
    return m_sleeping || (m_hasQuietPeriod && m_clock() < m_quietUntil);
}

// One debug line per quiet period says that events are dropped.
void SleepGate::beginQuietPeriod()
{
    if (!isQuiet())
        m_droppedThisPeriod = false;
}

void SleepGate::noteResume()
{
    beginQuietPeriod();
    m_sleeping = false;
    m_hasQuietPeriod = true;
    // A second notice of the same wake-up moves the end: seen in the clocks at 100 s and announced
    // at 100.4 s, the quiet lasts until 103.4 s.
    m_quietUntil = m_clock() + settleSeconds;
    Q_EMIT resumed();
}

bool SleepGate::resumeSeenInClocks()
{
    // Only with logind present: without it, nothing about the events changes.
    if (!m_monitor || !m_monitor->isListening())
        return false;
    const double asleep = m_monitor->secondsAsleep();
    const bool jumped = asleep - m_lastAsleep > resumeJumpSeconds;
    m_lastAsleep = asleep;
    return jumped;
}

bool SleepGate::admits(const TriggerEvent &event)
{
    // Comes before the quiet check, so the very event that reveals the wake-up is dropped too.
    if (resumeSeenInClocks())
        noteResume();
    if (!isQuiet())
        return true;
    if (!m_droppedThisPeriod) {
        m_droppedThisPeriod = true;
        qCDebug(lcSleepGate,
                "Dropping trigger events (first: %s) while the system sleeps or wakes, until "
                "%.0f s after waking",
                qUtf8Printable(rawValue(event.type)), settleSeconds);
    }
    return false;
}
