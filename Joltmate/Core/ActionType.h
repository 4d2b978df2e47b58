#pragma once

#include "Core/RawValue.h"

#include <QObject>

namespace ActionTypes {
Q_NAMESPACE
// Declaration order is also the order in which handlers are built and registered.
enum class ActionType {
    panic,
    playSound,
    runShellScript,
    runAppleScript,
    captureScreenshot,
    openApp,
    lockScreen,
    showDesktop,
};
Q_ENUM_NS(ActionType)
// Beside the enum so argument-dependent lookup finds it in every translation unit.
inline size_t qHash(ActionType t, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(t), seed);
}
} // namespace ActionTypes
using ActionTypes::ActionType;

template <> struct EnumCases<ActionType> {
    static constexpr std::array<std::pair<ActionType, const char *>, 8> table{{
        {ActionType::panic, "panic"},
        {ActionType::playSound, "playSound"},
        {ActionType::runShellScript, "runShellScript"},
        {ActionType::runAppleScript, "runAppleScript"},
        {ActionType::captureScreenshot, "captureScreenshot"},
        {ActionType::openApp, "openApp"},
        {ActionType::lockScreen, "lockScreen"},
        {ActionType::showDesktop, "showDesktop"},
    }};
};
