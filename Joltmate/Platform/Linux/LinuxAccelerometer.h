#pragma once

#include "Platform/AccelerometerDevice.h"

#include <QString>

#include <vector>

// The accelerometer on Linux, from the first of three backends that finds a device:
// hidraw (vendor usage page 0xFF00, usage 3; raw 22-byte reports), IIO (sysfs attributes
// polled at 100 Hz) and evdev (an input device with INPUT_PROP_ACCELEROMETER).
class LinuxAccelerometer : public AccelerometerDevice {
public:
    enum class Backend { none, hidraw, iio, evdev };

    // One value in an IIO buffer record, as its scan element's type describes it.
    struct ScanChannel {
        int axis = -1; // 0..2 for x, y, z; -1 for channels that are skipped
        int offset = 0;
        int storageBytes = 0;
        int bits = 0;
        int shift = 0;
        bool isSigned = false;
        bool bigEndian = false;
    };

    // Per device: its node and, for IIO and evdev, how raw values become g.
    struct Device {
        QString node;       // /dev/hidrawN, /dev/input/eventN, or the IIO sysfs folder
        QString sysPath;    // the IIO device folder
        QString bufferNode; // the IIO character device, /dev/iio:deviceN
        double scale[3] = {1.0, 1.0, 1.0}; // g per raw unit, per axis
        double offset = 0.0;               // IIO raw offset, added before scaling
        int axes = 3;
        int fd = -1;
        // IIO read through its buffer: the record layout of the enabled channels.
        bool buffered = false;
        int recordSize = 0;
        std::vector<ScanChannel> channels;
    };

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

    static constexpr double standardGravity = 9.80665;
    static constexpr int iioPollIntervalMs = 10;

private:
    struct Discovery {
        Backend backend = Backend::none;
        std::vector<Device> devices;
    };
    static Discovery discover();
    static bool setUpBuffer(Device &device);

    void readHidraw(AccelerometerSink &sink);
    void readIio(AccelerometerSink &sink);
    void readIioBuffer(AccelerometerSink &sink);
    void readEvdev(AccelerometerSink &sink);
    std::vector<int> deviceFds() const;

    Backend m_backend = Backend::none;
    std::vector<Device> m_devices;
    std::vector<unsigned char> m_buffer;
    int m_wakeFd = -1;
    int m_givenFd = -1;
};
