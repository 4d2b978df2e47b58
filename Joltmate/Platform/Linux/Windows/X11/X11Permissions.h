#pragma once

#include "Platform/Permissions.h"

#include <memory>

class X11Connection;

// Window control needs an X11 display whose window manager speaks EWMH (the workspace
// lists clients through _NET_CLIENT_LIST and activates through _NET_ACTIVE_WINDOW). A
// Wayland session's own windows are out of reach of an X11 client, so it is not trusted.
class X11Permissions : public Permissions {
public:
    X11Permissions();
    ~X11Permissions() override;

    bool canControlOtherWindows() override;
    AccelerometerDevice::Access accelerometerAccess() override;

private:
    std::shared_ptr<X11Connection> m_connection;
    std::shared_ptr<AccelerometerDevice> m_accelerometer;
};
