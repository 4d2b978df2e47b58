#pragma once

#include "Platform/Linux/Accelerometer/NodeAccelerometerBackend.h"

#include <memory>

// One HID device found, by its node.
struct HidrawDevice {
    QString node;
    int fd = -1;
};

// HID devices whose report descriptor holds the vendor accelerometer collection (usage page
// 0xFF00, usage 3); their raw 22-byte reports go to the sink unparsed.
class HidrawAccelerometer : public NodeAccelerometerBackend<HidrawDevice> {
public:
    static std::unique_ptr<HidrawAccelerometer> find();
    // Reads one already open descriptor (a socket pair in tests and benchmarks) and owns it.
    static std::unique_ptr<HidrawAccelerometer> fromDescriptor(int fd);
    ~HidrawAccelerometer() override;

    const char *name() const override { return "hidraw"; }
    std::vector<QByteArray> accessPaths() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;

private:
    using Device = HidrawDevice;
    HidrawAccelerometer();
    int openDevice(Device &device) override;

    int m_givenFd = -1;
};
