#pragma once

#include "Platform/AccelerometerDevice.h"

// The two things a Linux user may have to grant before every action works.
class Permissions {
public:
    virtual ~Permissions() = default;

    // Whether this process can control other applications' windows: the workspace in use
    // can list, hide and activate them (panic mode needs it). Asked afresh on every call.
    virtual bool canControlOtherWindows() = 0;
    // Whether the accelerometer's device nodes can be read.
    virtual AccelerometerDevice::Access accelerometerAccess() = 0;
};
