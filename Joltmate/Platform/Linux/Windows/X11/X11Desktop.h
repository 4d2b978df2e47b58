#pragma once

#include "Platform/Desktop.h"

#include <memory>

class X11Connection;

// The EWMH "showing the desktop" mode: read _NET_SHOWING_DESKTOP from the root window and
// ask the window manager for the opposite.
class X11Desktop : public Desktop {
public:
    X11Desktop();
    ~X11Desktop() override;

    std::optional<QString> toggleShowingDesktop() override;

private:
    std::shared_ptr<X11Connection> m_connection;
};
