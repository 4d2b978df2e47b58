/*
 * Lists the attached USB devices and reports changes to them through libudev. A listing walks the
 * usb subsystem once. For changes, a notification port owns a udev context and monitor: the caller
 * adds the filter, then enables receiving, after which a socket notifier emits changesPending()
 * and takePendingChanges() drains the waiting uevents into records. Both paths describe a device
 * with infoOf(), which prefers sysfs attributes while the device is present and otherwise uses the
 * properties of its uevent.
 */
#include "Platform/Linux/Usb/UdevDeviceRegistry.h"

#include "Platform/Linux/Common/UdevEnumeration.h"
#include "Platform/Platform.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>

Q_LOGGING_CATEGORY(lcUdevMonitor, "com.joltmate.UdevMonitor")

namespace {

constexpr const char *subsystem = "usb";
// The usb subsystem also has an entry for each interface of a device, with the type usb_interface;
// those are not wanted here.
constexpr const char *deviceType = "usb_device";
// Bounds one drain so a never-ending stream cannot hold the main thread; the notifier
// fires again for whatever is left.
constexpr int maxUeventsPerDrain = 4096;

bool readable(int fd)
{
    // A timeout of 0 makes poll() answer at once. An error counts as nothing to read.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool equals(const char *value, const char *expected)
{
    // libudev returns null for a value that is not there, which strcmp() must not get.
    return value && std::strcmp(value, expected) == 0;
}

QString property(udev_device *device, const char *key)
{
    // A missing property is null and becomes an empty string, which infoOf() takes as the sign to
    // try its next source.
    return QString::fromUtf8(udev_device_get_property_value(device, key));
}

QString attribute(udev_device *device, const char *name)
{
    // Trimmed so that an attribute holding only blanks counts as empty too.
    return QString::fromUtf8(udev_device_get_sysattr_value(device, name)).trimmed();
}

// udev's *_ENC properties escape unsafe bytes as \xHH (the device's raw strings).
QString decodeEscaped(const QString &text)
{
    // Works on bytes because one character may span several escapes: \xc3\xa9 gives two bytes that
    // only together decode to é.
    QByteArray raw = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Needs four bytes from i on: the backslash, the x and two digits. A shorter tail is
        // copied as it stands.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            // For \x20 the two digits give 32, a space. If they are not hex, ok stays false and
            // the backslash is copied like any other byte.
            const int byte = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                // Skips three bytes; the loop's own step skips the fourth.
                i += 3;
                continue;
            }
        }
        out += raw[i];
    }
    return QString::fromUtf8(out).trimmed();
}

// The kernel's PRODUCT=idVendor/idProduct/bcdDevice and TYPE=class/subclass/protocol
// (drivers/usb/core/driver.c, usb_uevent): hex without leading zeros, and decimal.
QString field(const QString &line, int index)
{
    // For "1a2/b3c/100", index 1 gives "b3c". An empty line or an index past the end gives an
    // empty string.
    const QStringList parts = line.split(QLatin1Char('/'));
    return index < parts.size() ? parts[index] : QString();
}

// present: the device is still in sysfs, so its attributes can be read; a removal has only
// its uevent's properties, which udev completes from its database (hwdb names, serial).
USBDeviceInfo infoOf(udev_device *device, bool present)
{
    USBDeviceInfo info;
    info.path = QString::fromUtf8(udev_device_get_devpath(device));
    info.port = QString::fromUtf8(udev_device_get_sysname(device));
    // Tries sysfs first and then the uevent property. For a removal it goes straight to the
    // property.
    const auto pick = [&](const char *attr, const char *key) {
        QString value = present ? attribute(device, attr) : QString();
        return value.isEmpty() ? property(device, key) : value;
    };
    // The last resort for both ids, when neither sysfs nor udev's own properties supply them.
    const QString productLine = property(device, "PRODUCT");
    info.vendorId = pick("idVendor", "ID_VENDOR_ID");
    if (info.vendorId.isEmpty())
        info.vendorId = field(productLine, 0);
    info.productId = pick("idProduct", "ID_MODEL_ID");
    if (info.productId.isEmpty())
        info.productId = field(productLine, 1);
    info.serial = pick("serial", "ID_SERIAL_SHORT");
    info.deviceClass = present ? attribute(device, "bDeviceClass") : QString();
    if (info.deviceClass.isEmpty()) {
        bool ok = false;
        // TYPE is decimal, while sysfs gives the class as two hex digits, so it is converted to
        // match: 239/2/1 becomes "ef" and 9/0/1 becomes "09".
        const int type = field(property(device, "TYPE"), 0).toInt(&ok);
        if (ok)
            info.deviceClass = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0'));
    }
    info.vendorFromDatabase = property(device, "ID_VENDOR_FROM_DATABASE");
    info.modelFromDatabase = property(device, "ID_MODEL_FROM_DATABASE");
    // pick() does not fit the two names here: their fallback properties are escaped and have to be
    // decoded, while the sysfs text is plain.
    info.manufacturer = present ? attribute(device, "manufacturer") : QString();
    if (info.manufacturer.isEmpty())
        info.manufacturer = decodeEscaped(property(device, "ID_VENDOR_ENC"));
    info.product = present ? attribute(device, "product") : QString();
    if (info.product.isEmpty())
        info.product = decodeEscaped(property(device, "ID_MODEL_ENC"));
    return info;
}

class UdevNotificationPort : public DeviceNotificationPort {
public:
    UdevNotificationPort(udev *context, udev_monitor *monitor)
        : m_context(context), m_monitor(monitor)
    {}

    ~UdevNotificationPort() override
    {
        // The notifier goes first, because releasing the monitor closes the descriptor it watches.
        delete m_notifier;
        udev_monitor_unref(m_monitor);
        udev_unref(m_context);
    }

    // Has to be called before enableNotifications(): libudev wants its filters in place before the
    // monitor starts listening.
    std::optional<QString> matchUSBDevices() override
    {
        const int r =
            udev_monitor_filter_add_match_subsystem_devtype(m_monitor, subsystem, deviceType);
        if (r < 0)
            return QStringLiteral("Failed to add udev monitor filter usb/usb_device: %1").arg(r);
        return std::nullopt;
    }

    std::optional<QString> enableNotifications() override
    {
        const int r = udev_monitor_enable_receiving(m_monitor);
        if (r < 0)
            return QStringLiteral("Failed to enable receiving on udev monitor: %1").arg(r);
        const int fd = udev_monitor_get_fd(m_monitor);
        // Draining reads until the socket is empty, which must not block.
        const int flags = ::fcntl(fd, F_GETFL);
        // Adds the flag to those already set. errno is negated to give the same kind of negative
        // code as the libudev calls.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
            return QStringLiteral("Failed to enable receiving on udev monitor: %1").arg(-errno);
        // Created last, so a notifier exists only once receiving works and reads cannot block;
        // takePendingChanges() relies on that.
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this,
                         [this] { Q_EMIT changesPending(); });
        return std::nullopt;
    }

    std::vector<DeviceChangeRecord> takePendingChanges() override
    {
        std::vector<DeviceChangeRecord> changes;
        // Before notifications are enabled there is nothing to drain, and the descriptor might
        // still block.
        if (!m_notifier)
            return changes;
        const int fd = udev_monitor_get_fd(m_monitor);
        for (int i = 0; i < maxUeventsPerDrain; ++i) {
            // A null device need not come with a new errno. A stale EAGAIN would look like an
            // empty queue and end the drain early.
            errno = 0;
            udev_device *device = udev_monitor_receive_device(m_monitor);
            if (!device) {
                // Saved at once, since later calls may change errno.
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                // A malformed or untrusted message was consumed; others may wait behind it.
                qCDebug(lcUdevMonitor) << "Dropped an unreadable uevent:" << std::strerror(error);
                // With nothing more waiting the drain ends; otherwise it goes on to the next
                // message, still within the loop's bound.
                if (!readable(fd))
                    break;
                continue;
            }
            // libudev filters too; checking again keeps interfaces out whatever the source.
            if (equals(udev_device_get_subsystem(device), subsystem) &&
                equals(udev_device_get_devtype(device), deviceType)) {
                // Actions besides add and remove, such as bind or change, are passed on without
                // device details. An event without an action is dropped.
                const char *action = udev_device_get_action(device);
                if (equals(action, "add"))
                    changes.push_back({DeviceChange::added, infoOf(device, true)});
                else if (equals(action, "remove"))
                    changes.push_back({DeviceChange::removed, infoOf(device, false)});
                else if (action)
                    changes.push_back({DeviceChange::other, {}});
            }
            // Runs for skipped events as well. infoOf() has copied its strings by now, so the
            // records do not point into the device.
            udev_device_unref(device);
        }
        return changes;
    }

    QString description() const override
    {
        return QStringLiteral("udev monitor (netlink \"udev\", subsystem \"usb\", device type "
                              "\"usb_device\")");
    }

private:
    udev *m_context;
    udev_monitor *m_monitor;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace

// Returns null with *failure set when either libudev object cannot be made; failure must not be
// null.
std::unique_ptr<DeviceNotificationPort> UdevDeviceRegistry::createNotificationPort(QString *failure)
{
    udev *context = udev_new();
    if (!context) {
        *failure = QStringLiteral("Failed to create udev context.");
        return nullptr;
    }
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) {
        // No port exists yet to release the context, so it is done by hand.
        udev_unref(context);
        *failure = QStringLiteral("Failed to create udev monitor on netlink source \"udev\".");
        return nullptr;
    }
    // From here on the port owns both references and drops them in its destructor.
    return std::make_unique<UdevNotificationPort>(context, monitor);
}

std::vector<USBDeviceInfo> UdevDeviceRegistry::attachedUSBDevices() const
{
    std::vector<USBDeviceInfo> devices;
    // The enumeration selects by subsystem only, so the type is checked for each entry to leave
    // interfaces out.
    UdevEnumeration().forEach(subsystem, [&](udev_device *device) {
        if (equals(udev_device_get_devtype(device), deviceType))
            devices.push_back(infoOf(device, true));
    });
    return devices;
}

std::shared_ptr<DeviceRegistry> Platform::createDeviceRegistry()
{
    return std::make_shared<UdevDeviceRegistry>();
}
