#pragma once

#include <QDateTime>

#include <functional>
#include <mutex>
#include <optional>

// Cooldown gate: lets an event through when at least `cooldown` seconds have passed since
// the last one it let through. Safe to call from more than one thread.
class TriggerDebounce {
public:
    using Clock = std::function<QDateTime()>;

    explicit TriggerDebounce(double cooldown, Clock clock = {});

    // True when an event may go out now; then now becomes the last firing.
    bool shouldFire();
    void reset();

    double cooldown() const { return m_cooldown; }
    void setCooldown(double seconds) { m_cooldown = seconds; }
    void setClock(Clock clock);

private:
    std::mutex m_lock;
    // Empty means the distant past: the next candidate always passes.
    std::optional<QDateTime> m_lastFiredAt;
    double m_cooldown;
    Clock m_clock;
};
