#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What happened to one USB device, as one change reported by the registry says.
enum class DeviceChange { added, removed, other };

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
    virtual std::vector<DeviceChange> takePendingChanges() = 0;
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
};
