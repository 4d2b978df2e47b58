#pragma once

#include "Core/TriggerDescriptor.h"
#include "Core/TriggerSource.h"
#include "Core/USBDevice.h"
#include "Core/USBEventFilter.h"
#include "Triggers/PlugSettler.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class AppConfig;
class DeviceNotificationPort;
class DeviceRegistry;
class SettlingClock;
struct USBDeviceInfo;
struct PlatformServices;

// Publishes usbConnect / usbDisconnect when USB devices are plugged in or removed, one
// event per physical plug or removal (see PlugSettler), naming the devices in its metadata.
// Devices attached when watching starts produce nothing.
class USBTrigger : public TriggerSource {
    Q_OBJECT
    Q_PROPERTY(
        USBEventFilter eventFilter READ eventFilter WRITE setEventFilter NOTIFY eventFilterChanged)

public:
    using RuleMatcher = PlugSettler::RuleMatcher;

    // Without a clock, real time.
    explicit USBTrigger(std::shared_ptr<DeviceRegistry> registry, QObject *parent = nullptr,
                        std::shared_ptr<SettlingClock> clock = nullptr);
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

    // Whether a device rule asks for this device and kind: such events are published
    // whatever the filter, and never merged away.
    void setRuleMatcher(RuleMatcher matcher);

    // The next plug-in goes to captured() instead of being published (a new rule's device);
    // a plug of hubs alone ends the capture with no devices.
    void captureNextPlug() { m_capturing = true; }
    void cancelCapture() { m_capturing = false; }
    bool isCapturing() const { return m_capturing; }

    // Which facility is watched, or why watching failed.
    QString statusDescription() const override { return m_statusDescription; }

    // The identity a registry record gives, with its display name.
    static USBDevice deviceOf(const USBDeviceInfo &info);

Q_SIGNALS:
    void eventFilterChanged(USBEventFilter filter);
    void captured(const QList<USBDevice> &devices);

private:
    void handleNotification();
    void settle();
    void scheduleSettling();
    void publishSettled(const SettledEvent &event);
    bool matchesRule(const SettledEvent &event) const;

    std::shared_ptr<DeviceRegistry> m_registry;
    std::shared_ptr<SettlingClock> m_clock;
    USBEventFilter m_eventFilter = USBEventFilter::connectOnly;
    std::unique_ptr<DeviceNotificationPort> m_notifyPort;
    QString m_statusDescription;
    PlugSettler m_settler;
    RuleMatcher m_ruleMatcher;
    bool m_capturing = false;
    // Identities recorded at their plug-in (or at start), by registry path: a removal's
    // uevent carries little.
    QHash<QString, USBDevice> m_attached;
};
