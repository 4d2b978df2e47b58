#pragma once

#include "Core/TriggerSettings.h"

// The mapping of the slap and USB triggers, member-wise.
inline TriggerSettings triggerMapping(const TriggerConfig &slap, const TriggerConfig &usb)
{
    TriggerSettings settings;
    settings.configs = {{QStringLiteral("slap"), slap}, {QStringLiteral("usb"), usb}};
    return settings;
}
