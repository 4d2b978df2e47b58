#pragma once

#include <QString>

#include <cstddef>

// Receives what the reader thread reads; both calls run on the reader thread.
class AccelerometerSink {
public:
    virtual ~AccelerometerSink() = default;

    // A raw HID input report (22-byte accelerometer layout); the sink parses it.
    virtual void report(const unsigned char *bytes, std::ptrdiff_t length) = 0;
    // A sample already in g, from backends whose devices speak other formats.
    virtual void sample(double x, double y, double z) = 0;
};

// The built-in accelerometer. open() and close() run on the main thread; read() runs on
// a reader thread and returns once interrupt() is called from any thread.
class AccelerometerDevice {
public:
    enum class Access { granted = 0, denied = 1, unknown = 2 };

    struct OpenResult {
        // inUse: another program holds the device (iio-sensor-proxy) and it cannot be shared.
        enum class Status { opened, openFailed, noDevice, inUse };
        Status status = Status::noDevice;
        int errorCode = 0;    // errno of the failed open, as a negative number
        long deviceCount = 0; // devices whose reports read() will deliver
        QString backend;      // "hidraw", "iio", "evdev", "position"
        QString description;  // which backend and device nodes, or why none
    };

    virtual ~AccelerometerDevice() = default;

    // Whether the device nodes can be read by this process; granted when there is none.
    virtual Access checkAccess() = 0;
    // Asks for access; false when nothing can be asked at run time.
    virtual bool requestAccess() = 0;

    virtual OpenResult open() = 0;
    // Blocks delivering reports or samples to sink until interrupt(); open() must have
    // succeeded.
    virtual void read(AccelerometerSink &sink) = 0;
    // Makes a running or the next read() return at once. Thread-safe.
    virtual void interrupt() = 0;
    // Releases the devices; call after read() has returned.
    virtual void close() = 0;
};
