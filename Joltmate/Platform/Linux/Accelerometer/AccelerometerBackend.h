#pragma once

#include "Platform/AccelerometerDevice.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One way of reading the built-in accelerometer (hidraw, IIO, evdev, a position attribute).
// A backend is made by its own find(), holding the devices it found; LinuxAccelerometer
// picks one and drives it: open() and close() on the main thread, read() on the reader
// thread until the wake-up descriptor becomes readable.
class AccelerometerBackend {
public:
    virtual ~AccelerometerBackend() = default;

    // "hidraw", "iio", "evdev", "position"
    virtual const char *name() const = 0;
    // What the found devices are called in messages: device nodes or sysfs folders.
    virtual std::vector<QString> nodes() const = 0;
    // Files whose opening proves this process may read the device, one per device.
    virtual std::vector<QByteArray> accessPaths() const = 0;
    // Why no device opened: the errno and device of the first failure, a sentence when the
    // errno alone would mislead, and whether another program holds the device.
    struct Failure {
        int error = 0;
        QString node;
        QString reason;
        bool inUse = false;
    };
    // Opens the found devices and returns how many opened; with none, *failure says why.
    virtual long open(Failure *failure) = 0;
    // For the start line: which devices are read and how.
    virtual QString description() const = 0;
    virtual void read(int wakeFd, AccelerometerSink &sink) = 0;
    virtual void close() = 0;
};
