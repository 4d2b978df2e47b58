#pragma once

#include "Core/RawValue.h"
#include "Core/TriggerType.h"

#include <QObject>

namespace USBEventFilters {
Q_NAMESPACE
enum class USBEventFilter { connectOnly, disconnectOnly, both };
Q_ENUM_NS(USBEventFilter)
// Beside the enum so argument-dependent lookup finds it in every translation unit.
inline size_t qHash(USBEventFilter f, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(f), seed);
}
} // namespace USBEventFilters
using USBEventFilters::USBEventFilter;

template <> struct EnumCases<USBEventFilter> {
    static constexpr std::array<std::pair<USBEventFilter, const char *>, 3> table{{
        {USBEventFilter::connectOnly, "connectOnly"},
        {USBEventFilter::disconnectOnly, "disconnectOnly"},
        {USBEventFilter::both, "both"},
    }};
};

// The direction test shared by the coordinator's resolution and the USB watcher.
constexpr bool admits(USBEventFilter filter, TriggerType type)
{
    switch (type) {
    case TriggerType::usbConnect:
        return filter == USBEventFilter::connectOnly || filter == USBEventFilter::both;
    case TriggerType::usbDisconnect:
        return filter == USBEventFilter::disconnectOnly || filter == USBEventFilter::both;
    case TriggerType::slap:
        return false;
    }
    return false;
}
