#pragma once

#include <memory>

class AccelerometerDevice;
class AudioOutput;
class Desktop;
class DesktopNotifier;
class DeviceRegistry;
class FileChooser;
class LoginItem;
class OutputVolume;
class ProcessLauncher;
class ScreenCapture;
class ScriptEngine;
class SessionLock;
class SettlingClock;
class SleepMonitor;
class Workspace;

// The platform objects the coordinator hands to its sources and handlers.
struct PlatformServices {
    std::shared_ptr<AccelerometerDevice> accelerometer;
    std::shared_ptr<DeviceRegistry> deviceRegistry;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<OutputVolume> outputVolume;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<SessionLock> sessionLock;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<AudioOutput> audioOutput;
    std::shared_ptr<ScriptEngine> scriptEngine;
    std::shared_ptr<SleepMonitor> sleepMonitor;
    std::shared_ptr<ProcessLauncher> processLauncher;
    std::shared_ptr<LoginItem> loginItem;
    // Failed runs are told through it; none: they are only logged.
    std::shared_ptr<DesktopNotifier> notifier;
    // The desktop's file chooser; none: the views show their own.
    std::shared_ptr<FileChooser> fileChooser;
    // Times the USB watcher's settling; none = real time.
    std::shared_ptr<SettlingClock> settlingClock = nullptr;
    // Times the end of "Test your slap" (its own alarm, apart from the settling's); none =
    // real time.
    std::shared_ptr<SettlingClock> slapTestClock = nullptr;

    // The real facilities of this system.
    static PlatformServices system();
};
