#pragma once

#include "Platform/OutputVolume.h"

#include <optional>

// A volume knob and mute switch; an empty level stands for "no default output device".
// readFails: the device is there but its level cannot be read (a stalled server).
class FakeOutputVolume : public OutputVolume {
public:
    std::optional<float> mainVolume() override { return readFails ? std::nullopt : level; }
    bool setMainVolume(float volume) override
    {
        if (!level)
            return false;
        level = volume;
        ++writes;
        return true;
    }
    bool setMuted(bool on) override
    {
        if (!level)
            return false;
        muted = on;
        ++writes;
        return true;
    }

    std::optional<float> level = 0.5f;
    bool muted = false;
    bool readFails = false;
    int writes = 0;
};
