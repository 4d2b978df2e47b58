#pragma once

#include "Core/TriggerDescriptor.h"
#include "Core/TriggerSource.h"
#include "Core/USBEventFilter.h"

#include <QString>

#include <memory>

class AppConfig;
class DeviceNotificationPort;
class DeviceRegistry;
struct PlatformServices;

// Publishes usbConnect / usbDisconnect when USB devices are plugged in or removed.
// Devices attached when watching starts produce nothing.
class USBTrigger : public TriggerSource {
    Q_OBJECT
    Q_PROPERTY(
        USBEventFilter eventFilter READ eventFilter WRITE setEventFilter NOTIFY eventFilterChanged)

public:
    explicit USBTrigger(std::shared_ptr<DeviceRegistry> registry, QObject *parent = nullptr);
    ~USBTrigger() override;

    static bool answers(const TriggerConfig &config, TriggerType type);
    static std::shared_ptr<TriggerSource> create(const PlatformServices &services,
                                                 AppConfig *config, const TriggerConfig &trigger);
    static constexpr TriggerDescriptor descriptor{"usb",
                                                  QT_TRANSLATE_NOOP("TriggerCatalog", "USB"),
                                                  "cable.connector",
                                                  "UsbTriggerCard",
                                                  ActionType::playSound,
                                                  true,
                                                  &answers,
                                                  &create};

    QString id() const override { return QStringLiteral("usbMonitor"); }
    QString name() const override { return QStringLiteral("USB Monitor"); }
    void start() override;
    void stop() override;

    USBEventFilter eventFilter() const { return m_eventFilter; }
    // Applies from the next notification on, without a restart.
    void setEventFilter(USBEventFilter filter);

    // Which facility is watched, or why watching failed.
    QString statusDescription() const override { return m_statusDescription; }

Q_SIGNALS:
    void eventFilterChanged(USBEventFilter filter);

private:
    void handleNotification();
    void publishEvent(TriggerType type);

    std::shared_ptr<DeviceRegistry> m_registry;
    USBEventFilter m_eventFilter = USBEventFilter::connectOnly;
    std::unique_ptr<DeviceNotificationPort> m_notifyPort;
    QString m_statusDescription;
};
