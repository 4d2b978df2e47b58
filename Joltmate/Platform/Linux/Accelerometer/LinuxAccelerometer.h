#pragma once

#include "Platform/AccelerometerDevice.h"

#include <memory>

class AccelerometerBackend;

// The accelerometer on Linux, read by the first backend that finds a device, in the order
// chooseBackend() gives: hidraw (vendor usage page 0xFF00, usage 3; raw 22-byte reports),
// IIO, evdev, the HDAPS or applesmc position attribute. Devices on USB or Bluetooth (game
// controllers) are never taken. Owns the reader's wake-up descriptor.
class LinuxAccelerometer : public AccelerometerDevice {
public:
    LinuxAccelerometer();
    // Reads HID reports from an already open descriptor instead of discovered devices, and
    // owns it: for tests and benchmarks that need exact report boundaries (a socket pair).
    // It serves one open().
    explicit LinuxAccelerometer(int hidReportFd);
    ~LinuxAccelerometer() override;

    Access checkAccess() override;
    bool requestAccess() override { return false; }
    OpenResult open() override;
    void read(AccelerometerSink &sink) override;
    void interrupt() override;
    void close() override;

private:
    // The device choice: the first backend, in order of preference, that finds a device.
    std::unique_ptr<AccelerometerBackend> chooseBackend();

    std::unique_ptr<AccelerometerBackend> m_backend; // the open one, between open and close
    std::unique_ptr<AccelerometerBackend> m_given;   // the descriptor given at construction
    int m_wakeFd = -1;
};
