/*
 * Finds accelerometers through udev and streams their readings to an AccelerometerSink, trying
 * hidraw, then iio, then evdev, and keeping the first kind that yields a device. open() fills
 * m_devices and creates an eventfd; read() then blocks in the loop for that backend until
 * interrupt() signals the eventfd, and close() releases what open() acquired. The hidraw loop
 * hands on raw report bytes, while the other two convert readings to g through per-axis scales.
 * For iio, open() tries the triggered kernel buffer, and otherwise the attributes are polled at a
 * fixed rate. Loops share m_buffer, so only one read() may run at a time.
 */
#include "Platform/Linux/LinuxAccelerometer.h"

#include "Platform/Linux/HidReportDescriptor.h"
#include "Platform/Platform.h"

#include <QLoggingCategory>
#include <QStringList>

#include <libudev.h>
#include <linux/input.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcLinuxAccelerometer, "com.joltmate.LinuxAccelerometer")

namespace {

// A hidraw node is taken only when its descriptor opens an application collection with both this
// page and the usage below.
constexpr std::uint16_t vendorUsagePage = 0xFF00;
constexpr std::uint16_t accelerometerUsage = 3;
// Larger than any HID report, so a read never splits one.
constexpr std::size_t readBufferSize = 4096;

const char *backendName(LinuxAccelerometer::Backend backend)
{
    switch (backend) {
    case LinuxAccelerometer::Backend::hidraw:
        return "hidraw";
    case LinuxAccelerometer::Backend::iio:
        return "iio";
    case LinuxAccelerometer::Backend::evdev:
        return "evdev";
    case LinuxAccelerometer::Backend::none:
        break;
    }
    return "none";
}

// Reads a small file whole (sysfs attributes, report descriptors); empty on failure.
std::vector<unsigned char> readFile(const QByteArray &path, std::size_t limit = 65536)
{
    std::vector<unsigned char> bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    unsigned char chunk[4096];
    // The limit is checked only between reads, so the result can exceed it by almost one chunk; it
    // bounds a runaway file rather than cutting at an exact size.
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// One number from a sysfs attribute; read into the stack so polling allocates nothing.
bool readNumber(const QByteArray &path, double *value)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[64];
    ssize_t n;
    do {
        n = ::read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    // from_chars ignores the process locale, which Qt sets from the environment.
    const char *begin = text;
    const char *end = text + n;
    // from_chars accepts neither leading spaces nor a plus sign, and the newline that ends a sysfs
    // value would fail the full-match test below. "+0.5\n" is thus parsed as "0.5".
    while (begin < end && (*begin == ' ' || *begin == '+'))
        ++begin;
    while (end > begin && (end[-1] == '\n' || end[-1] == ' ' || end[-1] == '\t'))
        --end;
    double parsed = 0;
    // The whole text must be one number: "12 34" stops at the space and is refused. On each
    // failure *value keeps what the caller put there, which callers use to supply defaults.
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end)
        return false;
    *value = parsed;
    return true;
}

// Owns a udev context and one enumeration built from it, so the member order matters. Matches
// added to an enumeration accumulate: a second forEach() with another subsystem would visit the
// first one's devices too, which is why each search here makes its own object. If udev cannot be
// set up, forEach() visits nothing and the search comes back empty.
struct UdevEnumeration {
    udev *context = udev_new();
    udev_enumerate *enumeration = context ? udev_enumerate_new(context) : nullptr;
    ~UdevEnumeration()
    {
        if (enumeration)
            udev_enumerate_unref(enumeration);
        if (context)
            udev_unref(context);
    }

    // Calls visit(device) for each device of the subsystem; the device is released after.
    template <typename Visit> void forEach(const char *subsystem, Visit visit)
    {
        if (!enumeration)
            return;
        udev_enumerate_add_match_subsystem(enumeration, subsystem);
        udev_enumerate_scan_devices(enumeration);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration))
        {
            udev_device *device =
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            // Strings that libudev returns live only as long as the device, so a visitor has to
            // copy whatever it keeps.
            visit(device);
            udev_device_unref(device);
        }
    }
};

std::vector<LinuxAccelerometer::Device> findHidraw()
{
    std::vector<LinuxAccelerometer::Device> found;
    UdevEnumeration udev;
    udev.forEach("hidraw", [&](udev_device *device) {
        const char *node = udev_device_get_devnode(device);
        // The parent is owned by the child device and must not be unreferenced separately.
        udev_device *hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        if (!node || !hid)
            return;
        const QByteArray descriptorPath =
            QByteArray(udev_device_get_syspath(hid)) + "/report_descriptor";
        // An unreadable descriptor comes back empty and is then refused like any other that does
        // not match.
        const std::vector<unsigned char> descriptor = readFile(descriptorPath);
        if (!HidReportDescriptor::hasApplicationCollection(descriptor.data(), descriptor.size(),
                                                           vendorUsagePage, accelerometerUsage))
            return;
        LinuxAccelerometer::Device d;
        d.node = QString::fromLocal8Bit(node);
        found.push_back(d);
    });
    return found;
}

std::vector<LinuxAccelerometer::Device> findIio()
{
    std::vector<LinuxAccelerometer::Device> found;
    UdevEnumeration udev;
    udev.forEach("iio", [&](udev_device *device) {
        const QByteArray path = udev_device_get_syspath(device);
        double probe = 0;
        // x and y are required, z is optional. Triggers, which sit in the same subsystem, and
        // sensors of other kinds have no such attributes and drop out here.
        if (!readNumber(path + "/in_accel_x_raw", &probe) ||
            !readNumber(path + "/in_accel_y_raw", &probe))
            return;
        LinuxAccelerometer::Device d;
        d.sysPath = QString::fromLocal8Bit(path);
        d.node = d.sysPath;
        d.axes = readNumber(path + "/in_accel_z_raw", &probe) ? 3 : 2;
        double scale = 1.0;
        // Some drivers give one scale for all axes, others one for each; in the second case the x
        // scale is used for all three.
        if (!readNumber(path + "/in_accel_scale", &scale))
            readNumber(path + "/in_accel_x_scale", &scale);
        // IIO scales turn raw units into m/s², so dividing by standard gravity gives g per raw
        // unit. A scale of 0.00980665, for example, makes one raw unit a thousandth of a g.
        for (double &s : d.scale)
            s = scale / LinuxAccelerometer::standardGravity;
        readNumber(path + "/in_accel_offset", &d.offset);
        if (const char *node = udev_device_get_devnode(device))
            d.bufferNode = QString::fromLocal8Bit(node);
        found.push_back(d);
    });
    return found;
}

bool writeAttribute(const QByteArray &path, const QByteArray &value)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // sysfs takes one write as one complete value, so a short write counts as a failure instead of
    // being continued.
    const bool ok = ::write(fd, value.constData(), size_t(value.size())) == value.size();
    ::close(fd);
    return ok;
}

QByteArray readText(const QByteArray &path)
{
    const std::vector<unsigned char> bytes = readFile(path, 256);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))
        .trimmed();
}

// A scan element type such as "le:s12/16>>4"; repeated elements ("X2") are not read.
bool parseScanType(const QByteArray &type, LinuxAccelerometer::ScanChannel *channel)
{
    char endian = 0, sign = 0;
    unsigned bits = 0, storage = 0, shift = 0;
    // All five fields must be present. "le:s12/16>>4" gives little-endian, signed, 12 value bits
    // in 16 bits of storage, shifted right by 4.
    if (std::sscanf(type.constData(), "%ce:%c%u/%u>>%u", &endian, &sign, &bits, &storage, &shift) !=
            5 ||
        type.contains('X'))
        return false;
    // decodeChannel() and the layout code rely on these ranges: storage of 1, 2, 4 or 8 bytes fits
    // the 64-bit accumulator, and a shift below the storage width keeps the shift defined.
    if ((endian != 'b' && endian != 'l') || (sign != 's' && sign != 'u') ||
        (storage != 8 && storage != 16 && storage != 32 && storage != 64) || bits == 0 ||
        bits > storage || shift >= storage)
        return false;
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
        // The first match is kept; later devices are still visited but ignored.
        if (!found.isEmpty() || !sysname || std::strncmp(sysname, "trigger", 7) != 0)
            return;
        const QByteArray name = readText(QByteArray(udev_device_get_syspath(device)) + "/name");
        // Each name starts with an empty string, so without the first test a device with no name
        // would take whichever trigger came first.
        if (!deviceName.isEmpty() && name.startsWith(deviceName))
            found = name;
    });
    return found;
}

// Extracts one value from a record: bytes are joined most significant first, shifted down, masked
// to the value bits and sign-extended. With le:s12/16>>4, the bytes 00 F0 join to 0xF000, shift to
// 0xF00, and, as bit 11 is set, become -256.
double decodeChannel(const unsigned char *record, const LinuxAccelerometer::ScanChannel &c)
{
    std::uint64_t raw = 0;
    for (int b = 0; b < c.storageBytes; ++b) {
        const int index = c.bigEndian ? b : c.storageBytes - 1 - b;
        raw = (raw << 8) | record[c.offset + index];
    }
    raw >>= c.shift;
    // Shifting a 64-bit one by 64 is undefined in C++, hence the separate case for full-width
    // values.
    const std::uint64_t mask = c.bits == 64 ? ~0ULL : ((1ULL << c.bits) - 1);
    raw &= mask;
    // Setting all the bits above the value extends the sign; a 64-bit value already has its sign
    // in place.
    if (c.isSigned && c.bits < 64 && (raw & (1ULL << (c.bits - 1))))
        return double(std::int64_t(raw | ~mask));
    return c.isSigned ? double(std::int64_t(raw)) : double(raw);
}

bool testBit(const unsigned long *bits, int bit)
{
    // The kernel fills these bitmaps as arrays of unsigned long. With 64-bit longs, bit 70 is bit
    // 6 of word 1.
    constexpr int perLong = int(sizeof(unsigned long) * 8);
    return bits[bit / perLong] & (1UL << (bit % perLong));
}

std::vector<LinuxAccelerometer::Device> findEvdev()
{
    std::vector<LinuxAccelerometer::Device> found;
    UdevEnumeration udev;
    udev.forEach("input", [&](udev_device *device) {
        const char *node = udev_device_get_devnode(device);
        const char *sysname = udev_device_get_sysname(device);
        // The subsystem also lists parent input devices and older interfaces such as mouse nodes;
        // only the event nodes answer the ioctls below.
        if (!node || !sysname || std::strncmp(sysname, "event", 5) != 0)
            return;
        const int fd = ::open(node, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // Unreadable nodes still count when udev marks them as accelerometers, so the
            // access check can tell the user.
            const char *mark = udev_device_get_property_value(device, "ID_INPUT_ACCELEROMETER");
            if (mark && std::strcmp(mark, "1") == 0) {
                LinuxAccelerometer::Device d;
                d.node = QString::fromLocal8Bit(node);
                found.push_back(d);
            }
            return;
        }
        unsigned long props[(INPUT_PROP_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        unsigned long abs[(ABS_MAX + 1) / (8 * sizeof(unsigned long)) + 1] = {};
        LinuxAccelerometer::Device d;
        // The accelerometer property is what separates a motion sensor from a joystick or
        // touchpad, which have x and y axes too.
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
                if (ioctl(fd, EVIOCGABS(codes[axis]), &info) < 0) {
                    usable = false;
                    break;
                }
                // Resolution is units per g; a driver that leaves it 0 is read as if its
                // maximum were 1 g, which keeps the values in range.
                const double unitsPerG =
                    info.resolution > 0 ? info.resolution : std::max(1, info.maximum);
                // With a resolution of 256, a raw 128 becomes 0.5 g. With resolution 0 and a
                // maximum of 32767, a raw 32767 becomes 1 g. The lower bound of 1 on the maximum
                // rules out a division by zero.
                d.scale[axis] = 1.0 / unitsPerG;
            }
        }
        ::close(fd);
        if (usable)
            found.push_back(d);
    });
    return found;
}

QString describe(LinuxAccelerometer::Backend backend,
                 const std::vector<LinuxAccelerometer::Device> &devices)
{
    QStringList nodes;
    for (const auto &d : devices)
        nodes << d.node;
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(backendName(backend)),
                                         nodes.join(QStringLiteral(", ")));
}

// Returns a descriptor that the caller must close, or -1 with errno set. Non-blocking mode matters
// to the read loops: a read with no data returns EAGAIN, which nothingYet() recognises, instead of
// hanging where the wake-up descriptor is not watched.
int openNode(const LinuxAccelerometer::Device &device)
{
    // IIO is read attribute by attribute; opening x proves the folder is readable.
    const QByteArray path =
        device.sysPath.isEmpty()
            ? device.node.toLocal8Bit()
            : (device.sysPath + QStringLiteral("/in_accel_x_raw")).toLocal8Bit();
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Waits on the wake-up descriptor and every device until woken; readDevice(i) reads device i
// once it is readable (or in error) and returns false when the device went away, which then
// stops being watched while the others go on.
template <typename ReadDevice>
void pollDevices(int wakeFd, const std::vector<int> &deviceFds, ReadDevice &&readDevice)
{
    // Slot 0 is the wake-up descriptor; the devices follow.
    std::vector<pollfd> fds(deviceFds.size() + 1);
    fds[0] = {wakeFd, POLLIN, 0};
    for (std::size_t i = 0; i < deviceFds.size(); ++i)
        fds[i + 1] = {deviceFds[i], POLLIN, 0};

    for (;;) {
        // There is no timeout, so an idle sensor costs nothing. The wake-up test comes before the
        // devices, so a stream of data cannot delay an interrupt beyond the current round.
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[0].revents & POLLIN))
            return;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            // Error conditions also go to readDevice(), whose read() then tells whether the device
            // is really gone. poll() skips negative descriptors, so setting -1 drops the device
            // while the indexes of the others stay valid; even with no device left the loop waits
            // for the wake-up.
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) && !readDevice(i - 1))
                fds[i].fd = -1;
        }
    }
}

// A read that found nothing for now, rather than a device that went away.
bool nothingYet(ssize_t n)
{
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

} // namespace

LinuxAccelerometer::LinuxAccelerometer() = default;

// Tries to switch an IIO device to buffered reading: choose a trigger, enable the axis channels,
// work out the record layout, open the character device, then start the buffer. open() ignores the
// return value, because readIio() goes by device.buffered, which is set only on full success;
// after a fallback the device is polled.
bool LinuxAccelerometer::setUpBuffer(Device &device)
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
    if (readFile(sys + "/buffer/enable", 8).empty())
        return fallBack("no buffer");
    QByteArray trigger = readText(sys + "/trigger/current_trigger");
    // The attribute holds just a newline when no trigger is set, which trims to empty. A trigger
    // that is already set is left as it is.
    if (trigger.isEmpty()) {
        trigger = findOwnTrigger(readText(sys + "/name"));
        if (trigger.isEmpty() || !writeAttribute(sys + "/trigger/current_trigger", trigger))
            return fallBack("no trigger");
    }

    static const char *const axisNames[3] = {"in_accel_x", "in_accel_y", "in_accel_z"};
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
        // Channels have to be enabled before the buffer starts, since the kernel refuses changes
        // to them while it runs. A buffer already running for another program therefore usually
        // ends here, in polling.
        if (!writeAttribute(base + "_en", "1") || !readNumber(base + "_index", &index) ||
            !parseScanType(readText(base + "_type"), &channel))
            return fallBack("scan elements cannot be enabled or read");
        enabled.push_back({index, channel});
    }
    // Other channels left enabled (a timestamp, say) take their place in the record too.
    if (double index = 0; readNumber(scan + "/in_timestamp_index", &index)) {
        double on = 0;
        ScanChannel channel;
        if (readNumber(scan + "/in_timestamp_en", &on) && on != 0 &&
            parseScanType(readText(scan + "/in_timestamp_type"), &channel))
            enabled.push_back({index, channel});
    }
    // The kernel packs enabled channels in order of scan index, which need not be the order x, y,
    // z.
    std::sort(enabled.begin(), enabled.end(),
              [](const Indexed &a, const Indexed &b) { return a.index < b.index; });

    // Each value is aligned to its own size, the record to the largest.
    int offset = 0, largest = 1;
    device.channels.clear();
    for (Indexed &e : enabled) {
        const int size = e.channel.storageBytes;
        // Rounds up to a multiple of the value's size. Three 16-bit axes followed by a 64-bit
        // timestamp land at 0, 2, 4 and 8, with two bytes of padding before the timestamp.
        offset = (offset + size - 1) / size * size;
        e.channel.offset = offset;
        offset += size;
        largest = std::max(largest, size);
        device.channels.push_back(e.channel);
    }
    // The same example ends at 16, already a multiple of 8. Three 16-bit axes alone give records
    // of 6 bytes.
    device.recordSize = (offset + largest - 1) / largest * largest;

    // Opened before the buffer is enabled, so a failure to open leaves no buffer running without a
    // reader.
    const int fd =
        ::open(device.bufferNode.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fallBack("character device cannot be opened");
    if (!writeAttribute(sys + "/buffer/enable", "1")) {
        ::close(fd);
        return fallBack("buffer cannot be enabled");
    }
    // From here on close() is responsible for both: it stops the buffer because buffered is set,
    // and closes the descriptor.
    device.fd = fd;
    device.buffered = true;
    return true;
}

// Takes ownership of an open hidraw descriptor. The first open() moves it into the device list,
// where close() closes it; if that never happens, the destructor does.
LinuxAccelerometer::LinuxAccelerometer(int hidReportFd) : m_givenFd(hidReportFd) {}

LinuxAccelerometer::~LinuxAccelerometer()
{
    close();
    if (m_givenFd >= 0)
        ::close(m_givenFd);
}

// Devices of different kinds are never mixed, as one sensor may show up under several subsystems
// and would be read twice. The later searches run only when the earlier ones found nothing.
LinuxAccelerometer::Discovery LinuxAccelerometer::discover()
{
    Discovery d;
    if (d.devices = findHidraw(); !d.devices.empty())
        d.backend = Backend::hidraw;
    else if (d.devices = findIio(); !d.devices.empty())
        d.backend = Backend::iio;
    else if (d.devices = findEvdev(); !d.devices.empty())
        d.backend = Backend::evdev;
    return d;
}

AccelerometerDevice::Access LinuxAccelerometer::checkAccess()
{
    if (m_givenFd >= 0)
        return Access::granted;
    const Discovery found = discover();
    if (found.devices.empty())
        return Access::granted; // nothing to be denied; open() reports the missing device
    bool denied = false;
    // One device that opens is enough. Otherwise the answer is denied if at least one failure was
    // about permissions, and unknown if all had other causes, such as a device that has just
    // vanished.
    for (const Device &device : found.devices) {
        const int fd = openNode(device);
        if (fd >= 0) {
            ::close(fd);
            return Access::granted;
        }
        denied = denied || errno == EACCES || errno == EPERM;
    }
    return denied ? Access::denied : Access::unknown;
}

// Closes any earlier session, then opens each device found. It succeeds if at least one device
// opens; when none does, the first failure is the one reported, with errno negated, so EACCES
// gives -EACCES.
AccelerometerDevice::OpenResult LinuxAccelerometer::open()
{
    close();
    OpenResult result;
    Discovery found;
    if (m_givenFd >= 0) {
        found.backend = Backend::hidraw;
        found.devices.emplace_back();
        found.devices.back().node = QStringLiteral("fd %1").arg(m_givenFd);
    } else {
        found = discover();
    }
    if (found.devices.empty()) {
        result.description =
            QStringLiteral("No accelerometer found (tried hidraw, iio and evdev devices).");
        return result;
    }

    int firstError = 0;
    QString firstFailure;
    for (Device &device : found.devices) {
        // The given descriptor is handed over once and the member reset to -1, so it has a single
        // owner and is not closed twice. A later open() then goes by discovery.
        device.fd = m_givenFd >= 0 ? std::exchange(m_givenFd, -1) : openNode(device);
        if (device.fd >= 0) {
            // Without a buffer, IIO attributes are reopened for every read: sysfs files
            // can be replaced under a kept descriptor.
            if (found.backend == Backend::iio) {
                ::close(device.fd);
                device.fd = -1;
                setUpBuffer(device);
            }
            m_devices.push_back(device);
        } else if (!firstError) {
            firstError = errno;
            firstFailure = device.node;
        }
    }
    if (m_devices.empty()) {
        result.status = OpenResult::Status::openFailed;
        result.errorCode = -firstError;
        result.backend = QString::fromLatin1(backendName(found.backend));
        result.description = QStringLiteral("%1 device %2 cannot be opened: %3")
                                 .arg(result.backend, firstFailure,
                                      QString::fromLocal8Bit(std::strerror(firstError)));
        return result;
    }

    // Created only after a device has opened, so the failure returns above have no wake-up
    // descriptor to release. The close() below releases the devices already opened.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        const int error = errno;
        close();
        result.status = OpenResult::Status::openFailed;
        result.errorCode = -error;
        result.description = QStringLiteral("cannot create the reader's wake-up descriptor: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(error)));
        return result;
    }
    m_backend = found.backend;
    m_buffer.assign(readBufferSize, 0);
    result.status = OpenResult::Status::opened;
    result.deviceCount = long(m_devices.size());
    result.backend = QString::fromLatin1(backendName(m_backend));
    result.description = describe(m_backend, m_devices);
    return result;
}

// Ends a running read() by making the eventfd readable. The loops never drain it, so a call made
// between open() and read() is not lost, and a further read() also ends at its first poll until
// open() makes a new descriptor.
void LinuxAccelerometer::interrupt()
{
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
}

// Can be called repeatedly, and also after a partly failed open(). The read loops use m_devices
// and the wake-up descriptor throughout, so read() must have returned before this runs.
void LinuxAccelerometer::close()
{
    for (Device &device : m_devices) {
        if (device.buffered)
            writeAttribute(device.sysPath.toLocal8Bit() + "/buffer/enable", "0");
        if (device.fd >= 0)
            ::close(device.fd);
    }
    m_devices.clear();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_backend = Backend::none;
}

void LinuxAccelerometer::read(AccelerometerSink &sink)
{
    switch (m_backend) {
    case Backend::hidraw:
        readHidraw(sink);
        break;
    case Backend::iio:
        readIio(sink);
        break;
    case Backend::evdev:
        readEvdev(sink);
        break;
    case Backend::none:
        break;
    }
}

void LinuxAccelerometer::readHidraw(AccelerometerSink &sink)
{
    pollDevices(m_wakeFd, deviceFds(), [&](std::size_t i) {
        // hidraw delivers one report per read, so the bytes passed on are exactly one report.
        const ssize_t n = ::read(m_devices[i].fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            sink.report(m_buffer.data(), n);
            return true;
        }
        if (nothingYet(n))
            return true;
        qCInfo(lcLinuxAccelerometer, "Accelerometer device %s stopped answering.",
               qUtf8Printable(m_devices[i].node));
        return false;
    });
}

void LinuxAccelerometer::readIio(AccelerometerSink &sink)
{
    // Buffered reading needs a descriptor for every device, and a polled one has -1, so a single
    // device without a buffer sends all of them down the polling path.
    if (std::all_of(m_devices.begin(), m_devices.end(),
                    [](const Device &d) { return d.buffered; })) {
        readIioBuffer(sink);
        return;
    }
    static const char *const axisFiles[3] = {"/in_accel_x_raw", "/in_accel_y_raw",
                                             "/in_accel_z_raw"};
    // Paths are built once, so a tick only opens and reads.
    std::vector<std::array<QByteArray, 3>> paths;
    for (const Device &device : m_devices) {
        std::array<QByteArray, 3> p;
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = device.sysPath.toLocal8Bit() + axisFiles[axis];
        paths.push_back(p);
    }

    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    pollfd wake = {m_wakeFd, POLLIN, 0};
    for (;;) {
        for (std::size_t i = 0; i < m_devices.size(); ++i) {
            const Device &device = m_devices[i];
            double values[3] = {0, 0, 0};
            bool ok = true;
            // The first axis that cannot be read ends the round for this device, and the sample is
            // dropped rather than sent with a zero in it.
            for (int axis = 0; axis < device.axes && ok; ++axis) {
                double raw = 0;
                ok = readNumber(paths[i][axis], &raw);
                // The offset is in raw units and so has to be added before scaling.
                values[axis] = (raw + device.offset) * device.scale[axis];
            }
            if (ok)
                sink.sample(values[0], values[1], values[2]);
        }

        // Absolute deadlines keep the rate at 100 Hz whatever a tick costs.
        next.tv_nsec += iioPollIntervalMs * 1000000L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative and is made up for by the seconds: from 0.998 s to
        // 1.005 s gives 1000 - 993 = 7 ms.
        long waitMs = (next.tv_sec - now.tv_sec) * 1000L + (next.tv_nsec - now.tv_nsec) / 1000000L;
        if (waitMs < 0) {
            next = now; // fell behind: start afresh rather than burst
            waitMs = 0;
        }
        // The wait doubles as the timer: a timeout or a signal leads to the next tick, a wake-up
        // ends the loop.
        const int ready = ::poll(&wake, 1, int(waitMs));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && (wake.revents & POLLIN))
            return;
    }
}

void LinuxAccelerometer::readIioBuffer(AccelerometerSink &sink)
{
    pollDevices(m_wakeFd, deviceFds(), [&](std::size_t i) {
        const Device &device = m_devices[i];
        // Whole records only; the kernel never splits one across reads.
        const std::size_t want =
            m_buffer.size() / std::size_t(device.recordSize) * std::size_t(device.recordSize);
        const ssize_t n = ::read(device.fd, m_buffer.data(), want);
        if (nothingYet(n))
            return true;
        if (n <= 0)
            return false;
        for (ssize_t off = 0; off + device.recordSize <= n; off += device.recordSize) {
            double values[3] = {0, 0, 0};
            for (const ScanChannel &c : device.channels) {
                // A timestamp has no axis; it is in the list only so that the layout comes out
                // right.
                if (c.axis >= 0)
                    values[c.axis] = (decodeChannel(m_buffer.data() + off, c) + device.offset) *
                                     device.scale[c.axis];
            }
            sink.sample(values[0], values[1], values[2]);
        }
        return true;
    });
}

void LinuxAccelerometer::readEvdev(AccelerometerSink &sink)
{
    // evdev sends only axes whose value changed, so the last value of each is kept between
    // reports. If only x moves, the next sample repeats the old y and z.
    std::vector<std::array<double, 3>> current(m_devices.size(), {0.0, 0.0, 0.0});
    pollDevices(m_wakeFd, deviceFds(), [&](std::size_t i) {
        const ssize_t n = ::read(m_devices[i].fd, m_buffer.data(), m_buffer.size());
        if (nothingYet(n))
            return true;
        if (n <= 0)
            return false;
        const Device &device = m_devices[i];
        for (ssize_t off = 0; off + ssize_t(sizeof(input_event)) <= n; off += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, m_buffer.data() + off, sizeof event);
            // The bound at ABS_Z keeps the index within the three values, and the axes test
            // ignores z on a two-axis device, whose z stays 0.
            if (event.type == EV_ABS && event.code <= ABS_Z && event.code < device.axes)
                current[i][event.code] = event.value * device.scale[event.code];
            else if (event.type == EV_SYN && event.code == SYN_REPORT)
                sink.sample(current[i][0], current[i][1], current[i][2]);
        }
        return true;
    });
}

// Same order as m_devices, so the index pollDevices() hands to a callback selects the matching
// device. Entries may be -1, which poll() ignores.
std::vector<int> LinuxAccelerometer::deviceFds() const
{
    std::vector<int> fds;
    fds.reserve(m_devices.size());
    for (const Device &device : m_devices)
        fds.push_back(device.fd);
    return fds;
}

std::shared_ptr<AccelerometerDevice> Platform::createAccelerometer()
{
    return std::make_shared<LinuxAccelerometer>();
}
