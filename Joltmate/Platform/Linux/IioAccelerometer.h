#pragma once

#include "Platform/Linux/AccelerometerBackend.h"

#include <memory>

// IIO accelerometers: through the buffer when the kernel offers a trigger and the buffer can
// be enabled, else by polling the sysfs attributes at 100 Hz.
class IioAccelerometer : public AccelerometerBackend {
public:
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

    static std::unique_ptr<IioAccelerometer> find();
    ~IioAccelerometer() override;

    const char *name() const override { return "iio"; }
    std::vector<QString> nodes() const override;
    std::vector<QByteArray> accessPaths() const override;
    long open(int *error, QString *failedNode) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override;

private:
    struct Device {
        QString sysPath;     // the device folder
        QString bufferNode;  // the character device, /dev/iio:deviceN
        double scale = 1.0;  // g per raw unit
        double offset = 0.0; // raw offset, added before scaling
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

    std::vector<Device> m_found;
    std::vector<Device> m_open;
    std::vector<unsigned char> m_buffer;
};
