#pragma once

#include "Platform/OutputVolume.h"

#include <optional>

// A volume knob; an empty level stands for "no default output device".
class FakeOutputVolume : public OutputVolume {
public:
    std::optional<float> mainVolume() override { return level; }
    bool setMainVolume(float volume) override
    {
        if (!level)
            return false;
        level = volume;
        ++writes;
        return true;
    }

    std::optional<float> level = 0.5f;
    int writes = 0;
};
