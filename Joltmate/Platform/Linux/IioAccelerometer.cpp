/*
 * Finds an accelerometer in the IIO sysfs tree and delivers samples in g, from the kernel's buffer
 * or by reading attributes at intervals. find() collects built-in candidates with their scale and
 * state and keeps the one choose() prefers. open() turns away a device without usable values and
 * lets setUpBuffer() try the buffer, and read() takes the buffered path only when that worked.
 * Both paths compute (raw + offset) * scale. close() also switches off a buffer that was enabled
 * here, so it has to follow a successful open().
 */
#include "Platform/Linux/IioAccelerometer.h"

#include "Platform/GuidanceTexts.h"
#include "Platform/Linux/DeviceWait.h"
#include "Platform/Linux/ExternalBus.h"
#include "Platform/Linux/SysfsFile.h"
#include "Platform/Linux/UdevEnumeration.h"

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcLinuxAccelerometer)

namespace {

// Larger than many records, so one read drains what the buffer holds.
constexpr std::size_t readBufferSize = 4096;

// A scan element type such as "le:s12/16>>4"; repeated elements ("X2") are not read.
bool parseScanType(const QByteArray &type, IioAccelerometer::ScanChannel *channel)
{
    char endian = 0, sign = 0;
    unsigned bits = 0, storage = 0, shift = 0;
    // All five fields must convert: "le:s12/16>>4" gives little-endian, signed, 12 value bits in 2
    // bytes, shifted right by 4. In "le:s16/16X2>>0" the scan stops at the X after four.
    if (std::sscanf(type.constData(), "%ce:%c%u/%u>>%u", &endian, &sign, &bits, &storage, &shift) !=
            5 ||
        type.contains('X'))
        return false;
    // decodeChannel() relies on these limits: a value fits in 64 bits, and no shift reaches the
    // full width, which would be undefined.
    if ((endian != 'b' && endian != 'l') || (sign != 's' && sign != 'u') ||
        (storage != 8 && storage != 16 && storage != 32 && storage != 64) || bits == 0 ||
        bits > storage || shift >= storage)
        return false;
    // Written only after every check has passed, so a rejected type leaves the channel untouched.
    channel->bigEndian = endian == 'b';
    channel->isSigned = sign == 's';
    channel->bits = int(bits);
    channel->storageBytes = int(storage / 8);
    channel->shift = int(shift);
    return true;
}

// A trigger whose name starts with the device's own name ("accel_3d-dev0"): the one a
// sensor driver registers for its device.
QByteArray findOwnTrigger(const QByteArray &deviceName)
{
    QByteArray found;
    UdevEnumeration udev;
    udev.forEach("iio", [&](udev_device *device) {
        const char *sysname = udev_device_get_sysname(device);
        // The enumeration runs on after a match, so later devices are skipped here and the first
        // trigger found wins.
        if (!found.isEmpty() || !sysname || std::strncmp(sysname, "trigger", 7) != 0)
            return;
        const QByteArray name =
            SysfsFile::readText(QByteArray(udev_device_get_syspath(device)) + "/name");
        // Every string starts with an empty one, so without this test a nameless device would take
        // the first trigger it meets.
        if (!deviceName.isEmpty() && name.startsWith(deviceName))
            found = name;
    });
    return found;
}

// Turns one channel of a record into its raw number, before offset and scale. For "le:s12/16>>4"
// the bytes F0 FF give 0xFFF0, shifted 0xFFF; bit 11 is set, so the bits above are filled with
// ones and the result is -1.
double decodeChannel(const unsigned char *record, const IioAccelerometer::ScanChannel &c)
{
    std::uint64_t raw = 0;
    for (int b = 0; b < c.storageBytes; ++b) {
        // Takes the most significant byte first in either order: from the front for big-endian,
        // from the back for little-endian.
        const int index = c.bigEndian ? b : c.storageBytes - 1 - b;
        raw = (raw << 8) | record[c.offset + index];
    }
    raw >>= c.shift;
    // Shifting 1 by 64 is undefined, so a full-width value gets its mask without a shift.
    const std::uint64_t mask = c.bits == 64 ? ~0ULL : ((1ULL << c.bits) - 1);
    raw &= mask;
    if (c.isSigned && c.bits < 64 && (raw & (1ULL << (c.bits - 1))))
        return double(std::int64_t(raw | ~mask));
    return c.isSigned ? double(std::int64_t(raw)) : double(raw);
}

} // namespace

namespace {

IioAccelerometer::Location locationOf(udev_device *device)
{
    using Location = IioAccelerometer::Location;
    // udev's hwdb (ACCEL_LOCATION), the label of newer kernels ("accel-base"), the location
    // of cros-ec sensors ("base", "lid").
    const QByteArray hint = QByteArray(udev_device_get_property_value(device, "ACCEL_LOCATION")) +
                            ' ' + QByteArray(udev_device_get_sysattr_value(device, "label")) + ' ' +
                            QByteArray(udev_device_get_sysattr_value(device, "location"));
    // Tested first, so a device whose hints name both places counts as a base sensor.
    if (hint.contains("base"))
        return Location::base;
    if (hint.contains("display") || hint.contains("lid"))
        return Location::display;
    return Location::unknown;
}

bool exists(const QByteArray &path)
{
    // Tests existence, not permission: a device whose attributes cannot be read is still found,
    // and open() can then report why.
    return ::access(path.constData(), F_OK) == 0;
}

} // namespace

// Returns the first base sensor, else the first display sensor, else index 0, whatever the order
// of the list: display, unknown, base gives 2. The list must not be empty, since the caller uses
// the index directly.
std::size_t IioAccelerometer::choose(const std::vector<Device> &candidates)
{
    for (Location wanted : {Location::base, Location::display})
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].location == wanted)
                return i;
    return 0;
}

std::unique_ptr<IioAccelerometer> IioAccelerometer::find()
{
    std::vector<Device> candidates;
    UdevEnumeration udev;
    udev.forEach("iio", [&](udev_device *device) {
        const QByteArray path = udev_device_get_syspath(device);
        // X and y are required, but z is optional: a two-axis device is accepted and its samples
        // carry 0 for z.
        if (!exists(path + "/in_accel_x_raw") || !exists(path + "/in_accel_y_raw") ||
            ExternalBus::isExternal(device))
            return;
        Device d;
        d.sysPath = QString::fromLocal8Bit(path);
        d.axes = exists(path + "/in_accel_z_raw") ? 3 : 2;
        double probe = 0;
        d.readable = SysfsFile::readNumber(path + "/in_accel_x_raw", &probe);
        // Taken right after the failed read, before another call can change errno. open() uses it
        // later to tell a busy device from other failures.
        d.readError = d.readable ? 0 : errno;
        d.bufferHeld = SysfsFile::readText(path + "/buffer/enable") == "1";
        // The text is kept as read, so open() can quote it when the number is not usable. A scale
        // shared by all axes is preferred to that of x, which then serves every axis.
        d.scaleText = SysfsFile::readText(path + "/in_accel_scale");
        if (d.scaleText.isEmpty())
            d.scaleText = SysfsFile::readText(path + "/in_accel_x_scale");
        double scale = 1.0;
        // Without a scale attribute the factor stays 1.0. Text that does not parse as a number
        // becomes NaN, which open() turns away.
        if (!d.scaleText.isEmpty() && !SysfsFile::readNumber(path + "/in_accel_scale", &scale) &&
            !SysfsFile::readNumber(path + "/in_accel_x_scale", &scale))
            scale = std::nan("");
        // IIO scales acceleration to m/s², so dividing by standard gravity gives g per unit: a
        // scale of 0.0098 becomes about 0.001.
        d.scale = scale / standardGravity;
        SysfsFile::readNumber(path + "/in_accel_offset", &d.offset);
        d.location = locationOf(device);
        if (const char *node = udev_device_get_devnode(device))
            d.bufferNode = QString::fromLocal8Bit(node);
        candidates.push_back(d);
    });
    if (candidates.empty())
        return nullptr;
    auto backend = std::unique_ptr<IioAccelerometer>(new IioAccelerometer);
    // The number of sensors seen, not kept: description() uses it to say which of several was
    // chosen.
    backend->m_candidates = candidates.size();
    backend->m_found.push_back(candidates[choose(candidates)]);
    return backend;
}

IioAccelerometer::~IioAccelerometer()
{
    close();
}

std::vector<QString> IioAccelerometer::nodes() const
{
    std::vector<QString> names;
    for (const Device &d : m_found)
        names.push_back(d.sysPath);
    return names;
}

std::vector<QByteArray> IioAccelerometer::accessPaths() const
{
    std::vector<QByteArray> paths;
    for (const Device &d : m_found)
        paths.push_back((d.sysPath + QStringLiteral("/in_accel_x_raw")).toLocal8Bit());
    return paths;
}

long IioAccelerometer::open(Failure *failure)
{
    // A second open() would otherwise add the same device again and lose track of the first
    // descriptor.
    close();
    // A copy, so the buffer state set below ends up in m_open and the entry in m_found stays as
    // find() left it for the next open().
    for (Device device : m_found) {
        failure->node = device.sysPath;
        // Opening x proves the folder is readable. Without a buffer, the attributes are
        // reopened for every read: sysfs files can be replaced under a kept descriptor.
        const QByteArray probe = (device.sysPath + QStringLiteral("/in_accel_x_raw")).toLocal8Bit();
        const int fd = ::open(probe.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            failure->error = errno;
            continue;
        }
        ::close(fd);
        // Drivers that refuse direct reads while another program runs the buffer answer
        // EBUSY; that program is almost always iio-sensor-proxy.
        if (!device.readable && (device.bufferHeld || device.readError == EBUSY)) {
            failure->error = EBUSY;
            failure->inUse = true;
            failure->reason = QString::fromUtf8(GuidanceTexts::accelerometerInUseLog);
            continue;
        }
        if (!device.readable) {
            failure->error = device.readError;
            continue;
        }
        // inf, NaN, 0, a negative or an absurd scale would leave detection silent while the
        // trigger says it runs.
        if (!(device.scale >= minGPerUnit && device.scale <= maxGPerUnit) ||
            !std::isfinite(device.offset)) {
            failure->error = EINVAL;
            failure->reason = QStringLiteral("its scale (in_accel_scale %1) does not give "
                                             "values in g that an accelerometer can measure")
                                  .arg(QString::fromLocal8Bit(device.scaleText));
            continue;
        }
        // The buffer of a device someone else reads (iio-sensor-proxy) is theirs: poll.
        if (!device.bufferHeld)
            setUpBuffer(device);
        // The device is kept whether or not setUpBuffer() succeeded: failing there only means that
        // it is polled.
        m_open.push_back(device);
    }
    m_buffer.assign(readBufferSize, 0);
    return long(m_open.size());
}

QString IioAccelerometer::description() const
{
    if (m_open.empty())
        return QStringLiteral("iio ()");
    const Device &d = m_open.front();
    QString which;
    if (m_candidates > 1)
        which = QStringLiteral("%1 of %2 accelerometers, ")
                    .arg(d.location == Location::base      ? QStringLiteral("the base sensor")
                         : d.location == Location::display ? QStringLiteral("the display sensor")
                                                           : QStringLiteral("the first"))
                    .arg(m_candidates);
    const QString mode = d.buffered ? QStringLiteral("buffered")
                         : d.bufferHeld
                             ? QStringLiteral("polling at 100 Hz: its buffer is in use by another "
                                              "program, such as iio-sensor-proxy")
                             : QStringLiteral("polling at 100 Hz");
    return QStringLiteral("iio (%1, %2%3)").arg(d.sysPath, which, mode);
}

// Prepares buffered reading and returns false at the first piece that is missing, after which the
// device is polled. Trigger and scan elements come before the enable, because the kernel refuses
// to change them while the buffer runs.
bool IioAccelerometer::setUpBuffer(Device &device)
{
    auto fallBack = [&](const char *why) {
        qCDebug(lcLinuxAccelerometer, "IIO device %s: polling its attributes (%s).",
                qUtf8Printable(device.sysPath), why);
        return false;
    };
    const QByteArray sys = device.sysPath.toLocal8Bit();
    const QByteArray scan = sys + "/scan_elements";
    if (device.bufferNode.isEmpty())
        return fallBack("no character device");
    if (SysfsFile::read(sys + "/buffer/enable", 8).empty())
        return fallBack("no buffer");
    // Enabling the buffer writes root's sysfs attributes; a user's process polls instead.
    QByteArray trigger = SysfsFile::readText(sys + "/trigger/current_trigger");
    // A trigger that is already set is used as it stands; only an empty one is replaced.
    if (trigger.isEmpty()) {
        trigger = findOwnTrigger(SysfsFile::readText(sys + "/name"));
        if (trigger.isEmpty() || !SysfsFile::write(sys + "/trigger/current_trigger", trigger))
            return fallBack("no trigger");
    }

    static const char *const axisNames[3] = {"in_accel_x", "in_accel_y", "in_accel_z"};
    // The index is needed only for sorting: it gives a channel's place in the record and need not
    // follow the axis order.
    struct Indexed {
        double index;
        ScanChannel channel;
    };
    std::vector<Indexed> enabled;
    for (int axis = 0; axis < device.axes; ++axis) {
        const QByteArray base = scan + "/" + axisNames[axis];
        double index = 0;
        ScanChannel channel;
        channel.axis = axis;
        if (!SysfsFile::write(base + "_en", "1") ||
            !SysfsFile::readNumber(base + "_index", &index) ||
            !parseScanType(SysfsFile::readText(base + "_type"), &channel))
            return fallBack("scan elements cannot be enabled or read");
        enabled.push_back({index, channel});
    }
    // Other channels left enabled (a timestamp, say) take their place in the record too.
    if (double index = 0; SysfsFile::readNumber(scan + "/in_timestamp_index", &index)) {
        double on = 0;
        ScanChannel channel;
        // An enabled timestamp has to be counted, or the record size would be too small and every
        // record after the first would be read from the wrong place.
        if (SysfsFile::readNumber(scan + "/in_timestamp_en", &on) && on != 0 &&
            parseScanType(SysfsFile::readText(scan + "/in_timestamp_type"), &channel))
            enabled.push_back({index, channel});
    }
    std::sort(enabled.begin(), enabled.end(),
              [](const Indexed &a, const Indexed &b) { return a.index < b.index; });

    // Each value is aligned to its own size, the record to the largest.
    int offset = 0, largest = 1;
    device.channels.clear();
    for (Indexed &e : enabled) {
        const int size = e.channel.storageBytes;
        // Rounds up to a multiple of the value's size. Three 2-byte axes take 0, 2 and 4; an
        // 8-byte timestamp would then start at 6 and moves to 8, for a record of 16 bytes.
        offset = (offset + size - 1) / size * size;
        e.channel.offset = offset;
        offset += size;
        largest = std::max(largest, size);
        device.channels.push_back(e.channel);
    }
    // Pads the end so that the next record starts aligned: a 4-byte and a 2-byte value end at 6
    // and make a record of 8.
    device.recordSize = (offset + largest - 1) / largest * largest;

    // Opened before the buffer is enabled, so a failure here leaves the buffer off and the
    // attributes can still be read directly.
    const int fd =
        ::open(device.bufferNode.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fallBack("character device cannot be opened");
    if (!SysfsFile::write(sys + "/buffer/enable", "1")) {
        ::close(fd);
        return fallBack("buffer cannot be enabled");
    }
    // Set only once everything has worked; close() and read() go by these two fields.
    device.fd = fd;
    device.buffered = true;
    return true;
}

void IioAccelerometer::close()
{
    for (Device &device : m_open) {
        // Only a buffer enabled by setUpBuffer() is switched off; one that another program holds
        // is left running.
        if (device.buffered)
            SysfsFile::write(device.sysPath.toLocal8Bit() + "/buffer/enable", "0");
        if (device.fd >= 0)
            ::close(device.fd);
    }
    m_open.clear();
}

void IioAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
    // A single device without a buffer sends the whole set to polling.
    if (std::all_of(m_open.begin(), m_open.end(), [](const Device &d) { return d.buffered; }))
        readBuffer(wakeFd, sink);
    else
        poll(wakeFd, sink);
}

void IioAccelerometer::poll(int wakeFd, AccelerometerSink &sink)
{
    static const char *const axisFiles[3] = {"/in_accel_x_raw", "/in_accel_y_raw",
                                             "/in_accel_z_raw"};
    // Paths are built once, so a tick only opens and reads.
    std::vector<std::array<QByteArray, 3>> paths;
    for (const Device &device : m_open) {
        std::array<QByteArray, 3> p;
        // A path is built for z even on a two-axis device, but the loop below stops at its axis
        // count and does not open it.
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = device.sysPath.toLocal8Bit() + axisFiles[axis];
        paths.push_back(p);
    }
    DeviceWait::everyInterval(wakeFd, pollIntervalMs, [&] {
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            const Device &device = m_open[i];
            double values[3] = {0, 0, 0};
            bool ok = true;
            // The first failed axis ends the loop and the whole sample is dropped, so the sink
            // does not see a 0 in place of a value that could not be read.
            for (int axis = 0; axis < device.axes && ok; ++axis) {
                double raw = 0;
                ok = SysfsFile::readNumber(paths[i][axis], &raw);
                values[axis] = (raw + device.offset) * device.scale;
            }
            if (ok)
                sink.sample(values[0], values[1], values[2]);
        }
    });
}

void IioAccelerometer::readBuffer(int wakeFd, AccelerometerSink &sink)
{
    std::vector<int> fds;
    for (const Device &d : m_open)
        fds.push_back(d.fd);
    DeviceWait::pollDevices(wakeFd, fds, [&](std::size_t i) {
        const Device &device = m_open[i];
        // Whole records only; the kernel never splits one across reads.
        const std::size_t want =
            m_buffer.size() / std::size_t(device.recordSize) * std::size_t(device.recordSize);
        int samples = 0;
        for (;;) {
            const ssize_t n = ::read(device.fd, m_buffer.data(), want);
            // Has to come before the test for n <= 0, because an empty buffer also shows as a
            // failed read. The callback then returns the number of samples taken, while -1 stands
            // for an end or a real error.
            if (DeviceWait::nothingYet(n))
                return samples;
            if (n <= 0)
                return -1;
            for (ssize_t off = 0; off + device.recordSize <= n; off += device.recordSize) {
                double values[3] = {0, 0, 0};
                for (const ScanChannel &c : device.channels) {
                    // A channel with a negative axis takes up room in the record but is no
                    // acceleration value.
                    if (c.axis >= 0)
                        values[c.axis] = (decodeChannel(m_buffer.data() + off, c) + device.offset) *
                                         device.scale;
                }
                sink.sample(values[0], values[1], values[2]);
                ++samples;
            }
        }
    });
}
