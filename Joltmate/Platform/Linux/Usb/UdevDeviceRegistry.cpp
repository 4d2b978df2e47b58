#include "Platform/Linux/Usb/UdevDeviceRegistry.h"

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
constexpr const char *deviceType = "usb_device";
// Bounds one drain so a never-ending stream cannot hold the main thread; the notifier
// fires again for whatever is left.
constexpr int maxUeventsPerDrain = 4096;

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool equals(const char *value, const char *expected)
{
    return value && std::strcmp(value, expected) == 0;
}

class UdevNotificationPort : public DeviceNotificationPort {
public:
    UdevNotificationPort(udev *context, udev_monitor *monitor)
        : m_context(context), m_monitor(monitor)
    {}

    ~UdevNotificationPort() override
    {
        delete m_notifier;
        udev_monitor_unref(m_monitor);
        udev_unref(m_context);
    }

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
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
            return QStringLiteral("Failed to enable receiving on udev monitor: %1").arg(-errno);
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this,
                         [this] { Q_EMIT changesPending(); });
        return std::nullopt;
    }

    std::vector<DeviceChange> takePendingChanges() override
    {
        std::vector<DeviceChange> changes;
        if (!m_notifier)
            return changes;
        const int fd = udev_monitor_get_fd(m_monitor);
        for (int i = 0; i < maxUeventsPerDrain; ++i) {
            errno = 0;
            udev_device *device = udev_monitor_receive_device(m_monitor);
            if (!device) {
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                // A malformed or untrusted message was consumed; others may wait behind it.
                qCDebug(lcUdevMonitor) << "Dropped an unreadable uevent:" << std::strerror(error);
                if (!readable(fd))
                    break;
                continue;
            }
            // libudev filters too; checking again keeps interfaces out whatever the source.
            if (equals(udev_device_get_subsystem(device), subsystem) &&
                equals(udev_device_get_devtype(device), deviceType)) {
                const char *action = udev_device_get_action(device);
                if (equals(action, "add"))
                    changes.push_back(DeviceChange::added);
                else if (equals(action, "remove"))
                    changes.push_back(DeviceChange::removed);
                else if (action)
                    changes.push_back(DeviceChange::other);
            }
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

std::unique_ptr<DeviceNotificationPort> UdevDeviceRegistry::createNotificationPort(QString *failure)
{
    udev *context = udev_new();
    if (!context) {
        *failure = QStringLiteral("Failed to create udev context.");
        return nullptr;
    }
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) {
        udev_unref(context);
        *failure = QStringLiteral("Failed to create udev monitor on netlink source \"udev\".");
        return nullptr;
    }
    return std::make_unique<UdevNotificationPort>(context, monitor);
}

std::shared_ptr<DeviceRegistry> Platform::createDeviceRegistry()
{
    return std::make_shared<UdevDeviceRegistry>();
}
