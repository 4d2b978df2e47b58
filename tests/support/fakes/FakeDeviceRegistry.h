/*
 * Lets a test script each step of setting up device notifications and count what happened. The
 * registry holds the shared state: the failures to report, the counters and a pointer to the
 * current port. A test sets the failures, has a port created, then sends changes through current;
 * the port queues them, signals, and gives them up when drained.
 */
#pragma once

#include "Platform/DeviceRegistry.h"

#include <optional>

// A registry whose ports fail where told and deliver the changes the test hands them.
class FakeDeviceRegistry : public DeviceRegistry {
public:
    class Port : public DeviceNotificationPort {
    public:
        // The port keeps a plain pointer to the registry and writes through it when destroyed, so
        // the registry must outlive its ports.
        explicit Port(FakeDeviceRegistry *registry) : m_registry(registry)
        {
            ++m_registry->livePorts;
            m_registry->current = this;
        }
        ~Port() override
        {
            --m_registry->livePorts;
            // A later port may have taken this place already, and its pointer must survive the end
            // of the older one.
            if (m_registry->current == this)
                m_registry->current = nullptr;
        }
        std::optional<QString> matchUSBDevices() override { return m_registry->matchFailure; }
        std::optional<QString> enableNotifications() override { return m_registry->enableFailure; }
        std::vector<DeviceChangeRecord> takePendingChanges() override
        {
            ++m_registry->drains;
            // Leaves the queue empty, so a second drain without a new delivery returns nothing.
            return std::exchange(pending, {});
        }
        QString description() const override { return QStringLiteral("fake registry"); }

        // One readiness carrying these changes, each of a device of its own on a port of its
        // own.
        void deliver(const std::vector<DeviceChange> &changes)
        {
            std::vector<DeviceChangeRecord> records;
            for (DeviceChange change : changes) {
                // The number runs on across ports and deliveries: two changes first make 1-1 and
                // 1-2, and the next delivery starts at 1-3.
                const QString n = QString::number(++m_registry->devicesMade);
                records.push_back({change,
                                   {QStringLiteral("/devices/fake/1-") + n,
                                    QStringLiteral("1-") + n,
                                    QStringLiteral("1234"),
                                    n,
                                    {},
                                    QStringLiteral("00"),
                                    {},
                                    {},
                                    {},
                                    QStringLiteral("Gadget ") + n}});
            }
            deliverRecords(records);
        }
        void deliverRecords(const std::vector<DeviceChangeRecord> &records)
        {
            // Queued before the signal, since a directly connected slot may drain inside the emit.
            pending.insert(pending.end(), records.begin(), records.end());
            Q_EMIT changesPending();
        }

        std::vector<DeviceChangeRecord> pending;

    private:
        FakeDeviceRegistry *m_registry;
    };

    std::unique_ptr<DeviceNotificationPort> createNotificationPort(QString *failure) override
    {
        // Counts refused attempts too, unlike livePorts.
        ++portsCreated;
        if (createFailure) {
            *failure = *createFailure;
            return nullptr;
        }
        return std::make_unique<Port>(this);
    }

    std::vector<USBDeviceInfo> attachedUSBDevices() const override { return attached; }

    // An empty optional lets its step succeed; a set one is the failure text handed back.
    std::optional<QString> createFailure;
    std::optional<QString> matchFailure;
    std::optional<QString> enableFailure;
    std::vector<USBDeviceInfo> attached;
    int portsCreated = 0;
    int livePorts = 0;
    int drains = 0;
    int devicesMade = 0;
    Port *current = nullptr;
};
