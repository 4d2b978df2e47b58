/*
 * Finds accelerometers among the input event devices and turns their axis events into samples in
 * g. find() probes the devices through udev and keeps the matches in m_found; open() opens those
 * again and puts the successes in m_open, which read(), description() and close() work on. So
 * open() has to come before read(). read() blocks in DeviceWait::pollDevices() until the wake-up
 * descriptor is readable, and sends a sample to the sink at the end of each report.
 */
#include "Platform/Linux/EvdevAccelerometer.h"

#include "Platform/Linux/DeviceWait.h"
#include "Platform/Linux/UdevEnumeration.h"

#include <QStringList>

#include <linux/input.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A multiple of the event size, large enough for many reports.
constexpr std::size_t readBufferSize = 64 * sizeof(input_event);

bool testBit(const unsigned long *bits, int bit)
{
    // The kernel fills such bit sets as arrays of unsigned long. With 64-bit longs, bit 70 is bit
    // 6 of word 1.
    constexpr int perLong = int(sizeof(unsigned long) * 8);
    return bits[bit / perLong] & (1UL << (bit % perLong));
}

} // namespace

std::unique_ptr<EvdevAccelerometer> EvdevAccelerometer::find()
{
    // Returning from the callback only skips that device. The descriptor opened here serves the
    // queries alone and is closed again; open() gets its own later.
    auto backend = std::unique_ptr<EvdevAccelerometer>(new EvdevAccelerometer);
    UdevEnumeration udev;
    udev.forEach("input", [&](udev_device *device) {
        const char *node = udev_device_get_devnode(device);
        const char *sysname = udev_device_get_sysname(device);
        if (!node || !sysname || std::strncmp(sysname, "event", 5) != 0)
            return;
        const int fd = ::open(node, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // Unreadable nodes still count when udev marks them as accelerometers, so the
            // access check can tell the user.
            const char *mark = udev_device_get_property_value(device, "ID_INPUT_ACCELEROMETER");
            if (mark && std::strcmp(mark, "1") == 0) {
                Device d;
                d.node = QString::fromLocal8Bit(node);
                backend->m_found.push_back(d);
            }
            return;
        }
        // The extra word rounds the size up, so the highest bit still has a place when the count
        // does not divide evenly.
        unsigned long props[(INPUT_PROP_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        unsigned long abs[(ABS_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        Device d;
        // X and Y are required, Z is optional. Each query has to succeed before its bits are
        // tested.
        bool usable = ioctl(fd, EVIOCGPROP(sizeof props), props) >= 0 &&
                      testBit(props, INPUT_PROP_ACCELEROMETER) &&
                      ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs) >= 0 && testBit(abs, ABS_X) &&
                      testBit(abs, ABS_Y);
        if (usable) {
            d.node = QString::fromLocal8Bit(node);
            d.axes = testBit(abs, ABS_Z) ? 3 : 2;
            const int codes[3] = {ABS_X, ABS_Y, ABS_Z};
            for (int axis = 0; axis < d.axes; ++axis) {
                input_absinfo info = {};
                // Without its range an axis cannot be scaled, so the whole device is dropped.
                if (ioctl(fd, EVIOCGABS(codes[axis]), &info) < 0) {
                    usable = false;
                    break;
                }
                // Resolution is units per g; a driver that leaves it 0 is read as if its
                // maximum were 1 g, which keeps the values in range.
                const double unitsPerG =
                    info.resolution > 0 ? info.resolution : std::max(1, info.maximum);
                // With a resolution of 256, a raw value of 512 becomes 2 g. With resolution 0 and
                // a maximum of 512, a raw 256 becomes 0.5 g.
                d.scale[std::size_t(axis)] = 1.0 / unitsPerG;
            }
        }
        ::close(fd);
        if (usable)
            backend->m_found.push_back(d);
    });
    // A backend that is returned may still hold nothing but unreadable nodes; open() and
    // accessPaths() bring that to light.
    if (backend->m_found.empty())
        return nullptr;
    return backend;
}

EvdevAccelerometer::~EvdevAccelerometer()
{
    close();
}

std::vector<QString> EvdevAccelerometer::nodes() const
{
    std::vector<QString> names;
    for (const Device &d : m_found)
        names.push_back(d.node);
    return names;
}

std::vector<QByteArray> EvdevAccelerometer::accessPaths() const
{
    std::vector<QByteArray> paths;
    for (const Device &d : m_found)
        paths.push_back(d.node.toLocal8Bit());
    return paths;
}

long EvdevAccelerometer::open(int *error, QString *failedNode)
{
    // Closing first keeps a second open() from leaking descriptors. The caller must set *error to
    // 0 beforehand, because only the first failure is recorded and a nonzero value counts as one
    // already. A device that fails does not stop the others; the result is the number opened, 0
    // for none.
    close();
    // Each device is copied, so the entries in m_found keep fd at -1 and only m_open owns
    // descriptors.
    for (Device device : m_found) {
        device.fd =
            ::open(device.node.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (device.fd >= 0) {
            m_open.push_back(device);
        } else if (!*error) {
            *error = errno;
            *failedNode = device.node;
        }
    }
    m_buffer.assign(readBufferSize, 0);
    return long(m_open.size());
}

QString EvdevAccelerometer::description() const
{
    QStringList names;
    for (const Device &d : m_open)
        names << d.node;
    return QStringLiteral("evdev (%1)").arg(names.join(QStringLiteral(", ")));
}

void EvdevAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
    // The latest value of each axis is kept between events, because evdev reports an axis only
    // when it changes. Index i means the same device in current, fds and m_open.
    std::vector<std::array<double, 3>> current(m_open.size(), {0.0, 0.0, 0.0});
    std::vector<int> fds;
    for (const Device &d : m_open)
        fds.push_back(d.fd);
    DeviceWait::pollDevices(wakeFd, fds, [&](std::size_t i) {
        const Device &device = m_open[i];
        // Reads until the queue is empty. This relies on O_NONBLOCK: a blocking descriptor would
        // hang in the last read and miss the wake-up.
        for (;;) {
            const ssize_t n = ::read(device.fd, m_buffer.data(), m_buffer.size());
            if (DeviceWait::nothingYet(n))
                return true;
            // End of file or a real error makes pollDevices() stop watching this device; its
            // descriptor stays open until close().
            if (n <= 0)
                return false;
            for (ssize_t off = 0; off + ssize_t(sizeof(input_event)) <= n;
                 off += sizeof(input_event)) {
                input_event event;
                std::memcpy(&event, m_buffer.data() + off, sizeof event);
                // ABS_X, ABS_Y and ABS_Z are 0, 1 and 2, so the code serves as the index. On a
                // two-axis device code 2 is rejected and z stays 0.
                if (event.type == EV_ABS && event.code <= ABS_Z && event.code < device.axes)
                    current[i][event.code] = event.value * device.scale[event.code];
                else if (event.type == EV_SYN && event.code == SYN_REPORT)
                    sink.sample(current[i][0], current[i][1], current[i][2]);
            }
        }
    });
}

void EvdevAccelerometer::close()
{
    for (const Device &d : m_open)
        ::close(d.fd);
    // With the list emptied, a further close(), such as the destructor's, does not close the same
    // descriptors twice.
    m_open.clear();
}
