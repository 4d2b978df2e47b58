/*
 * Converts a trigger's configuration to and from JSON and makes changed copies, leaving the
 * original untouched. Enumerations are stored by name, so reordering their cases does not alter
 * the meaning of saved files.
 */
#include "Core/TriggerConfig.h"

QJsonObject TriggerConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("actionType"), rawValue(actionType)},
        {QStringLiteral("usbEventFilter"), rawValue(usbEventFilter)},
    };
}

std::optional<TriggerConfig> TriggerConfig::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue enabled = object.value(QLatin1String("isEnabled"));
    const QJsonValue action = object.value(QLatin1String("actionType"));
    const QJsonValue filter = object.value(QLatin1String("usbEventFilter"));
    // Types are checked strictly, with no conversion: a missing key or "isEnabled": 1 rejects the
    // whole object. Extra keys are ignored.
    if (!enabled.isBool() || !action.isString() || !filter.isString())
        return std::nullopt;
    const auto actionType = fromRawValue<ActionType>(action.toString());
    const auto usbEventFilter = fromRawValue<USBEventFilter>(filter.toString());
    if (!actionType || !usbEventFilter)
        return std::nullopt;
    return TriggerConfig{enabled.toBool(), *actionType, *usbEventFilter};
}

TriggerConfig TriggerConfig::withEnabled(bool enabled) const
{
    TriggerConfig copy = *this;
    copy.isEnabled = enabled;
    return copy;
}

// Values outside the enumeration leave the field as it was.
TriggerConfig TriggerConfig::withActionType(int type) const
{
    TriggerConfig copy = *this;
    // The cast relies on cases numbered from 0 without gaps and one table row for each. With 8
    // rows, 5 becomes openApp, while -1 and 8 change nothing.
    if (type >= 0 && type < int(EnumCases<ActionType>::table.size()))
        copy.actionType = ActionType(type);
    return copy;
}

TriggerConfig TriggerConfig::withUsbEventFilter(int filter) const
{
    TriggerConfig copy = *this;
    // Same range rule as withActionType(), against this enumeration's own table.
    if (filter >= 0 && filter < int(EnumCases<USBEventFilter>::table.size()))
        copy.usbEventFilter = USBEventFilter(filter);
    return copy;
}
