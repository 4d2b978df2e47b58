#pragma once

#include "Platform/Linux/AccelerometerBackend.h"

#include <memory>

// One built-in IIO accelerometer: through the buffer when the kernel offers a trigger and
// this process may enable it (root: its sysfs attributes are root's), else by polling the
// attributes at 100 Hz. A convertible has two (base and display), whose difference is the
// hinge angle, not motion: only one is read, the base where the device says so.
class IioAccelerometer : public AccelerometerBackend {
public:
    enum class Location { unknown, base, display };

    // One value in a buffer record, as its scan element's type describes it.
    struct ScanChannel {
        int axis = -1; // 0..2 for x, y, z; -1 for channels that are skipped
        int offset = 0;
        int storageBytes = 0;
        int bits = 0;
        int shift = 0;
        bool isSigned = false;
        bool bigEndian = false;
    };

    static constexpr double standardGravity = 9.80665;
    static constexpr int pollIntervalMs = 10;
    // The scales a device may have, in g per raw unit: a unit coarser than 1 g cannot tell
    // a slap from rest, and one finer than 1e-7 g leaves even a 32-bit value within ±215 g
    // of nothing. Anything outside (inf, NaN, 0, negative, 1e308) is a driver fault.
    static constexpr double minGPerUnit = 1e-7;
    static constexpr double maxGPerUnit = 1.0;

    static std::unique_ptr<IioAccelerometer> find();
    ~IioAccelerometer() override;

    const char *name() const override { return "iio"; }
    std::vector<QString> nodes() const override;
    std::vector<QByteArray> accessPaths() const override;
    long open(Failure *failure) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override;

private:
    struct Device {
        QString sysPath;      // the device folder
        QString bufferNode;   // the character device, /dev/iio:deviceN
        double scale = 1.0;   // g per raw unit
        double offset = 0.0;  // raw offset, added before scaling
        QByteArray scaleText; // as the driver gave it, for a refusal
        Location location = Location::unknown;
        bool readable = true;    // the raw attributes answer
        int readError = 0;       // errno when they do not
        bool bufferHeld = false; // another program had the buffer enabled at discovery
        int axes = 3;
        int fd = -1;
        // Read through the buffer: the record layout of the enabled channels.
        bool buffered = false;
        int recordSize = 0;
        std::vector<ScanChannel> channels;
    };

    static bool setUpBuffer(Device &device);
    void readBuffer(int wakeFd, AccelerometerSink &sink);
    void poll(int wakeFd, AccelerometerSink &sink);

    // The one device to read among the built-in ones found.
    static std::size_t choose(const std::vector<Device> &candidates);

    std::vector<Device> m_found;
    std::vector<Device> m_open;
    std::size_t m_candidates = 0; // built-in accelerometers found, before the choice
    std::vector<unsigned char> m_buffer;
};
