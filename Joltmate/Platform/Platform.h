#pragma once

#include <memory>

// The one place that picks the implementation of each platform facility. Product code
// receives these objects through its constructors; tests pass fakes instead.
class AccelerometerDevice;
class AudioOutput;
class Desktop;
class DeviceRegistry;
class OutputVolume;
class ProcessLauncher;
class ScreenCapture;
class ScriptEngine;
class SessionLock;
class Workspace;

namespace Platform {

std::shared_ptr<AudioOutput> createAudioOutput();
std::shared_ptr<ScriptEngine> createScriptEngine();
std::shared_ptr<ProcessLauncher> createProcessLauncher();
std::shared_ptr<Workspace> createWorkspace();
std::shared_ptr<OutputVolume> createOutputVolume();
std::shared_ptr<ScreenCapture> createScreenCapture();
std::shared_ptr<SessionLock> createSessionLock();
std::shared_ptr<Desktop> createDesktop();
std::shared_ptr<AccelerometerDevice> createAccelerometer();
std::shared_ptr<DeviceRegistry> createDeviceRegistry();

} // namespace Platform
