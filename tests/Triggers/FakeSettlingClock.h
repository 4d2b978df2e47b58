#pragma once

#include "Triggers/SettlingClock.h"

#include <optional>

// Time moves only when the test says; an alarm that falls due fires inside advance().
class FakeSettlingClock : public SettlingClock {
public:
    qint64 nowMs() const override { return m_now; }
    void wakeAt(qint64 deadlineMs) override { m_alarm = deadlineMs; }
    void cancel() override { m_alarm.reset(); }

    void advance(qint64 ms)
    {
        m_now += ms;
        if (m_alarm && *m_alarm <= m_now) {
            m_alarm.reset();
            Q_EMIT due();
        }
    }
    std::optional<qint64> alarm() const { return m_alarm; }

private:
    qint64 m_now = 1'000'000;
    std::optional<qint64> m_alarm;
};
