#pragma once

#include "Core/TriggerConfig.h"
#include "Core/TriggerEvent.h"

#include <QByteArray>
#include <QMetaType>

#include <optional>

struct TriggerSettings {
    TriggerConfig slap;
    TriggerConfig usb;

    friend bool operator==(const TriggerSettings &, const TriggerSettings &) = default;

    static TriggerSettings defaults();

    // The one resolution rule: an event maps to at most one action.
    std::optional<ActionType> resolve(const TriggerEvent &event) const;

    QJsonObject toJson() const;
    QByteArray encode() const; // compact JSON
    // Fails as a whole: no partly decoded settings.
    static std::optional<TriggerSettings> fromJson(const QJsonValue &value);
    static std::optional<TriggerSettings> decode(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(TriggerSettings)
