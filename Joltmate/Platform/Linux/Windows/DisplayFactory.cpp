// The one place that picks the window, desktop and screen facilities for the session.
#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Screenshots/PortalScreenCapture.h"
#include "Platform/Linux/Screenshots/QtScreenCapture.h"
#include "Platform/Linux/Windows/Gnome/GnomeDesktop.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellIntegration.h"
#include "Platform/Linux/Windows/Gnome/GnomeWorkspace.h"
#include "Platform/Linux/Windows/KWin/KWinDesktop.h"
#include "Platform/Linux/Windows/KWin/KWinScripts.h"
#include "Platform/Linux/Windows/KWin/KWinWorkspace.h"
#include "Platform/Linux/Windows/Sway/SwayDesktop.h"
#include "Platform/Linux/Windows/Sway/SwayIpc.h"
#include "Platform/Linux/Windows/Sway/SwayWorkspace.h"
#include "Platform/Linux/Windows/Wayland/WaylandDesktop.h"
#include "Platform/Linux/Windows/Wayland/WaylandSession.h"
#include "Platform/Linux/Windows/Wayland/WaylandWorkspace.h"
#include "Platform/Linux/Windows/X11/X11Desktop.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <QCoroTask>

namespace {

// Chosen by what answers, not by the session's name: sway gives its children SWAYSOCK.
std::shared_ptr<SwayIpc> swayIpc(QString *error)
{
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return nullptr;
    return SwayIpc::connect(error);
}

// KWin is asked over the session bus only once that bus has answered within the buses'
// deadline: a stuck bus must not hold up the start. This runs before the event loop.
bool sessionBusAnswers()
{
    return QCoro::waitFor(DBusBuses::shared()->connect(DBusBuses::Bus::session)).bus.has_value();
}

// KWin on Wayland: its windows are reachable only through its scripting; on X11 the EWMH
// path serves it as any window manager.
std::shared_ptr<KWinScripts> kwinScripts(QString *error)
{
    if (!WaylandSession::describe() || !sessionBusAnswers())
        return nullptr;
    return KWinScripts::connect(error);
}

bool kwinOnWayland()
{
    QString error;
    return WaylandSession::describe() && sessionBusAnswers() && KWinScripts::isPresent(&error);
}

// GNOME Shell on Wayland: windows only through Joltmate's own Shell extension. Chosen
// whenever the Shell is there, so that an extension enabled later (or back after the lock
// screen) serves at once; until then each call says it does not answer.
std::shared_ptr<GnomeShellExtension> gnomeShell(QString *error)
{
    if (!WaylandSession::describe() || !sessionBusAnswers())
        return nullptr;
    return GnomeShellExtension::connect(error);
}

} // namespace

bool WaylandSession::hasWindowControl()
{
    // The compositor does not change within a session, and the welcome window asks every
    // 2 s: decided once.
    static const bool controlled = [] {
        QString error;
        return swayIpc(&error) != nullptr || kwinOnWayland();
    }();
    if (controlled)
        return true;
    // GNOME's extension may be enabled while Joltmate runs: asked each time.
    static const std::shared_ptr<GnomeShellExtension> gnome = [] {
        QString error;
        return gnomeShell(&error);
    }();
    QString error;
    return gnome && gnome->version(&error).has_value();
}

std::shared_ptr<Workspace> Platform::createWorkspace()
{
    QString error;
    if (std::shared_ptr<SwayIpc> ipc = swayIpc(&error))
        return std::make_shared<SwayWorkspace>(std::move(ipc));
    if (std::shared_ptr<KWinScripts> scripts = kwinScripts(&error))
        return std::make_shared<KWinWorkspace>(std::move(scripts));
    if (std::shared_ptr<GnomeShellExtension> extension = gnomeShell(&error))
        return std::make_shared<GnomeWorkspace>(std::move(extension));
    if (const std::optional<QString> session = WaylandSession::describe())
        return std::make_shared<WaylandWorkspace>(*session);
    return std::make_shared<X11Workspace>();
}

std::shared_ptr<Desktop> Platform::createDesktop()
{
    QString error;
    if (std::shared_ptr<SwayIpc> ipc = swayIpc(&error))
        return std::make_shared<SwayDesktop>(std::move(ipc));
    if (kwinOnWayland())
        return std::make_shared<KWinDesktop>();
    if (std::shared_ptr<GnomeShellExtension> extension = gnomeShell(&error))
        return std::make_shared<GnomeDesktop>(std::move(extension));
    if (const std::optional<QString> session = WaylandSession::describe())
        return std::make_shared<WaylandDesktop>(*session);
    return std::make_shared<X11Desktop>();
}

std::shared_ptr<DesktopIntegration> Platform::createDesktopIntegration()
{
    QString error;
    if (std::shared_ptr<GnomeShellExtension> extension = gnomeShell(&error))
        return std::make_shared<GnomeShellIntegration>(
            std::move(extension), Paths::resourcesDirectory() + QStringLiteral("/gnome-shell"),
            Paths::gnomeShellExtensionsDirectory());
    return nullptr;
}

bool Platform::desktopShowsTrayIcon()
{
    QString error;
    const std::shared_ptr<GnomeShellExtension> extension = gnomeShell(&error);
    return extension && extension->version(&error).has_value();
}

std::shared_ptr<ScreenCapture> Platform::createScreenCapture()
{
    if (WaylandSession::describe())
        return std::make_shared<PortalScreenCapture>();
    return std::make_shared<QtScreenCapture>();
}

QString Platform::windowControlDescription()
{
    QString error;
    if (const std::shared_ptr<SwayIpc> ipc = swayIpc(&error))
        return QStringLiteral("windows through %1's IPC").arg(ipc->compositorName());
    if (kwinOnWayland())
        return QStringLiteral("windows through KWin's scripting");
    QString gnomeError;
    if (const std::shared_ptr<GnomeShellExtension> extension = gnomeShell(&gnomeError)) {
        if (const std::optional<uint32_t> version = extension->version(&gnomeError))
            return QStringLiteral("windows through Joltmate's GNOME Shell extension %1")
                .arg(*version);
        return QStringLiteral("window control unavailable in this GNOME Shell session (%1)")
            .arg(gnomeError);
    }
    const QString unanswered =
        error.isEmpty() ? QString() : QStringLiteral(" (SWAYSOCK: %1)").arg(error);
    if (const std::optional<QString> session = WaylandSession::describe())
        return QStringLiteral("window control unavailable in this %1%2").arg(*session, unanswered);
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no window control (no display)") + unanswered;
    return QStringLiteral("windows through X11 (DISPLAY=%1)").arg(display) + unanswered;
}
