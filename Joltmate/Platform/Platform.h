#pragma once

#include <QString>

#include <memory>
#include <optional>

// The one place that picks the implementation of each platform facility. Product code
// receives these objects through its constructors; tests pass fakes instead.
class AccelerometerDevice;
class AccessGrant;
class AudioOutput;
class Desktop;
class DesktopNotifier;
class DesktopIntegration;
class DeviceRegistry;
class FeedFetch;
class FileChooser;
class InstanceGuard;
class LoginItem;
class OutputVolume;
class Permissions;
class ProcessLauncher;
class ScreenCapture;
class ScriptEngine;
class SessionLock;
class SleepMonitor;
class Workspace;
class WindowList;

namespace Platform {

std::shared_ptr<AudioOutput> createAudioOutput();
std::shared_ptr<ScriptEngine> createScriptEngine();
std::shared_ptr<ProcessLauncher> createProcessLauncher();
std::shared_ptr<Workspace> createWorkspace();
std::shared_ptr<OutputVolume> createOutputVolume();
std::shared_ptr<ScreenCapture> createScreenCapture();
std::shared_ptr<SessionLock> createSessionLock();
std::shared_ptr<Desktop> createDesktop();
std::shared_ptr<DesktopNotifier> createDesktopNotifier();
std::shared_ptr<FileChooser> createFileChooser();
std::shared_ptr<AccelerometerDevice> createAccelerometer();
std::shared_ptr<DeviceRegistry> createDeviceRegistry();
std::unique_ptr<InstanceGuard> createInstanceGuard();
std::shared_ptr<LoginItem> createLoginItem();
std::shared_ptr<SleepMonitor> createSleepMonitor();
// Which window and desktop facility createWorkspace() and createDesktop() pick, for the
// start line.
QString windowControlDescription();
// What the user turns on so that the workspace reaches other windows (GNOME Shell's
// extension); null where the session needs nothing of the kind.
std::shared_ptr<DesktopIntegration> createDesktopIntegration();
// Whether the desktop itself shows Joltmate's icon where no tray exists (GNOME Shell's
// top bar, through Joltmate's extension) and asks for the panel through the instance guard.
bool desktopShowsTrayIcon();
// The update feed's transport; what to make of the feed is FeedUpdater's.
std::unique_ptr<FeedFetch> createFeedFetch();
std::unique_ptr<Permissions> createPermissions();
// Access to the accelerometer, granted through pkexec and a helper of ours.
std::shared_ptr<AccessGrant> createAccessGrant();
// The running QGuiApplication's windows.
std::unique_ptr<WindowList> createWindowList();
// When the session bus did not answer the instance claim, keeps Qt's own users of it (the
// tray icon, the accessibility bridge) from waiting on it; the reason when it did so. Call
// right after the claim.
std::optional<QString> keepQtOffUnansweredSessionBus();

// First thing in main(), while the process has one thread: sets what our libraries read
// from the environment (the media backend, HOME when the login left it out). glibc's
// setenv is not safe beside another thread's getenv, so nothing sets variables later.
void setOwnVariables();

} // namespace Platform
