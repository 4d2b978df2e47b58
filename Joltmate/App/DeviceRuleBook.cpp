/*
 * Shows the device rules to the views as maps and writes their edits back through the coordinator,
 * whose trigger settings hold the rules; nothing is cached here. An edit changes a copy of the
 * settings and hands the whole back. Beside that it runs the capture of a newly plugged device:
 * captureNextPlug() starts it, and a captured device, the timeout, detection going off or
 * cancelCapture() ends it, with setCapture() publishing each step.
 */
#include "App/DeviceRuleBook.h"

#include "App/AppViewModel.h"
#include "Platform/DeviceRegistry.h"
#include "Triggers/USBTrigger.h"

DeviceRuleBook::DeviceRuleBook(AppViewModel *coordinator, std::shared_ptr<DeviceRegistry> registry,
                               USBTrigger *usb)
    : QObject(coordinator), m_coordinator(coordinator), m_registry(std::move(registry)), m_usb(usb)
{
    // Passed on for each change of the trigger settings, also one that leaves the rules as they
    // were.
    connect(coordinator, &AppViewModel::triggerSettingsChanged, this,
            &DeviceRuleBook::rulesChanged);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(captureTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_usb)
            m_usb->cancelCapture();
        setCapture(
            false,
            tr("Nothing was plugged in within %1 seconds.").arg(m_timeout.interval() / 1000));
    });
    if (m_usb) {
        connect(m_usb, &USBTrigger::captured, this, &DeviceRuleBook::finishCapture);
        connect(m_usb, &TriggerSource::isActiveChanged, this, [this](bool active) {
            // Outside a capture the message and device of the last one stay as they are when
            // detection goes off.
            if (!active && m_capturing) {
                m_timeout.stop();
                setCapture(false, tr("Detection was turned off."));
            }
        });
    }
}

QVariantMap DeviceRuleBook::toMap(const USBDevice &device)
{
    return {
        {QStringLiteral("name"), device.name},
        {QStringLiteral("vendorId"), device.vendorId},
        {QStringLiteral("productId"), device.productId},
        {QStringLiteral("ids"), device.ids()},
        {QStringLiteral("serial"), device.serial},
    };
}

USBDevice DeviceRuleBook::fromMap(const QVariantMap &map)
{
    USBDevice device;
    device.name = map.value(QStringLiteral("name")).toString();
    // The ids come back from a view, so they are normalized again. The joined "ids" entry is for
    // display and is not read.
    device.vendorId = USBDevice::normalizedId(map.value(QStringLiteral("vendorId")).toString());
    device.productId = USBDevice::normalizedId(map.value(QStringLiteral("productId")).toString());
    device.serial = map.value(QStringLiteral("serial")).toString();
    return device;
}

QVariantList DeviceRuleBook::rules() const
{
    QVariantList list;
    // Unusable rules are listed too, so a position in this list is the index the editing methods
    // take.
    for (const DeviceRule &rule : m_coordinator->triggerSettings().deviceRules.rules) {
        list.append(QVariantMap{
            {QStringLiteral("name"), rule.name.isEmpty() ? rule.ids() : rule.name},
            {QStringLiteral("ids"), rule.ids()},
            {QStringLiteral("serial"), rule.serial},
            {QStringLiteral("matchesSerial"), !rule.serial.isEmpty() && !rule.anySerial},
            {QStringLiteral("usbEventFilter"), int(rule.usbEventFilter)},
            {QStringLiteral("actionType"), int(rule.actionType)},
            {QStringLiteral("isUsable"), rule.isUsable()},
            {QStringLiteral("problem"), rule.problem},
        });
    }
    return list;
}

int DeviceRuleBook::count() const
{
    // Counts usable rules only, so it can be lower than the length of rules() and is no bound for
    // an index.
    return m_coordinator->triggerSettings().deviceRules.usableCount();
}

QVariantList DeviceRuleBook::connectedDevices() const
{
    QVariantList list;
    if (!m_registry)
        return list;
    for (const USBDeviceInfo &info : m_registry->attachedUSBDevices()) {
        const USBDevice device = USBTrigger::deviceOf(info);
        // Hubs are left out, and so are devices lacking either id, which add() would refuse.
        if (!device.isHub && !device.vendorId.isEmpty() && !device.productId.isEmpty())
            list.append(toMap(device));
    }
    return list;
}

// change gets the rules of a copy and returns whether to keep it. On false the copy is dropped,
// with the cleared stored value, which matters because every assignment to the coordinator saves.
template <typename Change> void DeviceRuleBook::edit(Change change)
{
    TriggerSettings settings = m_coordinator->triggerSettings();
    // Once the rules are edited, a list that could not be read gives way.
    settings.deviceRules.stored = QJsonValue(QJsonValue::Undefined);
    if (change(settings.deviceRules.rules))
        m_coordinator->setTriggerSettings(settings);
}

void DeviceRuleBook::add(const QVariantMap &device, int filter, int action)
{
    const USBDevice d = fromMap(device);
    if (d.vendorId.isEmpty() || d.productId.isEmpty())
        return;
    // The numbers come from a view and are checked before the casts below. Valid ones run from 0
    // to the table's size less one, which relies on the enum values numbering the table's entries
    // from 0.
    if (filter < 0 || filter >= int(EnumCases<USBEventFilter>::table.size()) || action < 0 ||
        action >= int(EnumCases<ActionType>::table.size()))
        return;
    edit([&](QList<DeviceRule> &rules) {
        rules.append(DeviceRule::forDevice(d, USBEventFilter(filter), ActionType(action)));
        return true;
    });
}

void DeviceRuleBook::addLockOnRemoval(const QVariantMap &device)
{
    add(device, int(USBEventFilter::disconnectOnly), int(ActionType::lockScreen));
}

void DeviceRuleBook::remove(int index)
{
    edit([&](QList<DeviceRule> &rules) {
        // Unlike the setters below, this takes unusable rules as well, so that they can be
        // deleted.
        if (index < 0 || index >= rules.size())
            return false;
        rules.removeAt(index);
        return true;
    });
}

void DeviceRuleBook::setAction(int index, int action)
{
    edit([&](QList<DeviceRule> &rules) {
        // The index has to be checked first, as isUsable() already reads the rule at that place.
        if (index < 0 || index >= rules.size() || !rules[index].isUsable() || action < 0 ||
            action >= int(EnumCases<ActionType>::table.size()))
            return false;
        rules[index].actionType = ActionType(action);
        return true;
    });
}

void DeviceRuleBook::setFilter(int index, int filter)
{
    edit([&](QList<DeviceRule> &rules) {
        if (index < 0 || index >= rules.size() || !rules[index].isUsable() || filter < 0 ||
            filter >= int(EnumCases<USBEventFilter>::table.size()))
            return false;
        rules[index].usbEventFilter = USBEventFilter(filter);
        return true;
    });
}

void DeviceRuleBook::setMatchesSerial(int index, bool matches)
{
    edit([&](QList<DeviceRule> &rules) {
        // Without a serial there is nothing to match, so the rule is left alone and nothing is
        // saved.
        if (index < 0 || index >= rules.size() || !rules[index].isUsable() ||
            rules[index].serial.isEmpty())
            return false;
        // Stored the other way round: matches true gives anySerial false, which rules() reports as
        // matchesSerial true.
        rules[index].anySerial = !matches;
        return true;
    });
}

void DeviceRuleBook::tryRule(int index)
{
    // triggerSettings() returns a copy; binding a reference to a member of it keeps that copy
    // alive to the end of the method.
    const auto &rules = m_coordinator->triggerSettings().deviceRules.rules;
    if (index >= 0 && index < rules.size() && rules[index].isUsable())
        m_coordinator->tryAction(rules[index].actionType);
}

void DeviceRuleBook::setCapture(bool capturing, const QString &message, const QVariantMap &device)
{
    // All three are set before the one signal, so a slot reads a state, message and device that
    // belong together.
    m_capturing = capturing;
    m_captureMessage = message;
    m_capturedDevice = device;
    Q_EMIT captureChanged();
}

void DeviceRuleBook::captureNextPlug()
{
    // An inactive source would leave the user waiting for the timeout, so the reason is given at
    // once.
    if (!m_usb || !m_usb->isActive()) {
        setCapture(false, tr("USB devices are not being watched: turn detection on first."));
        return;
    }
    m_usb->captureNextPlug();
    // Starting a running timer begins it anew, so a second call during a capture grants the full
    // time again.
    m_timeout.start();
    setCapture(true, tr("Plug in the device now…"));
}

void DeviceRuleBook::cancelCapture()
{
    if (m_usb)
        m_usb->cancelCapture();
    m_timeout.stop();
    // The user ended this one, so no message is shown, unlike after a timeout.
    setCapture(false, QString());
}

void DeviceRuleBook::finishCapture(const QList<USBDevice> &devices)
{
    m_timeout.stop();
    if (devices.isEmpty()) {
        setCapture(false, tr("That was a hub. Plug the device itself into it, or into the "
                             "computer."));
        return;
    }
    // Of several devices from one plug only the first is offered. No rule is made here; that takes
    // a call to add().
    setCapture(false, QString(), toMap(devices.first()));
}
