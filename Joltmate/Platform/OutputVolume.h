#pragma once

#include <optional>

// The main volume of the default output device, a scalar where 1.0 is 100 %; sound servers
// allow a little above that (up to 1.5).
class OutputVolume {
public:
    virtual ~OutputVolume() = default;

    // Empty when there is no default output device or it cannot be read.
    virtual std::optional<float> mainVolume() = 0;
    // False when there is no default output device or the write failed.
    virtual bool setMainVolume(float volume) = 0;
    // The device's mute switch, which leaves its level as it is; false as above.
    virtual bool setMuted(bool muted) = 0;
};
