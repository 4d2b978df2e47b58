/*
 * Turns device notifications into published trigger events. A batch of changes goes through the
 * settler, which returns what is ready now, while the rest waits for the clock's alarm. Both paths
 * end in publishSettled(), where a running capture, the event filter and the rule matcher decide
 * what becomes of an event. After a batch or an alarm the clock is set anew from the settler's
 * next deadline; without that, a waiting plug would stay unannounced until some later
 * notification.
 */
#include "Triggers/USBTrigger.h"

#include "Platform/DeviceRegistry.h"
#include "Platform/PlatformServices.h"
#include "Triggers/SettlingClock.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUSBTrigger, "com.joltmate.USBTrigger")

USBTrigger::USBTrigger(std::shared_ptr<DeviceRegistry> registry, QObject *parent,
                       std::shared_ptr<SettlingClock> clock)
    : TriggerSource(parent), m_registry(std::move(registry)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemSettlingClock>()),
      m_statusDescription(QStringLiteral("Not watching USB devices: not started."))
{
    connect(m_clock.get(), &SettlingClock::due, this, &USBTrigger::settle);
}

// The port is a member, so its notifications end with the trigger; pending publish jobs
// are bound to this object and are dropped with it.
USBTrigger::~USBTrigger()
{
    // The clock is shared and may outlive this trigger, so its alarm must not be left running.
    m_clock->cancel();
}

void USBTrigger::setEventFilter(USBEventFilter filter)
{
    if (m_eventFilter == filter)
        return;
    m_eventFilter = filter;
    Q_EMIT eventFilterChanged(filter);
}

void USBTrigger::setRuleMatcher(RuleMatcher matcher)
{
    // Both copies are needed: the settler's lets a matching device out of a plug already handed
    // on, and this one lets an event past the filter in publishSettled().
    m_ruleMatcher = matcher;
    m_settler.setRuleMatcher(std::move(matcher));
}

USBDevice USBTrigger::deviceOf(const USBDeviceInfo &info)
{
    USBDevice device;
    device.vendorId = USBDevice::normalizedId(info.vendorId);
    device.productId = USBDevice::normalizedId(info.productId);
    device.serial = info.serial;
    device.port = info.port;
    bool ok = false;
    // The class is read as hexadecimal text, so "09" gives 9, the USB hub class. Text that does
    // not parse counts as no hub.
    device.isHub = info.deviceClass.toInt(&ok, 16) == 9 && ok;
    device.name =
        USBDevice::displayName(info.vendorFromDatabase, info.modelFromDatabase, info.manufacturer,
                               info.product, device.vendorId, device.productId);
    return device;
}

void USBTrigger::start()
{
    if (isActive())
        return;

    QString failure;
    auto port = m_registry ? m_registry->createNotificationPort(&failure) : nullptr;
    if (!port) {
        // Still empty when there is no registry at all, or when the registry gave no reason.
        if (failure.isEmpty())
            failure = QStringLiteral("Failed to create device notification port.");
        qCCritical(lcUSBTrigger).noquote() << failure;
        m_statusDescription = failure;
        return;
    }

    // On this failure the local port is destroyed and the trigger stays inactive, so start() can
    // be tried again.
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
        // After enabling, so a device plugged in between is seen by one or the other; its
        // removal then names it.
        for (const USBDeviceInfo &info : m_registry->attachedUSBDevices())
            m_attached.insert(info.path, deviceOf(info));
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
    // The port goes first so that no further change can arrive while the rest is cleared. Plugs
    // and removals still settling are forgotten without being published, and a running capture
    // ends without captured().
    m_notifyPort.reset();
    m_settler.reset();
    m_clock->cancel();
    m_attached.clear();
    m_capturing = false;
    setActive(false);
    m_statusDescription = QStringLiteral("Not watching USB devices: stopped.");
    qCInfo(lcUSBTrigger) << "USBTrigger stopped.";
}

void USBTrigger::handleNotification()
{
    if (!m_notifyPort)
        return;
    // One reading serves the whole batch, so changes taken together count as simultaneous, however
    // long the loop runs.
    const qint64 now = m_clock->nowMs();
    std::vector<SettledEvent> ready;
    const auto take = [&ready](std::vector<SettledEvent> events) {
        ready.insert(ready.end(), std::make_move_iterator(events.begin()),
                     std::make_move_iterator(events.end()));
    };
    for (const DeviceChangeRecord &record : m_notifyPort->takePendingChanges()) {
        if (record.change == DeviceChange::added) {
            const USBDevice device = deviceOf(record.device);
            m_attached.insert(record.device.path, device);
            take(m_settler.added(device, now));
        } else if (record.change == DeviceChange::removed) {
            const auto known = m_attached.constFind(record.device.path);
            // The recorded identity is preferred because its port is what the settler later
            // compares with a returning device. It is copied here, before the entry it comes from
            // is removed; an unknown path falls back to the record itself.
            USBDevice device = known != m_attached.constEnd() ? *known : deviceOf(record.device);
            m_attached.remove(record.device.path);
            take(m_settler.removed(device, now));
        }
    }
    // Set once after the loop, as each change in the batch may have moved the deadline.
    scheduleSettling();
    // Published on a later turn of the main loop; bound to this object, so a trigger
    // destroyed meanwhile publishes nothing.
    for (SettledEvent &event : ready) {
        QMetaObject::invokeMethod(
            this, [this, event = std::move(event)] { publishSettled(event); },
            Qt::QueuedConnection);
    }
}

// The settling alarm: already a later turn of the loop, so what is due is published now.
void USBTrigger::settle()
{
    if (!isActive())
        return;
    for (const SettledEvent &event : m_settler.expire(m_clock->nowMs()))
        publishSettled(event);
    // Needed even after an event went out: a plug handed on at 3000 ms whose last arrival was at
    // 2400 stays open until 3400 with the default times, still merging.
    scheduleSettling();
}

void USBTrigger::scheduleSettling()
{
    if (const auto at = m_settler.nextDeadline())
        m_clock->wakeAt(*at);
    else
        m_clock->cancel();
}

bool USBTrigger::matchesRule(const SettledEvent &event) const
{
    if (!m_ruleMatcher)
        return false;
    // One matching device is enough, and the event is then published with all its devices, not
    // just that one.
    return std::any_of(event.devices.begin(), event.devices.end(),
                       [&](const USBDevice &d) { return m_ruleMatcher(event.type, d); });
}

void USBTrigger::publishSettled(const SettledEvent &event)
{
    // Tested before the empty check and the filter, so a capture also ends on a plug of hubs alone
    // and works when the filter refuses plug-ins. Removals pass by and leave the capture waiting.
    if (m_capturing && event.type == TriggerType::usbConnect) {
        m_capturing = false;
        Q_EMIT captured(event.devices);
        return;
    }
    if (event.devices.isEmpty())
        return;
    // Either the filter or a rule suffices; with connectOnly, a removal still goes out when a rule
    // asks for one of its devices.
    if (!admits(m_eventFilter, event.type) && !matchesRule(event))
        return;
    qCInfo(lcUSBTrigger).noquote() << QStringLiteral("USB event: %1").arg(rawValue(event.type));
    publish(TriggerEvent{event.type, QDateTime::currentDateTimeUtc(),
                         USBEventDevices::metadata(event.devices)});
}

bool USBTrigger::answers(const TriggerConfig &config, TriggerType type)
{
    return admits(config.usbEventFilter, type);
}

std::shared_ptr<TriggerSource> USBTrigger::create(const PlatformServices &services,
                                                  [[maybe_unused]] AppConfig *config,
                                                  const TriggerConfig &trigger)
{
    // No parent is given, because the shared pointer owns the object and a parent would delete it
    // a second time.
    auto source =
        std::make_shared<USBTrigger>(services.deviceRegistry, nullptr, services.settlingClock);
    source->setEventFilter(trigger.usbEventFilter);
    return source;
}
