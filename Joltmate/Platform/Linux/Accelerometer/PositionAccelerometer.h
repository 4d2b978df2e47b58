#pragma once

#include "Platform/Linux/Accelerometer/AccelerometerBackend.h"

#include <QByteArray>

#include <memory>

// The `position` attribute of ThinkPad HDAPS (two axes, "(x,y)") and of older Macs' applesmc
// ("(x,y,z)"): no input device, no IIO; polled at 100 Hz.
class PositionAccelerometer : public AccelerometerBackend {
public:
    struct Driver {
        const char *name;
        const char *sysPath; // the platform device folder, below /sys
        double unitsPerG;
    };
    // Neither driver gives a unit. HDAPS: an ADXL320 (±5 g) read by the embedded controller's
    // 10-bit converter, about 102 units per g. applesmc: the SMC's sensor reads about 256
    // (250 to 256) on z at rest.
    static constexpr Driver drivers[] = {
        {"hdaps", "/sys/devices/platform/hdaps", 1024.0 / 10.0},
        {"applesmc", "/sys/devices/platform/applesmc.768", 256.0},
    };
    static constexpr int pollIntervalMs = 10;

    static std::unique_ptr<PositionAccelerometer> find();
    // "(12,-3)" or "(12,-3,250)"; false for anything else.
    static bool parsePosition(const char *text, std::size_t length, double values[3], int *axes);

    const char *name() const override { return "position"; }
    std::vector<QString> nodes() const override;
    std::vector<QByteArray> accessPaths() const override;
    long open(Failure *failure) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override {}

private:
    Driver m_driver = {};
    QByteArray m_path; // the position attribute
};
