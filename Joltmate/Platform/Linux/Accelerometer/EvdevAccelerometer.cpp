/*
 * Finds built-in accelerometers among the kernel's input event nodes and turns their axis events
 * into samples in g. find() opens a candidate node just long enough to query it, keeping a scale
 * and a starting value for the axes it has. read() later works on the devices in m_open: it holds
 * the latest value of each axis and passes a sample to the sink whenever the kernel closes a
 * report.
 */
#include "Platform/Linux/Accelerometer/EvdevAccelerometer.h"

#include "Platform/Linux/Accelerometer/DeviceWait.h"
#include "Platform/Linux/Accelerometer/ExternalBus.h"
#include "Platform/Linux/Common/UdevEnumeration.h"

#include <QLoggingCategory>

#include <linux/input.h>

#include <algorithm>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcLinuxAccelerometer)

namespace {

// A multiple of the event size, large enough for many reports.
constexpr std::size_t readBufferSize = 64 * sizeof(input_event);

// The kernel fills these bitmaps as arrays of unsigned long. With 64-bit longs, bit 70 is bit 6 of
// word 1.
bool testBit(const unsigned long *bits, int bit)
{
    constexpr int perLong = int(sizeof(unsigned long) * 8);
    return bits[bit / perLong] & (1UL << (bit % perLong));
}

} // namespace

double EvdevAccelerometer::knownUnitsPerG(const char *deviceName)
{
    // Drivers that report milli-g with resolution 0: lis3lv02d (HP's hp_accel, and the
    // lis3lv02d I2C and SPI drivers), whose axis maximum is the ±2000 or ±2304 range.
    static const char *const milliG[] = {"ST LIS3LV02DL Accelerometer"};
    for (const char *name : milliG)
        if (deviceName && std::strcmp(deviceName, name) == 0)
            return 1000.0;
    // Zero makes find() leave the device out, since a guessed unit would give wrong g values.
    return 0.0;
}

std::unique_ptr<EvdevAccelerometer> EvdevAccelerometer::find()
{
    auto backend = std::unique_ptr<EvdevAccelerometer>(new EvdevAccelerometer);
    UdevEnumeration udev;
    udev.forEach("input", [&](udev_device *device) {
        const char *node = udev_device_get_devnode(device);
        const char *sysname = udev_device_get_sysname(device);
        // The input subsystem also lists parents without a node and other interfaces such as
        // mouse0; only event nodes deliver input_event records.
        if (!node || !sysname || std::strncmp(sysname, "event", 5) != 0 ||
            ExternalBus::isExternal(device))
            return;
        const char *mark = udev_device_get_property_value(device, "ID_INPUT_ACCELEROMETER");
        const bool marked = mark && std::strcmp(mark, "1") == 0;
        const int fd = DeviceNode::openForReading(node);
        if (fd < 0) {
            // Unreadable nodes still count when udev marks them as accelerometers, so the
            // access check can tell the user.
            if (marked) {
                Device d;
                d.node = QString::fromLocal8Bit(node);
                backend->m_found.push_back(d);
            }
            return;
        }
        // The extra word covers the truncating division: 32 property bits divided by 64 would give
        // an array of length 0.
        unsigned long props[(INPUT_PROP_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        unsigned long abs[(ABS_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        const bool accelerometer = marked || (ioctl(fd, EVIOCGPROP(sizeof props), props) >= 0 &&
                                              testBit(props, INPUT_PROP_ACCELEROMETER));
        // X and Y are required while Z is optional. The short circuit keeps abs from being tested
        // unless the ioctl filled it.
        bool usable = accelerometer && ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs) >= 0 &&
                      testBit(abs, ABS_X) && testBit(abs, ABS_Y);
        Device d;
        if (usable) {
            d.node = QString::fromLocal8Bit(node);
            d.axes = testBit(abs, ABS_Z) ? 3 : 2;
            // The name attribute belongs to the parent input device, not to the event node.
            udev_device *input =
                udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
            const char *name = input ? udev_device_get_sysattr_value(input, "name") : nullptr;
            const int codes[3] = {ABS_X, ABS_Y, ABS_Z};
            for (int axis = 0; axis < d.axes; ++axis) {
                input_absinfo info = {};
                if (ioctl(fd, EVIOCGABS(codes[axis]), &info) < 0) {
                    usable = false;
                    break;
                }
                // For accelerometers the kernel gives the resolution in units per g, so it
                // converts directly. With resolution 16384, a value of 8192 becomes 0.5 g.
                const double unitsPerG =
                    info.resolution > 0 ? double(info.resolution) : knownUnitsPerG(name);
                if (unitsPerG <= 0) {
                    qCInfo(lcLinuxAccelerometer,
                           "Accelerometer %s (%s) gives no unit for its axes; it is not read.",
                           node, name ? name : "unnamed");
                    usable = false;
                    break;
                }
                d.scale[std::size_t(axis)] = 1.0 / unitsPerG;
                // Where the device is now, so the first event is no step from zero.
                d.start[std::size_t(axis)] = info.value / unitsPerG;
            }
        }
        ::close(fd);
        // One axis without a unit or without axis info rules out the whole device, so no entry
        // from this path has a half-filled scale.
        if (usable)
            backend->m_found.push_back(d);
    });
    if (backend->m_found.empty())
        return nullptr;
    return backend;
}

EvdevAccelerometer::EvdevAccelerometer() : NodeAccelerometerBackend(readBufferSize) {}

EvdevAccelerometer::~EvdevAccelerometer()
{
    close();
}

void EvdevAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
    // The kernel sends an axis event only when the value changes, so the last value of each axis
    // must be kept between reports.
    std::vector<std::array<double, 3>> current;
    for (const Device &d : m_open)
        current.push_back(d.start);
    std::vector<int> fds;
    for (const Device &d : m_open)
        fds.push_back(d.fd);
    // The index i means the same device in fds, current and m_open, so m_open must not change
    // while this runs.
    DeviceWait::pollDevices(wakeFd, fds, [&](std::size_t i) {
        const Device &device = m_open[i];
        int samples = 0;
        for (;;) {
            const ssize_t n = ::read(device.fd, m_buffer.data(), m_buffer.size());
            // This is the normal way out of the draining loop, so the descriptor must be
            // non-blocking. A count above 1 tells pollDevices() to rest before the next round.
            if (DeviceWait::nothingYet(n))
                return samples;
            // End of file or a real error: -1 ends the watching of this device only.
            if (n <= 0)
                return -1;
            for (ssize_t off = 0; off + ssize_t(sizeof(input_event)) <= n;
                 off += sizeof(input_event)) {
                input_event event;
                // Copied out because the byte buffer need not be aligned for an input_event.
                std::memcpy(&event, m_buffer.data() + off, sizeof event);
                // ABS_X to ABS_Z are 0 to 2, so the code is also the array index. On a two-axis
                // device Z events are skipped and Z stays at its starting 0.
                if (event.type == EV_ABS && event.code <= ABS_Z && event.code < device.axes)
                    current[i][event.code] = event.value * device.scale[event.code];
                else if (event.type == EV_SYN && event.code == SYN_REPORT) {
                    // Sent only at the end of a report, so the sample never mixes new X with old Y
                    // from the same movement.
                    sink.sample(current[i][0], current[i][1], current[i][2]);
                    ++samples;
                }
            }
        }
    });
}
