/*
 * Builds the full set of real platform objects, one from each factory it calls.
 */
#include "Platform/PlatformServices.h"

#include "Platform/Platform.h"

PlatformServices PlatformServices::system()
{
    // The values are positional and must follow the member order of the struct. Both clocks are
    // left out and stay null, which means real time.
    return PlatformServices{
        Platform::createAccelerometer(),   Platform::createDeviceRegistry(),
        Platform::createWorkspace(),       Platform::createOutputVolume(),
        Platform::createScreenCapture(),   Platform::createSessionLock(),
        Platform::createDesktop(),         Platform::createAudioOutput(),
        Platform::createScriptEngine(),    Platform::createSleepMonitor(),
        Platform::createProcessLauncher(), Platform::createLoginItem(),
        Platform::createDesktopNotifier(), Platform::createFileChooser(),
    };
}
