#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What happened to one USB device, as one change reported by the registry says.
enum class DeviceChange { added, removed, other };

// What the registry knows of one USB device, as it reports it; empty where it says nothing.
// A removal carries little: the device is gone from the registry by then.
struct USBDeviceInfo {
    QString path;     // the registry's path of the device, unique while it is attached
    QString port;     // bus and port path: "1-2.3", or "usb2" for a root hub
    QString vendorId; // as reported, hex: "1050", or "407" from a removal's product line
    QString productId;
    QString serial;
    QString deviceClass; // bDeviceClass in hex ("09" for hubs), when known
    QString vendorFromDatabase;
    QString modelFromDatabase;
    QString manufacturer; // the device's own strings
    QString product;

    friend bool operator==(const USBDeviceInfo &, const USBDeviceInfo &) = default;
};

struct DeviceChangeRecord {
    DeviceChange change = DeviceChange::other;
    USBDeviceInfo device;
};

// A live subscription to the system's device registry. It exists from start to stop of its
// watcher and delivers on the thread that created it.
class DeviceNotificationPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Restricts the port to USB devices themselves, not their interfaces or children of
    // other kinds. nullopt on success, else the failure text.
    virtual std::optional<QString> matchUSBDevices() = 0;
    // Starts delivery: from now on changesPending() fires once per readiness of the source.
    // nullopt on success, else the failure text with the platform's result code.
    virtual std::optional<QString> enableNotifications() = 0;
    // Every change waiting now, oldest first; never blocks. Unreadable changes are dropped.
    virtual std::vector<DeviceChangeRecord> takePendingChanges() = 0;
    // The facility this port watches, for status lines.
    virtual QString description() const = 0;

Q_SIGNALS:
    void changesPending();
};

// The system's registry of attached devices.
class DeviceRegistry {
public:
    virtual ~DeviceRegistry() = default;

    // A new port, or nullptr with *failure set to the failure text.
    virtual std::unique_ptr<DeviceNotificationPort> createNotificationPort(QString *failure) = 0;
    // The USB devices attached now (hubs included), in the registry's order.
    virtual std::vector<USBDeviceInfo> attachedUSBDevices() const = 0;
};
