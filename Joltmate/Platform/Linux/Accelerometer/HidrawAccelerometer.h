#pragma once

#include "Platform/Linux/Accelerometer/AccelerometerBackend.h"

#include <memory>

// HID devices whose report descriptor holds the vendor accelerometer collection (usage page
// 0xFF00, usage 3); their raw 22-byte reports go to the sink unparsed.
class HidrawAccelerometer : public AccelerometerBackend {
public:
    static std::unique_ptr<HidrawAccelerometer> find();
    // Reads one already open descriptor (a socket pair in tests and benchmarks) and owns it.
    static std::unique_ptr<HidrawAccelerometer> fromDescriptor(int fd);
    ~HidrawAccelerometer() override;

    const char *name() const override { return "hidraw"; }
    std::vector<QString> nodes() const override;
    std::vector<QByteArray> accessPaths() const override;
    long open(Failure *failure) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override;

private:
    struct Device {
        QString node;
        int fd = -1;
    };
    std::vector<Device> m_found;
    std::vector<Device> m_open;
    int m_givenFd = -1;
    std::vector<unsigned char> m_buffer;
};
