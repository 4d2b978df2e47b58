#pragma once

#include "Platform/Linux/Accelerometer/NodeAccelerometerBackend.h"

#include <array>
#include <memory>

// One input device found, and how its axes become g.
struct EvdevDevice {
    QString node;
    std::array<double, 3> scale = {1.0, 1.0, 1.0}; // g per unit, per axis
    std::array<double, 3> start = {0.0, 0.0, 0.0}; // in g, the axes' values at open
    int axes = 3;
    int fd = -1;
};

// Built-in input devices marked as accelerometers (INPUT_PROP_ACCELEROMETER, or udev's
// ID_INPUT_ACCELEROMETER=1 for drivers that set no property, such as lis3lv02d), read as
// absolute-axis events.
class EvdevAccelerometer : public NodeAccelerometerBackend<EvdevDevice> {
public:
    // Units per g of a driver that leaves the axis resolution 0, by its input device name;
    // 0 when the unit is not known. The axis maximum is the range, never 1 g.
    static double knownUnitsPerG(const char *deviceName);

    static std::unique_ptr<EvdevAccelerometer> find();
    ~EvdevAccelerometer() override;

    const char *name() const override { return "evdev"; }
    void read(int wakeFd, AccelerometerSink &sink) override;

private:
    using Device = EvdevDevice;
    EvdevAccelerometer();
};
