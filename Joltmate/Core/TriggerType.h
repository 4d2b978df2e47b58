#pragma once

#include "Core/RawValue.h"

#include <QObject>

namespace TriggerTypes {
Q_NAMESPACE
enum class TriggerType { slap, usbConnect, usbDisconnect };
Q_ENUM_NS(TriggerType)
// Beside the enum so argument-dependent lookup finds it in every translation unit.
inline size_t qHash(TriggerType t, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(t), seed);
}
} // namespace TriggerTypes
using TriggerTypes::TriggerType;

template <> struct EnumCases<TriggerType> {
    static constexpr std::array<std::pair<TriggerType, const char *>, 3> table{{
        {TriggerType::slap, "slap"},
        {TriggerType::usbConnect, "usbConnect"},
        {TriggerType::usbDisconnect, "usbDisconnect"},
    }};
};
