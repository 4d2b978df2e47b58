#pragma once

// User guidance whose macOS wording would tell a Linux user something false (a System
// Settings path, a required Mac model). Each Linux sentence keeps the role of the macOS
// one, quoted above it. Texts that hold on Linux too are used as they stand at their
// call site.
namespace GuidanceTexts {

// macOS: "Input Monitoring NOT granted. Requested access (granted now: %{bool}d). If still
// not working, enable Joltmate under System Settings ▸ Privacy & Security ▸ Input
// Monitoring, then restart the app."
inline constexpr const char *inputMonitoringNotGrantedLog =
    "Input Monitoring NOT granted. Requested access (granted now: %s). If still not "
    "working, give your user read access to the accelerometer (install Joltmate's udev rule "
    "70-joltmate-accelerometer.rules into /etc/udev/rules.d and log in again), then restart "
    "the app.";

// macOS: "Grant Input Monitoring permission (System Settings ▸ Privacy & Security ▸ Input
// Monitoring), then restart."
inline constexpr const char *inputMonitoringReason =
    "Grant read access to the accelerometer (install Joltmate's udev rule, then log in "
    "again), then restart.";

// macOS: "No accelerometer HID device found. Apple Silicon MacBook required (M2+
// recommended)."
inline constexpr const char *noAccelerometerLog =
    "No accelerometer HID device found. A laptop with a built-in accelerometer (HID, IIO or "
    "evdev) is required.";

// macOS: "No accelerometer found. Apple Silicon MacBook required."
inline constexpr const char *noAccelerometerReason =
    "No accelerometer found. A laptop with a built-in accelerometer is required.";

// Desktop actions. The macOS messages name a private library and its entry points, which
// Linux does not have; one line naming what was tried takes their place.

// macOS: "LockScreenAction: failed to dlopen login.framework: %s",
// "LockScreenAction: SACLockScreenImmediate symbol not found" and
// "LockScreenAction: SACLockScreenImmediate returned %d"
inline constexpr const char *lockScreenFailedLog =
    "LockScreenAction: failed to lock the screen: %s";

// macOS: "ShowDesktopAction: CoreDockSendNotification symbol not found"
inline constexpr const char *showDesktopFailedLog =
    "ShowDesktopAction: cannot toggle the desktop: %s";

} // namespace GuidanceTexts
