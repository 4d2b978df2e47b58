#pragma once

#include <QString>

#include <optional>

// Which kind of graphical session this process runs in. In a Wayland session an X11
// connection (through Xwayland) sees only the Xwayland windows, and a grab of the screens
// comes back empty, so the window and screen facilities take other paths there.
namespace WaylandSession {

// A description naming the Wayland session ("Wayland session (WAYLAND_DISPLAY=wayland-1)"),
// or nullopt when this is not one: Qt's platform is "wayland", WAYLAND_DISPLAY is set,
// or the login manager's XDG_SESSION_TYPE says "wayland".
std::optional<QString> describe();

// Whether a workspace of ours controls windows in this Wayland session: sway's IPC or
// KWin's scripting answers. Decided where the workspace is chosen (DisplayFactory.cpp).
bool hasWindowControl();

} // namespace WaylandSession
