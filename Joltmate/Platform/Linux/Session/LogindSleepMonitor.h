#pragma once

#include "Platform/SleepMonitor.h"

#include <QCoroTask>

#include <memory>

class DBusBuses;

// logind's PrepareForSleep on the system bus, and the time asleep as CLOCK_BOOTTIME
// minus CLOCK_MONOTONIC (the kernel counts suspended time in the first only).
class LogindSleepMonitor : public SleepMonitor {
    Q_OBJECT

public:
    explicit LogindSleepMonitor(std::shared_ptr<DBusBuses> buses, QObject *parent = nullptr);

    void start() override;
    double secondsAsleep() const override;

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    QCoro::Task<> listen();

    std::shared_ptr<DBusBuses> m_buses;
    bool m_started = false;
};
