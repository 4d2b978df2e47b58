/*
 * Maps a trigger event to the action configured for it, and converts the two configs to and from
 * JSON. Decoding goes from bytes to document to object to the configs, and a failure at any of
 * these steps gives nullopt. The with functions leave the original as it is and return a changed
 * copy.
 */
#include "Core/TriggerSettings.h"

#include <QJsonDocument>
#include <QJsonParseError>

TriggerSettings TriggerSettings::defaults()
{
    return TriggerSettings{
        TriggerConfig{true, ActionType::panic, USBEventFilter::both},
        TriggerConfig{true, ActionType::playSound, USBEventFilter::both},
    };
}

std::optional<ActionType> TriggerSettings::resolve(const TriggerEvent &event) const
{
    switch (event.type) {
    case TriggerType::slap:
        if (slap.isEnabled)
            return slap.actionType;
        return std::nullopt;
    // Both USB directions share one config, and its filter chooses between them. With connectOnly,
    // usbConnect gives usb.actionType while usbDisconnect gives nullopt.
    case TriggerType::usbConnect:
    case TriggerType::usbDisconnect:
        if (usb.isEnabled && admits(usb.usbEventFilter, event.type))
            return usb.actionType;
        return std::nullopt;
    }
    // Reached only when type holds a value outside the enum, since each case above returns.
    return std::nullopt;
}

QJsonObject TriggerSettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("slap"), slap.toJson()},
        {QStringLiteral("usb"), usb.toJson()},
    };
}

QByteArray TriggerSettings::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<TriggerSettings> TriggerSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto slap = TriggerConfig::fromJson(object.value(QLatin1String("slap")));
    const auto usb = TriggerConfig::fromJson(object.value(QLatin1String("usb")));
    if (!slap || !usb)
        return std::nullopt;
    return TriggerSettings{*slap, *usb};
}

std::optional<TriggerSettings> TriggerSettings::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A top-level array parses without error; it becomes a null value here, which fromJson
    // rejects.
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
}

TriggerSettings TriggerSettings::withSlap(const TriggerConfig &config) const
{
    TriggerSettings copy = *this;
    copy.slap = config;
    return copy;
}

TriggerSettings TriggerSettings::withUsb(const TriggerConfig &config) const
{
    TriggerSettings copy = *this;
    copy.usb = config;
    return copy;
}
