#pragma once

#include "Core/ActionType.h"
#include "Core/USBEventFilter.h"

#include <QJsonObject>
#include <QJsonValue>

#include <QMetaType>

#include <optional>

struct TriggerConfig {
    Q_GADGET
    Q_PROPERTY(bool isEnabled MEMBER isEnabled)
    Q_PROPERTY(ActionTypes::ActionType actionType MEMBER actionType)
    Q_PROPERTY(USBEventFilters::USBEventFilter usbEventFilter MEMBER usbEventFilter)

public:
    bool isEnabled = true;
    ActionType actionType = ActionType::panic;
    // Read only for the USB trigger; the slap entry carries and saves it too.
    USBEventFilter usbEventFilter = USBEventFilter::both;

    friend bool operator==(const TriggerConfig &, const TriggerConfig &) = default;

    // Changed copies, for views that assign the mapping back whole.
    Q_INVOKABLE TriggerConfig withEnabled(bool enabled) const;
    Q_INVOKABLE TriggerConfig withActionType(int type) const;
    Q_INVOKABLE TriggerConfig withUsbEventFilter(int filter) const;

    QJsonObject toJson() const;
    // Every key is required; unknown keys are ignored.
    static std::optional<TriggerConfig> fromJson(const QJsonValue &value);
};
Q_DECLARE_METATYPE(TriggerConfig)
