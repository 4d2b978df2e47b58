#include "Triggers/USBTrigger.h"

#include "Platform/DeviceRegistry.h"
#include "Platform/PlatformServices.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUSBTrigger, "com.joltmate.USBTrigger")

USBTrigger::USBTrigger(std::shared_ptr<DeviceRegistry> registry, QObject *parent)
    : TriggerSource(parent), m_registry(std::move(registry)),
      m_statusDescription(QStringLiteral("Not watching USB devices: not started."))
{}

// The port is a member, so its notifications end with the trigger; pending publish jobs
// are bound to this object and are dropped with it.
USBTrigger::~USBTrigger() = default;

void USBTrigger::setEventFilter(USBEventFilter filter)
{
    if (m_eventFilter == filter)
        return;
    m_eventFilter = filter;
    Q_EMIT eventFilterChanged(filter);
}

void USBTrigger::start()
{
    if (isActive())
        return;

    QString failure;
    auto port = m_registry ? m_registry->createNotificationPort(&failure) : nullptr;
    if (!port) {
        if (failure.isEmpty())
            failure = QStringLiteral("Failed to create device notification port.");
        qCCritical(lcUSBTrigger).noquote() << failure;
        m_statusDescription = failure;
        return;
    }

    if (auto error = port->matchUSBDevices()) {
        qCCritical(lcUSBTrigger).noquote() << *error;
        m_statusDescription = *error;
        return;
    }

    // One subscription reports both directions here. A new port holds no backlog, so the
    // devices already attached need no draining to be left out.
    if (auto error = port->enableNotifications()) {
        // Like a failed notification request: the trigger stays active without it.
        qCCritical(lcUSBTrigger).noquote() << *error;
        m_statusDescription = *error;
    } else {
        connect(port.get(), &DeviceNotificationPort::changesPending, this,
                &USBTrigger::handleNotification);
        m_statusDescription =
            QStringLiteral("Watching USB devices through the %1.").arg(port->description());
    }

    m_notifyPort = std::move(port);
    setActive(true);
    qCInfo(lcUSBTrigger).noquote()
        << QStringLiteral("USBTrigger started — filter: %1").arg(rawValue(m_eventFilter));
}

void USBTrigger::stop()
{
    if (!isActive())
        return;
    m_notifyPort.reset();
    setActive(false);
    m_statusDescription = QStringLiteral("Not watching USB devices: stopped.");
    qCInfo(lcUSBTrigger) << "USBTrigger stopped.";
}

void USBTrigger::handleNotification()
{
    if (!m_notifyPort)
        return;
    bool sawAdd = false;
    bool sawRemove = false;
    std::vector<TriggerType> order;
    for (DeviceChange change : m_notifyPort->takePendingChanges()) {
        if (change == DeviceChange::added && !sawAdd) {
            sawAdd = true;
            order.push_back(TriggerType::usbConnect);
        } else if (change == DeviceChange::removed && !sawRemove) {
            sawRemove = true;
            order.push_back(TriggerType::usbDisconnect);
        }
    }
    // Published on a later turn of the main loop; bound to this object, so a trigger
    // destroyed meanwhile publishes nothing.
    for (TriggerType type : order) {
        QMetaObject::invokeMethod(
            this, [this, type] { publishEvent(type); }, Qt::QueuedConnection);
    }
}

void USBTrigger::publishEvent(TriggerType type)
{
    if (!admits(m_eventFilter, type))
        return;
    qCInfo(lcUSBTrigger).noquote() << QStringLiteral("USB event: %1").arg(rawValue(type));
    publish(TriggerEvent{type, QDateTime::currentDateTimeUtc(), {}});
}

bool USBTrigger::answers(const TriggerConfig &config, TriggerType type)
{
    return admits(config.usbEventFilter, type);
}

std::shared_ptr<TriggerSource> USBTrigger::create(const PlatformServices &services,
                                                  [[maybe_unused]] AppConfig *config,
                                                  const TriggerConfig &trigger)
{
    auto source = std::make_shared<USBTrigger>(services.deviceRegistry);
    source->setEventFilter(trigger.usbEventFilter);
    return source;
}
