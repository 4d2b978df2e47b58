/*
 * Measures the time since the last event let through on a replaceable clock, UTC wall time by
 * default, with one mutex over the clock and that last time.
 */
#include "Triggers/TriggerDebounce.h"

namespace {
QDateTime wallClock()
{
    return QDateTime::currentDateTimeUtc();
}
} // namespace

TriggerDebounce::TriggerDebounce(double cooldown, Clock clock)
    : m_cooldown(cooldown), m_clock(clock ? std::move(clock) : Clock(wallClock))
{}

bool TriggerDebounce::shouldFire()
{
    std::lock_guard guard(m_lock);
    const QDateTime now = m_clock();
    // A clock set back gives a negative elapsed time, which keeps the gate shut.
    const bool open = !m_lastFiredAt || m_lastFiredAt->msecsTo(now) / 1000.0 >= m_cooldown;
    // A refused event does not extend the cooldown: with 1 s and a firing at 0, a try at 0.6 s
    // fails and one at 1.0 s passes.
    if (open)
        m_lastFiredAt = now;
    return open;
}

void TriggerDebounce::reset()
{
    std::lock_guard guard(m_lock);
    m_lastFiredAt.reset();
}

void TriggerDebounce::setClock(Clock clock)
{
    std::lock_guard guard(m_lock);
    m_clock = clock ? std::move(clock) : Clock(wallClock);
}
