#include "Core/DeviceRule.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceRules, "com.joltmate.DeviceRules")

namespace {

const QString vendorKey = QStringLiteral("vendorId");
const QString productKey = QStringLiteral("productId");
const QString serialKey = QStringLiteral("serial");
const QString nameKey = QStringLiteral("name");
const QString anySerialKey = QStringLiteral("anySerial");
const QString filterKey = QStringLiteral("usbEventFilter");
const QString actionKey = QStringLiteral("actionType");

// Exactly four hex digits: a stored id is never guessed at.
bool isId(const QString &text)
{
    return text.size() == 4 && !USBDevice::normalizedId(text).isEmpty();
}

} // namespace

bool DeviceRule::matches(TriggerType type, const USBDevice &device) const
{
    return isUsable() && admits(usbEventFilter, type) && device.vendorId == vendorId &&
           device.productId == productId &&
           (serial.isEmpty() || anySerial || device.serial == serial);
}

DeviceRule DeviceRule::forDevice(const USBDevice &device, USBEventFilter filter, ActionType action)
{
    DeviceRule rule;
    rule.vendorId = device.vendorId;
    rule.productId = device.productId;
    rule.serial = device.serial;
    rule.name = device.name;
    rule.usbEventFilter = filter;
    rule.actionType = action;
    return rule;
}

QJsonValue DeviceRule::toJson() const
{
    if (!isUsable())
        return stored;
    // Keys of a later version stay as they were read.
    QJsonObject object = stored.toObject();
    object.insert(vendorKey, vendorId);
    object.insert(productKey, productId);
    object.insert(filterKey, rawValue(usbEventFilter));
    object.insert(actionKey, rawValue(actionType));
    if (serial.isEmpty())
        object.remove(serialKey);
    else
        object.insert(serialKey, serial);
    if (anySerial)
        object.insert(anySerialKey, true);
    else
        object.remove(anySerialKey);
    if (name.isEmpty())
        object.remove(nameKey);
    else
        object.insert(nameKey, name);
    return object;
}

DeviceRule DeviceRule::fromJson(const QJsonValue &value)
{
    DeviceRule rule;
    const QJsonObject object = value.toObject();
    const auto skip = [&](const QString &problem) {
        DeviceRule kept;
        kept.problem = problem;
        kept.stored = value;
        kept.vendorId = object.value(vendorKey).toString();
        kept.productId = object.value(productKey).toString();
        kept.name = object.value(nameKey).toString();
        return kept;
    };
    if (!value.isObject())
        return skip(QStringLiteral("not an object"));
    const QJsonValue vendor = object.value(vendorKey);
    const QJsonValue product = object.value(productKey);
    if (!vendor.isString() || !isId(vendor.toString()))
        return skip(QStringLiteral("malformed vendor id"));
    if (!product.isString() || !isId(product.toString()))
        return skip(QStringLiteral("malformed product id"));
    const auto action = fromRawValue<ActionType>(object.value(actionKey).toString());
    if (!action)
        return skip(QStringLiteral("unknown action \"%1\"")
                        .arg(object.value(actionKey).toVariant().toString()));
    const QJsonValue filter = object.value(filterKey);
    const auto usbEventFilter = filter.isUndefined()
                                    ? USBEventFilter::both
                                    : fromRawValue<USBEventFilter>(filter.toString());
    if (!usbEventFilter)
        return skip(QStringLiteral("unknown direction \"%1\"").arg(filter.toVariant().toString()));
    const QJsonValue serial = object.value(serialKey);
    if (!serial.isUndefined() && !serial.isString())
        return skip(QStringLiteral("malformed serial"));

    rule.vendorId = USBDevice::normalizedId(vendor.toString());
    rule.productId = USBDevice::normalizedId(product.toString());
    rule.serial = serial.toString();
    rule.anySerial = object.value(anySerialKey).toBool(false);
    rule.name = object.value(nameKey).toString();
    rule.usbEventFilter = *usbEventFilter;
    rule.actionType = *action;
    rule.stored = object;
    return rule;
}

int DeviceRules::usableCount() const
{
    return int(std::count_if(rules.begin(), rules.end(),
                             [](const DeviceRule &r) { return r.isUsable(); }));
}

QList<ActionType> DeviceRules::actionsFor(TriggerType type, const QList<USBDevice> &devices,
                                          USBDevice *matched) const
{
    QList<ActionType> actions;
    for (const DeviceRule &rule : rules) {
        for (const USBDevice &device : devices) {
            if (!rule.matches(type, device))
                continue;
            if (actions.isEmpty() && matched)
                *matched = device;
            // Actions share one setting each: a second rule with the same action on the
            // same event would only do the same thing twice.
            if (!actions.contains(rule.actionType))
                actions.append(rule.actionType);
            break;
        }
    }
    return actions;
}

bool DeviceRules::matchesAny(TriggerType type, const USBDevice &device) const
{
    return std::any_of(rules.begin(), rules.end(),
                       [&](const DeviceRule &r) { return r.matches(type, device); });
}

QJsonValue DeviceRules::toJson() const
{
    if (rules.isEmpty() && !stored.isUndefined())
        return stored;
    QJsonArray list;
    for (const DeviceRule &rule : rules)
        list.append(rule.toJson());
    return list;
}

DeviceRules DeviceRules::fromJson(const QJsonValue &value)
{
    DeviceRules result;
    if (value.isUndefined())
        return result;
    if (!value.isArray()) {
        qCWarning(lcDeviceRules).noquote()
            << "Device rules in triggers.json are not a list: none are used; the value is kept.";
        result.stored = value;
        return result;
    }
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        DeviceRule rule = DeviceRule::fromJson(list[i]);
        if (!rule.isUsable()) {
            qCWarning(lcDeviceRules).noquote()
                << QStringLiteral("Skipping device rule %1 (%2): kept in triggers.json.")
                       .arg(i + 1)
                       .arg(rule.problem);
        }
        result.rules.append(std::move(rule));
    }
    return result;
}
