#pragma once

#include "Core/ActionType.h"
#include "Core/USBEventFilter.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

struct TriggerConfig {
    bool isEnabled = true;
    ActionType actionType = ActionType::panic;
    // Read only for the USB trigger; the slap entry carries and saves it too.
    USBEventFilter usbEventFilter = USBEventFilter::both;

    friend bool operator==(const TriggerConfig &, const TriggerConfig &) = default;

    QJsonObject toJson() const;
    // Every key is required; unknown keys are ignored.
    static std::optional<TriggerConfig> fromJson(const QJsonValue &value);
};
