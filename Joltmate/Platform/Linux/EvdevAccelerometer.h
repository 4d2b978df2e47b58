/*
 * Declares the accelerometer backend that reads evdev nodes. It keeps the devices found apart from
 * those opened, so it can be closed and opened again without a new search.
 */
#pragma once

#include "Platform/Linux/AccelerometerBackend.h"

#include <array>
#include <memory>

// Input devices marked as accelerometers, read as absolute-axis events.
class EvdevAccelerometer : public AccelerometerBackend {
public:
    static std::unique_ptr<EvdevAccelerometer> find();
    ~EvdevAccelerometer() override;

    const char *name() const override { return "evdev"; }
    std::vector<QString> nodes() const override;
    std::vector<QByteArray> accessPaths() const override;
    long open(int *error, QString *failedNode) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override;

private:
    struct Device {
        QString node;
        std::array<double, 3> scale = {1.0, 1.0, 1.0}; // g per unit, per axis
        int axes = 3;
        int fd = -1;
    };

    // Filled by find() and not changed by open() or close().
    std::vector<Device> m_found;
    // Copies of entries in m_found with a valid fd, which close() releases.
    std::vector<Device> m_open;
    std::vector<unsigned char> m_buffer;
};
