#pragma once

#include "Core/TriggerConfig.h"
#include "Core/TriggerEvent.h"

#include <QByteArray>
#include <QMetaType>

#include <optional>

struct TriggerSettings {
    Q_GADGET
    Q_PROPERTY(TriggerConfig slap MEMBER slap)
    Q_PROPERTY(TriggerConfig usb MEMBER usb)

public:
    TriggerConfig slap;
    TriggerConfig usb;

    friend bool operator==(const TriggerSettings &, const TriggerSettings &) = default;

    static TriggerSettings defaults();

    // Changed copies, for views that assign the mapping back whole.
    Q_INVOKABLE TriggerSettings withSlap(const TriggerConfig &config) const;
    Q_INVOKABLE TriggerSettings withUsb(const TriggerConfig &config) const;

    // The one resolution rule: an event maps to at most one action.
    std::optional<ActionType> resolve(const TriggerEvent &event) const;

    QJsonObject toJson() const;
    QByteArray encode() const; // compact JSON
    // Fails as a whole: no partly decoded settings.
    static std::optional<TriggerSettings> fromJson(const QJsonValue &value);
    static std::optional<TriggerSettings> decode(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(TriggerSettings)
