#include "Platform/Linux/Accelerometer/IioAccelerometer.h"

#include "Platform/GuidanceTexts.h"
#include "Platform/Linux/Accelerometer/DeviceWait.h"
#include "Platform/Linux/Accelerometer/ExternalBus.h"
#include "Platform/Linux/Accelerometer/SysfsFile.h"
#include "Platform/Linux/Common/UdevEnumeration.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcLinuxAccelerometer)

namespace {

// Larger than many records, so one read drains what the buffer holds.
constexpr std::size_t readBufferSize = 4096;

// A trigger whose name starts with the device's own name ("accel_3d-dev0"): the one a
// sensor driver registers for its device.
QByteArray findOwnTrigger(const QByteArray &deviceName)
{
    QByteArray found;
    UdevEnumeration udev;
    udev.forEach("iio", [&](udev_device *device) {
        const char *sysname = udev_device_get_sysname(device);
        if (!found.isEmpty() || !sysname || std::strncmp(sysname, "trigger", 7) != 0)
            return;
        const QByteArray name =
            SysfsFile::readText(QByteArray(udev_device_get_syspath(device)) + "/name");
        if (!deviceName.isEmpty() && name.startsWith(deviceName))
            found = name;
    });
    return found;
}

double decodeChannel(const unsigned char *record, const IioAccelerometer::ScanChannel &c)
{
    std::uint64_t raw = 0;
    for (int b = 0; b < c.storageBytes; ++b) {
        const int index = c.bigEndian ? b : c.storageBytes - 1 - b;
        raw = (raw << 8) | record[c.offset + index];
    }
    raw >>= c.shift;
    const std::uint64_t mask = c.bits == 64 ? ~0ULL : ((1ULL << c.bits) - 1);
    raw &= mask;
    if (c.isSigned && c.bits < 64 && (raw & (1ULL << (c.bits - 1))))
        return double(std::int64_t(raw | ~mask));
    return c.isSigned ? double(std::int64_t(raw)) : double(raw);
}

IioAccelerometer::Location locationOf(udev_device *device)
{
    using Location = IioAccelerometer::Location;
    // udev's hwdb (ACCEL_LOCATION), the label of newer kernels ("accel-base"; cros-ec sets
    // it from Linux 6.0), the location attribute of older cros-ec sensors ("base", "lid").
    const QByteArray hint = QByteArray(udev_device_get_property_value(device, "ACCEL_LOCATION")) +
                            ' ' + QByteArray(udev_device_get_sysattr_value(device, "label")) + ' ' +
                            QByteArray(udev_device_get_sysattr_value(device, "location"));
    if (hint.contains("base"))
        return Location::base;
    if (hint.contains("display") || hint.contains("lid"))
        return Location::display;
    return Location::unknown;
}

bool exists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

// The attribute holding one channel info for an axis. The IIO core names it by how the
// driver shares it: separate (in_accel_x_scale), by type (in_accel_scale), by direction
// (in_scale) or by all channels (scale, as cros-ec sensors do): __iio_device_attr_init in
// drivers/iio/industrialio-core.c. A channel has one of them; the most specific is tried
// first. Empty when the device has none.
QByteArray channelInfoName(const QByteArray &dir, char axis, const char *info)
{
    const QByteArray names[] = {"in_accel_" + QByteArray(1, axis) + '_' + info,
                                QByteArray("in_accel_") + info, QByteArray("in_") + info,
                                QByteArray(info)};
    for (const QByteArray &name : names)
        if (exists(dir + '/' + name))
            return name;
    return {};
}

// "100.000000", or a list such as cros-ec's "0.000000 12.500000 100.000000": the highest.
double highestNumber(const QByteArray &text)
{
    double highest = 0;
    for (const QByteArray &word : text.simplified().split(' ')) {
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (ok && std::isfinite(value))
            highest = std::max(highest, value);
    }
    return highest;
}

QString hertz(double rate)
{
    return QString::number(rate, 'g', 4);
}

// Whether every axis the device has is among the channels of a record.
bool holdsAxes(const std::vector<IioAccelerometer::ScanChannel> &channels, int axes)
{
    int found = 0;
    for (const IioAccelerometer::ScanChannel &c : channels)
        found |= c.axis >= 0 && c.axis < axes ? 1 << c.axis : 0;
    return found == (1 << axes) - 1;
}

} // namespace

bool IioAccelerometer::parseScanType(const QByteArray &type, ScanChannel *channel)
{
    char endian = 0, sign = 0;
    unsigned bits = 0, storage = 0, shift = 0, repeat = 1;
    const QByteArray text = type.trimmed();
    // iio_show_fixed_type in drivers/iio/industrialio-buffer.c: "%s:%c%d/%d>>%u", with
    // "X%d" after the storage bits when the element repeats.
    const bool repeated = text.contains('X');
    const int fields = repeated ? std::sscanf(text.constData(), "%ce:%c%u/%uX%u>>%u", &endian,
                                              &sign, &bits, &storage, &repeat, &shift)
                                : std::sscanf(text.constData(), "%ce:%c%u/%u>>%u", &endian, &sign,
                                              &bits, &storage, &shift);
    if (fields != (repeated ? 6 : 5))
        return false;
    if ((endian != 'b' && endian != 'l') || (sign != 's' && sign != 'u') ||
        (storage != 8 && storage != 16 && storage != 32 && storage != 64) || bits == 0 ||
        bits > storage || shift >= storage || repeat == 0 || repeat > 16)
        return false;
    channel->bigEndian = endian == 'b';
    channel->isSigned = sign == 's';
    channel->bits = int(bits);
    channel->storageBytes = int(storage / 8);
    channel->repeat = int(repeat);
    channel->shift = int(shift);
    return true;
}

IioAccelerometer::RecordLayout IioAccelerometer::recordLayout(const QByteArray &scanElementsDir)
{
    struct Indexed {
        double index = 0;
        bool timestamp = false;
        ScanChannel channel;
    };
    static const char *const axisSwitches[3] = {"in_accel_x_en", "in_accel_y_en", "in_accel_z_en"};
    std::vector<Indexed> enabled;
    const QStringList switches = QDir(QString::fromLocal8Bit(scanElementsDir))
                                     .entryList({QStringLiteral("*_en")}, QDir::Files);
    for (const QString &name : switches) {
        const QByteArray base = scanElementsDir + '/' + name.chopped(3).toLocal8Bit();
        double on = 0;
        if (!SysfsFile::readNumber(base + "_en", &on) || on == 0)
            continue;
        Indexed e;
        e.timestamp = name == QLatin1String("in_timestamp_en");
        if (!SysfsFile::readNumber(base + "_index", &e.index) ||
            !parseScanType(SysfsFile::readText(base + "_type"), &e.channel))
            return {};
        for (int axis = 0; axis < 3; ++axis)
            if (name == QLatin1String(axisSwitches[axis]))
                e.channel.axis = axis;
        enabled.push_back(e);
    }
    // In index order, the timestamp last whatever its index.
    std::sort(enabled.begin(), enabled.end(), [](const Indexed &a, const Indexed &b) {
        return a.timestamp != b.timestamp ? b.timestamp : a.index < b.index;
    });
    // Each element is aligned to its own size (a repeated one's count rounded up to a power
    // of two), the record to the largest.
    RecordLayout layout;
    int offset = 0, largest = 1;
    for (Indexed &e : enabled) {
        int count = 1;
        while (count < e.channel.repeat)
            count *= 2;
        const int size = e.channel.storageBytes * count;
        offset = (offset + size - 1) / size * size;
        e.channel.offset = offset;
        offset += size;
        largest = std::max(largest, size);
        layout.channels.push_back(e.channel);
    }
    layout.size = (offset + largest - 1) / largest * largest;
    return layout;
}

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
        if (!exists(path + "/in_accel_x_raw") || !exists(path + "/in_accel_y_raw") ||
            (ExternalBus::isExternal(device) && !ExternalBus::isOnSensorHub(device)))
            return;
        Device d;
        d.node = QString::fromLocal8Bit(path);
        d.axes = exists(path + "/in_accel_z_raw") ? 3 : 2;
        double probe = 0;
        d.readable = SysfsFile::readNumber(path + "/in_accel_x_raw", &probe);
        d.readError = d.readable ? 0 : errno;
        d.bufferHeld = SysfsFile::readText(path + "/buffer/enable") == "1";
        d.hasScale = true;
        for (int axis = 0; axis < d.axes; ++axis) {
            const char letter = char('x' + axis);
            const QByteArray scaleName = channelInfoName(path, letter, "scale");
            double scale = std::nan("");
            if (scaleName.isEmpty())
                d.hasScale = false;
            else if ((!SysfsFile::readNumber(path + '/' + scaleName, &scale) ||
                      !(scale / standardGravity >= minGPerUnit &&
                        scale / standardGravity <= maxGPerUnit)) &&
                     d.scaleName.isEmpty()) {
                d.scaleName = scaleName;
                d.scaleText = SysfsFile::readText(path + '/' + scaleName);
            }
            d.scale[axis] = scale / standardGravity;
            const QByteArray offsetName = channelInfoName(path, letter, "offset");
            if (!offsetName.isEmpty() &&
                !SysfsFile::readNumber(path + '/' + offsetName, &d.offset[axis]))
                d.offset[axis] = std::nan("");
        }
        // hid-sensor shares it by type (in_accel_sampling_frequency), cros-ec by all
        // (sampling_frequency, with sampling_frequency_available beside it).
        if (const QByteArray rateName = channelInfoName(path, 'x', "sampling_frequency");
            !rateName.isEmpty()) {
            d.rateFile = path + '/' + rateName;
            if (!SysfsFile::readNumber(d.rateFile, &d.rateHz) || !std::isfinite(d.rateHz) ||
                d.rateHz < 0)
                d.rateHz = 0;
            d.maxRateHz = highestNumber(SysfsFile::readText(d.rateFile + "_available"));
        }
        d.location = locationOf(device);
        if (const char *node = udev_device_get_devnode(device))
            d.bufferNode = QString::fromLocal8Bit(node);
        candidates.push_back(d);
    });
    if (candidates.empty())
        return nullptr;
    auto backend = std::unique_ptr<IioAccelerometer>(new IioAccelerometer);
    backend->m_candidates = candidates.size();
    backend->m_found.push_back(candidates[choose(candidates)]);
    return backend;
}

IioAccelerometer::IioAccelerometer() : NodeAccelerometerBackend(readBufferSize) {}

IioAccelerometer::~IioAccelerometer()
{
    close();
}

QByteArray IioAccelerometer::accessPath(const Device &device) const
{
    return (device.node + QStringLiteral("/in_accel_x_raw")).toLocal8Bit();
}

long IioAccelerometer::open(Failure *failure)
{
    close();
    for (Device device : m_found) {
        failure->node = device.node;
        // Opening x proves the folder is readable. Without a buffer, the attributes are
        // reopened for every read: sysfs files can be replaced under a kept descriptor.
        const int fd = DeviceNode::openForReading(accessPath(device));
        if (fd < 0) {
            failure->error = errno;
            continue;
        }
        ::close(fd);
        // Values without a unit, or with a scale of inf, NaN, 0, a negative or an absurd
        // one, would leave detection silent (or firing at rest) while the trigger says it
        // runs.
        if (!device.hasScale) {
            failure->error = EINVAL;
            failure->reason = QStringLiteral("it has no scale (in_accel_x_scale, in_accel_scale "
                                             "or scale), so its values cannot be read in g");
            continue;
        }
        const bool offsetsValid = std::all_of(device.offset, device.offset + 3,
                                              [](double o) { return std::isfinite(o); });
        if (!device.scaleName.isEmpty() || !offsetsValid) {
            failure->error = EINVAL;
            failure->reason =
                device.scaleName.isEmpty()
                    ? QStringLiteral("its offset cannot be read as a number")
                    : QStringLiteral("its scale (%1 %2) does not give values in g that an "
                                     "accelerometer can measure")
                          .arg(QString::fromLocal8Bit(device.scaleName),
                               QString::fromLocal8Bit(device.scaleText));
            continue;
        }
        // A buffer another program left running with our channels on is read as it is when
        // its character device is free; a program still reading it (iio-sensor-proxy keeps
        // it open) keeps it: poll.
        if (device.bufferHeld)
            adoptBuffer(device);
        // Drivers that refuse direct reads while another program runs the buffer answer
        // EBUSY; that program is almost always iio-sensor-proxy.
        if (!device.buffered && !device.readable &&
            (device.bufferHeld || device.readError == EBUSY)) {
            failure->error = EBUSY;
            failure->inUse = true;
            failure->reason = QString::fromUtf8(GuidanceTexts::accelerometerInUseLog);
            continue;
        }
        if (!device.buffered && !device.readable) {
            failure->error = device.readError;
            continue;
        }
        if (!device.bufferHeld)
            setUpBuffer(device);
        m_open.push_back(device);
    }
    m_buffer.assign(readBufferSize, 0);
    // Polling faster than the sensor updates reads the same values again: hid-sensor answers
    // a raw read with its last report, cros-ec with what the EC last wrote to its memory.
    m_pollMs = pollIntervalMs;
    if (!m_open.empty() && m_open.front().rateHz > 0)
        m_pollMs = std::max(pollIntervalMs, int(std::ceil(1000.0 / m_open.front().rateHz)));
    return long(m_open.size());
}

QString IioAccelerometer::description() const
{
    if (m_open.empty())
        return NodeAccelerometerBackend::description();
    const Device &d = m_open.front();
    QString which;
    if (m_candidates > 1)
        which = QStringLiteral("%1 of %2 accelerometers, ")
                    .arg(d.location == Location::base      ? QStringLiteral("the base sensor")
                         : d.location == Location::display ? QStringLiteral("the display sensor")
                                                           : QStringLiteral("the first"))
                    .arg(m_candidates);
    const QString how = d.node + QStringLiteral(", ") + which + modeDescription(d, m_pollMs);
    if (!(d.rateHz > 0 && d.rateHz < slowRateHz))
        return QStringLiteral("iio (%1)").arg(how);
    // Raising the rate is left to the administrator: a faster cros-ec sensor wakes the
    // processor for its samples even while nobody reads them, a faster hid-sensor costs power
    // whenever iio-sensor-proxy reads it for screen rotation.
    QString raise;
    const double target = d.maxRateHz > 0 ? std::min(100.0, d.maxRateHz) : 100.0;
    if (target > d.rateHz)
        raise = QStringLiteral("; it can be set faster: echo %1 | sudo tee %2")
                    .arg(hertz(target), QString::fromLocal8Bit(d.rateFile));
    // The warning comes first: the trigger card shows one line of this.
    return QStringLiteral("iio, the sensor updates at %1 Hz: short slaps may be missed (%2%3)")
        .arg(hertz(d.rateHz), how, raise);
}

QString IioAccelerometer::modeDescription(const Device &d, int pollMs)
{
    const bool known = d.rateHz > 0;
    QString text;
    if (d.buffered)
        text = known && d.rateHz >= slowRateHz
                   ? QStringLiteral("buffered, the sensor updates at %1 Hz").arg(hertz(d.rateHz))
                   : QStringLiteral("buffered");
    else if (known && d.rateHz < 1000.0 / pollIntervalMs)
        text = QStringLiteral("polling at %1 Hz, as often as the sensor updates")
                   .arg(hertz(std::min(d.rateHz, 1000.0 / pollMs)));
    else if (known && d.rateHz > 1000.0 / pollMs)
        text = QStringLiteral("polling at %1 Hz; the sensor updates at %2 Hz")
                   .arg(hertz(1000.0 / pollMs), hertz(d.rateHz));
    else
        text = QStringLiteral("polling at %1 Hz").arg(hertz(1000.0 / pollMs));
    if (!d.buffered && d.bufferHeld)
        text += QStringLiteral(": its buffer is in use by another program, such as "
                               "iio-sensor-proxy");
    return text;
}

bool IioAccelerometer::adoptBuffer(Device &device)
{
    if (device.bufferNode.isEmpty())
        return false;
    const RecordLayout layout = recordLayout(device.node.toLocal8Bit() + "/scan_elements");
    if (!holdsAxes(layout.channels, device.axes) || layout.size <= 0)
        return false;
    // EBUSY while another program holds it open (iio_chrdev_open); nothing is written.
    const int fd = DeviceNode::openForReading(device.bufferNode.toLocal8Bit());
    if (fd < 0)
        return false;
    device.fd = fd;
    device.channels = layout.channels;
    device.recordSize = layout.size;
    device.buffered = true;
    device.ownsBuffer = false;
    return true;
}

bool IioAccelerometer::setUpBuffer(Device &device)
{
    auto fallBack = [&](const char *why) {
        qCDebug(lcLinuxAccelerometer, "IIO device %s: polling its attributes (%s).",
                qUtf8Printable(device.node), why);
        return false;
    };
    const QByteArray sys = device.node.toLocal8Bit();
    const QByteArray scan = sys + "/scan_elements";
    if (device.bufferNode.isEmpty())
        return fallBack("no character device");
    if (SysfsFile::read(sys + "/buffer/enable", 8).empty())
        return fallBack("no buffer");
    // Enabling the buffer writes root's sysfs attributes; a user's process polls instead.
    QByteArray trigger = SysfsFile::readText(sys + "/trigger/current_trigger");
    if (trigger.isEmpty()) {
        trigger = findOwnTrigger(SysfsFile::readText(sys + "/name"));
        if (trigger.isEmpty() || !SysfsFile::write(sys + "/trigger/current_trigger", trigger))
            return fallBack("no trigger");
    }

    // Ours are switched on; whatever else is on (the gyroscope of a combined sensor, the
    // timestamp) takes its place in the record too.
    static const char *const axisNames[3] = {"in_accel_x", "in_accel_y", "in_accel_z"};
    for (int axis = 0; axis < device.axes; ++axis)
        if (!SysfsFile::write(scan + "/" + axisNames[axis] + "_en", "1"))
            return fallBack("scan elements cannot be enabled");
    const RecordLayout layout = recordLayout(scan);
    if (!holdsAxes(layout.channels, device.axes) || layout.size <= 0)
        return fallBack("scan elements cannot be read");

    const int fd = DeviceNode::openForReading(device.bufferNode.toLocal8Bit());
    if (fd < 0)
        return fallBack("character device cannot be opened");
    if (!SysfsFile::write(sys + "/buffer/enable", "1")) {
        ::close(fd);
        return fallBack("buffer cannot be enabled");
    }
    device.fd = fd;
    device.channels = layout.channels;
    device.recordSize = layout.size;
    device.buffered = true;
    device.ownsBuffer = true;
    return true;
}

void IioAccelerometer::close()
{
    // Each buffer is switched off before its descriptor closes.
    for (const Device &device : m_open)
        if (device.ownsBuffer)
            SysfsFile::write(device.node.toLocal8Bit() + "/buffer/enable", "0");
    NodeAccelerometerBackend::close();
}

void IioAccelerometer::read(int wakeFd, AccelerometerSink &sink)
{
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
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = device.node.toLocal8Bit() + axisFiles[axis];
        paths.push_back(p);
    }
    DeviceWait::everyInterval(wakeFd, m_pollMs, [&] {
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            const Device &device = m_open[i];
            double values[3] = {0, 0, 0};
            bool ok = true;
            for (int axis = 0; axis < device.axes && ok; ++axis) {
                double raw = 0;
                ok = SysfsFile::readNumber(paths[i][axis], &raw);
                values[axis] = (raw + device.offset[axis]) * device.scale[axis];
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
            if (DeviceWait::nothingYet(n))
                return samples;
            if (n <= 0)
                return -1;
            for (ssize_t off = 0; off + device.recordSize <= n; off += device.recordSize) {
                double values[3] = {0, 0, 0};
                for (const ScanChannel &c : device.channels)
                    if (c.axis >= 0 && c.axis < device.axes)
                        values[c.axis] =
                            (decodeChannel(m_buffer.data() + off, c) + device.offset[c.axis]) *
                            device.scale[c.axis];
                sink.sample(values[0], values[1], values[2]);
                ++samples;
            }
        }
    });
}
