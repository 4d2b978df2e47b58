#pragma once

#include "Platform/Linux/Accelerometer/NodeAccelerometerBackend.h"

#include <memory>

// Where a convertible's sensor sits.
enum class IioLocation { unknown, base, display };

// One value in a buffer record, as its scan element's type describes it.
struct IioScanChannel {
    int axis = -1; // 0..2 for x, y, z; -1 for channels that are skipped
    int offset = 0;
    int storageBytes = 0; // of one value
    int repeat = 1;       // values in the element ("X4" in its type)
    int bits = 0;
    int shift = 0;
    bool isSigned = false;
    bool bigEndian = false;
};

// One accelerometer found: its sysfs folder, how its values become g and how it is read.
struct IioDevice {
    QString node;       // the device folder
    QString bufferNode; // the character device, /dev/iio:deviceN
    // Per axis: a driver may share these among all channels, by type, or give each
    // axis its own.
    double scale[3] = {0, 0, 0};  // g per raw unit
    double offset[3] = {0, 0, 0}; // raw offset, added before scaling
    QByteArray scaleName;         // the attribute the refused scale came from
    QByteArray scaleText;         // as the driver gave it, for a refusal
    bool hasScale = false;
    double rateHz = 0;    // how often the sensor updates, 0 when it does not say
    double maxRateHz = 0; // the highest it offers, 0 when it does not say
    QByteArray rateFile;  // the sampling_frequency attribute, absolute
    IioLocation location = IioLocation::unknown;
    bool readable = true;    // the raw attributes answer
    int readError = 0;       // errno when they do not
    bool bufferHeld = false; // another program had the buffer enabled at discovery
    int axes = 3;
    int fd = -1;
    // Read through the buffer: the record layout of the enabled channels.
    bool buffered = false;
    bool ownsBuffer = false; // enabled by us, so disabled at close
    int recordSize = 0;
    std::vector<IioScanChannel> channels;
};

// One built-in IIO accelerometer: through the buffer when the kernel offers a trigger and
// this process may enable it (root: its sysfs attributes are root's), or when another
// program left it running with our channels on and its character device free; else by
// polling the attributes at 100 Hz, or at the sensor's own rate where it updates slower. A
// convertible has two (base and display), whose difference is the hinge angle, not motion:
// only one is read, the base where the device says so. Sensors on a HID sensor hub are
// built in whatever bus the hub is on.
class IioAccelerometer : public NodeAccelerometerBackend<IioDevice> {
public:
    using Location = IioLocation;
    using ScanChannel = IioScanChannel;

    // The layout of a buffer record: every enabled scan element in index order, the
    // timestamp last, each aligned to its size (iio_compute_scan_bytes in
    // drivers/iio/industrialio-buffer.c). Empty when an element cannot be read.
    struct RecordLayout {
        std::vector<ScanChannel> channels;
        int size = 0;
    };
    static RecordLayout recordLayout(const QByteArray &scanElementsDir);
    // "le:s12/16>>4", "be:u16/16X4>>0"
    static bool parseScanType(const QByteArray &type, ScanChannel *channel);

    static constexpr double standardGravity = 9.80665;
    static constexpr int pollIntervalMs = 10;
    // Below this rate a short slap may fall between two samples.
    static constexpr double slowRateHz = 50;
    // The scales a device may have, in g per raw unit: a unit coarser than 1 g cannot tell
    // a slap from rest, and one finer than 1e-7 g leaves even a 32-bit value within ±215 g
    // of nothing. Anything outside (inf, NaN, 0, negative, 1e308) is a driver fault.
    static constexpr double minGPerUnit = 1e-7;
    static constexpr double maxGPerUnit = 1.0;

    static std::unique_ptr<IioAccelerometer> find();
    ~IioAccelerometer() override;

    const char *name() const override { return "iio"; }
    long open(Failure *failure) override;
    QString description() const override;
    void read(int wakeFd, AccelerometerSink &sink) override;
    void close() override;

private:
    using Device = IioDevice;

    static bool setUpBuffer(Device &device);
    static bool adoptBuffer(Device &device);
    // How it is read: buffered or polled, at what rate.
    static QString modeDescription(const Device &device, int pollMs);
    void readBuffer(int wakeFd, AccelerometerSink &sink);
    void poll(int wakeFd, AccelerometerSink &sink);

    // The one device to read among the built-in ones found.
    static std::size_t choose(const std::vector<Device> &candidates);

    IioAccelerometer();
    // Opening x proves the folder is readable.
    QByteArray accessPath(const Device &device) const override;

    std::size_t m_candidates = 0; // built-in accelerometers found, before the choice
    int m_pollMs = pollIntervalMs;
};
