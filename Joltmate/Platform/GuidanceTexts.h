#pragma once

#include <QtGlobal>

// User guidance whose macOS wording would tell a Linux user something false (a System
// Settings path, a required Mac model). Each Linux sentence keeps the role of the macOS
// one, quoted above it. Texts that hold on Linux too are used as they stand at their
// call site. The ones users read are marked for translation (context "GuidanceTexts") and
// translated where they are shown; the log lines stay English.
namespace GuidanceTexts {

// macOS: "Input Monitoring access status (0=granted,1=denied,2=unknown): %u"
inline constexpr const char *accelerometerAccessStatusLog =
    "Accelerometer access status (0=granted,1=denied,2=unknown): %u";

// macOS: "Input Monitoring NOT granted. Requested access (granted now: %{bool}d). If still
// not working, enable Joltmate under System Settings ▸ Privacy & Security ▸ Input
// Monitoring, then restart the app."
inline constexpr const char *inputMonitoringNotGrantedLog =
    "Accelerometer access NOT granted. Requested access (granted now: %s). If still not "
    "working, give your user read access to the accelerometer (install Joltmate's udev rule "
    "70-joltmate-accelerometer.rules into /etc/udev/rules.d and log in again), then restart "
    "the app.";

// macOS: "Grant Input Monitoring permission (System Settings ▸ Privacy & Security ▸ Input
// Monitoring), then restart."
inline constexpr const char *inputMonitoringReason = QT_TRANSLATE_NOOP(
    "GuidanceTexts",
    "Grant read access to the accelerometer (install Joltmate's udev rule, then log in "
    "again), then restart.");

// macOS: "No accelerometer HID device found. Apple Silicon MacBook required (M2+
// recommended)."
inline constexpr const char *noAccelerometerLog =
    "No accelerometer HID device found. A laptop with a built-in accelerometer (HID, IIO, "
    "evdev, HDAPS or applesmc) is required.";

// macOS: "No accelerometer found. Apple Silicon MacBook required."
inline constexpr const char *noAccelerometerReason = QT_TRANSLATE_NOOP(
    "GuidanceTexts", "No accelerometer found. A laptop with a built-in accelerometer is required.");

// macOS: "Failed to open HID manager: %d. May need sudo or elevated privileges." (said
// when the accelerometer is held by another program, where elevated privileges would not help)
inline constexpr const char *accelerometerInUseLog =
    "The accelerometer is in use by iio-sensor-proxy (the desktop's automatic screen "
    "rotation), which runs its buffer, and its driver refuses other reads meanwhile. Joltmate "
    "does not take it over: to use slap detection, stop iio-sensor-proxy (sudo systemctl stop "
    "iio-sensor-proxy), then restart the app.";

// macOS: "Cannot access accelerometer. The app may need elevated privileges (sudo)."
inline constexpr const char *accelerometerInUseReason = QT_TRANSLATE_NOOP(
    "GuidanceTexts",
    "The accelerometer is in use by iio-sensor-proxy (automatic screen rotation). Stop "
    "iio-sensor-proxy to use slap detection, then restart.");

} // namespace GuidanceTexts

// Settings window texts. Each Linux sentence keeps the role of the macOS one above it.
namespace GuidanceTexts {

// macOS: "Detects physical slaps on the MacBook via accelerometer."
inline constexpr const char *slapTriggerSubtitle =
    QT_TRANSLATE_NOOP("GuidanceTexts", "Detects physical slaps on the laptop via accelerometer.");

// macOS: "Toggles Mission Control's Show Desktop, revealing the desktop."
inline constexpr const char *showDesktopDescription = QT_TRANSLATE_NOOP(
    "GuidanceTexts", "Toggles the window manager's Show Desktop, revealing the desktop.");

// macOS: "Locks the screen immediately. Unlock with your password or Touch ID as usual."
inline constexpr const char *lockScreenDescription = QT_TRANSLATE_NOOP(
    "GuidanceTexts", "Locks the screen immediately. Unlock with your password as usual.");

// macOS: "AppleScript may need Accessibility or Automation permissions."
inline constexpr const char *appleScriptWarning =
    QT_TRANSLATE_NOOP("GuidanceTexts", "Scripts run as JavaScript, with your user's permissions.");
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

// Screenshots. On Linux the desktop's screenshot portal, not a privacy setting, decides.
namespace GuidanceTexts {

// macOS: "ScreenshotAction: Screen Recording permission not granted — requesting"
inline constexpr const char *screenshotPermissionLog =
    "ScreenshotAction: the desktop's screenshot permission is not granted — requesting";

// The failure of a refused capture, as the activity log and the notification say it.
inline constexpr const char *screenshotPermissionMissing =
    "The desktop did not allow the screenshot (its screenshot portal's permission)";

} // namespace GuidanceTexts

// The script action runs JavaScript: no text may call it AppleScript.
namespace GuidanceTexts {

// macOS: "AppleScript" (the action's title in the pickers, the panel and the log) and
// "Run AppleScript" (the handler's name)
// (in the action catalogue's translation context, where the other titles are)
inline constexpr const char *scriptActionTitle = QT_TRANSLATE_NOOP("ActionCatalog", "Run Script");

// macOS: "Run a script file or inline AppleScript text."
inline constexpr const char *scriptCardSubtitle =
    QT_TRANSLATE_NOOP("GuidanceTexts", "Run a script file or inline JavaScript text.");

// macOS: "No AppleScript is configured yet. Set one in the Actions tab."
inline constexpr const char *scriptNotConfigured =
    QT_TRANSLATE_NOOP("ActionCatalog", "No script is configured yet. Set one in the Actions tab.");

// macOS: "Triggered actions appear here, including Shell Script and AppleScript output."
inline constexpr const char *emptyLogsExplanation = QT_TRANSLATE_NOOP(
    "GuidanceTexts",
    "Triggered actions appear here, including shell script and JavaScript output.");

// macOS: "Saves a screenshot of every display to your Desktop. Requires Screen Recording
// permission."
inline constexpr const char *screenshotDescription = QT_TRANSLATE_NOOP(
    "GuidanceTexts", "Saves a screenshot of every display to your Desktop. On "
                     "Wayland the desktop asks once for its screenshot permission.");

} // namespace GuidanceTexts

// Welcome window texts. Window control on Linux is a property of the session, not a
// permission: the sentences say where to get it.
namespace GuidanceTexts {

// macOS: "Detect slaps and USB events on your Mac,\nthen trigger actions like Panic Mode,
// sound playback, or script execution."
inline constexpr const char *welcomeIntro = QT_TRANSLATE_NOOP(
    "GuidanceTexts",
    "Detect slaps and USB events on your laptop,\nthen trigger actions like Panic Mode, sound "
    "playback, or script execution.");

// macOS: "Required to hide windows in Panic Mode.\nClick the button below to open System
// Settings."
inline constexpr const char *accessibilityMissing = QT_TRANSLATE_NOOP(
    "GuidanceTexts",
    "Required to hide windows in Panic Mode.\nClick the button below to see which sessions "
    "allow it.");

// macOS: "Accessibility" (the permission row's title)
inline constexpr const char *windowControlTitle =
    QT_TRANSLATE_NOOP("GuidanceTexts", "Window control");

// macOS: "Open Accessibility Settings"
inline constexpr const char *windowControlHelpButton =
    QT_TRANSLATE_NOOP("GuidanceTexts", "Which Sessions Allow It");

// macOS: "Grant Accessibility permission above to continue."
inline constexpr const char *accessibilityFootnote = QT_TRANSLATE_NOOP(
    "GuidanceTexts", "Log in to a session that allows window control (see above) to continue.");

} // namespace GuidanceTexts
