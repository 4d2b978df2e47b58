#pragma once

#include "Platform/SleepMonitor.h"

// A sleep monitor the test drives: announcements on command, time asleep as set.
class FakeSleepMonitor : public SleepMonitor {
public:
    void start() override
    {
        ++starts;
        setListening(listens);
    }
    double secondsAsleep() const override { return asleep; }

    void announce(bool sleeping) { Q_EMIT prepareForSleep(sleeping); }

    bool listens = true;
    double asleep = 1000;
    int starts = 0;
};
