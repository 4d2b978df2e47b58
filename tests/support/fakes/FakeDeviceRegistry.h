#pragma once

#include "Platform/DeviceRegistry.h"

#include <optional>

// A registry whose ports fail where told and deliver the changes the test hands them.
class FakeDeviceRegistry : public DeviceRegistry {
public:
    class Port : public DeviceNotificationPort {
    public:
        explicit Port(FakeDeviceRegistry *registry) : m_registry(registry)
        {
            ++m_registry->livePorts;
            m_registry->current = this;
        }
        ~Port() override
        {
            --m_registry->livePorts;
            if (m_registry->current == this)
                m_registry->current = nullptr;
        }
        std::optional<QString> matchUSBDevices() override { return m_registry->matchFailure; }
        std::optional<QString> enableNotifications() override { return m_registry->enableFailure; }
        std::vector<DeviceChange> takePendingChanges() override
        {
            ++m_registry->drains;
            return std::exchange(pending, {});
        }
        QString description() const override { return QStringLiteral("fake registry"); }

        // One readiness carrying these changes.
        void deliver(std::vector<DeviceChange> changes)
        {
            pending.insert(pending.end(), changes.begin(), changes.end());
            Q_EMIT changesPending();
        }

        std::vector<DeviceChange> pending;

    private:
        FakeDeviceRegistry *m_registry;
    };

    std::unique_ptr<DeviceNotificationPort> createNotificationPort(QString *failure) override
    {
        ++portsCreated;
        if (createFailure) {
            *failure = *createFailure;
            return nullptr;
        }
        return std::make_unique<Port>(this);
    }

    std::optional<QString> createFailure;
    std::optional<QString> matchFailure;
    std::optional<QString> enableFailure;
    int portsCreated = 0;
    int livePorts = 0;
    int drains = 0;
    Port *current = nullptr;
};
