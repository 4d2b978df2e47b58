// The one place that picks the window, desktop and screen facilities for the session.
#include "Platform/Linux/DisplaySession.h"
#include "Platform/Linux/PortalScreenCapture.h"
#include "Platform/Linux/QtScreenCapture.h"
#include "Platform/Linux/WaylandDesktop.h"
#include "Platform/Linux/WaylandWorkspace.h"
#include "Platform/Linux/X11Desktop.h"
#include "Platform/Linux/X11Workspace.h"
#include "Platform/Platform.h"

// The session string found by DisplaySession::wayland() is handed on to the Wayland class; without
// one the session is treated as X11. The three factories here ask the same question, so workspace,
// desktop and screen capture come from the same side.
std::shared_ptr<Workspace> Platform::createWorkspace()
{
    if (const std::optional<QString> session = DisplaySession::wayland())
        return std::make_shared<WaylandWorkspace>(*session);
    return std::make_shared<X11Workspace>();
}

std::shared_ptr<Desktop> Platform::createDesktop()
{
    if (const std::optional<QString> session = DisplaySession::wayland())
        return std::make_shared<WaylandDesktop>(*session);
    return std::make_shared<X11Desktop>();
}

std::shared_ptr<ScreenCapture> Platform::createScreenCapture()
{
    // Only the presence of a session matters here; its string is not passed on.
    if (DisplaySession::wayland())
        return std::make_shared<PortalScreenCapture>();
    return std::make_shared<QtScreenCapture>();
}
