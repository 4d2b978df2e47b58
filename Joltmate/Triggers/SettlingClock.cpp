/*
 * Runs the settling alarm on a single-shot timer, with deadlines measured on an elapsed-time clock
 * started at construction.
 */
#include "Triggers/SettlingClock.h"

SystemSettlingClock::SystemSettlingClock(QObject *parent) : SettlingClock(parent)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SettlingClock::due);
}

void SystemSettlingClock::wakeAt(qint64 deadlineMs)
{
    // A deadline already past becomes a zero delay; the one-day cap keeps the value within int.
    m_timer.start(int(qBound(qint64(0), deadlineMs - nowMs(), qint64(24 * 3600 * 1000))));
}
