#include "Platform/Linux/Windows/X11/X11Permissions.h"

#include "Platform/Linux/Windows/Wayland/WaylandSession.h"

#include "Platform/Linux/Windows/X11/X11Connection.h"
#include "Platform/Platform.h"

#include <QGuiApplication>

X11Permissions::X11Permissions() = default;
X11Permissions::~X11Permissions() = default;

bool X11Permissions::canControlOtherWindows()
{
    // The same choice the workspace factory makes: in a Wayland session only a compositor
    // with a workspace of ours (sway, KWin) lets us control other windows.
    if (WaylandSession::describe())
        return WaylandSession::hasWindowControl();
    // The window manager may start or end while we run: reconnect after a broken link.
    if (!m_connection || m_connection->isBroken()) {
        QString error;
        m_connection = X11Connection::open(&error);
        if (!m_connection)
            return false;
    }
    xcb_connection_t *c = m_connection->xcb();
    xcb_ewmh_connection_t *ewmh = m_connection->ewmh();
    const X11Property check =
        takeProperty(c, requestProperty(c, m_connection->root(), ewmh->_NET_SUPPORTING_WM_CHECK));
    const std::optional<uint32_t> wmWindow = check.first32();
    if (!wmWindow)
        return false;
    // A window manager that died leaves its property behind; its check window then no
    // longer points at itself.
    const X11Property self =
        takeProperty(c, requestProperty(c, *wmWindow, ewmh->_NET_SUPPORTING_WM_CHECK));
    if (self.first32() != wmWindow)
        return false;
    const X11Property supported =
        takeProperty(c, requestProperty(c, m_connection->root(), ewmh->_NET_SUPPORTED));
    const QList<uint32_t> atoms = supported.values32();
    m_connection->drainEvents();
    return atoms.contains(ewmh->_NET_CLIENT_LIST) && atoms.contains(ewmh->_NET_ACTIVE_WINDOW);
}

AccelerometerDevice::Access X11Permissions::accelerometerAccess()
{
    if (!m_accelerometer)
        m_accelerometer = Platform::createAccelerometer();
    return m_accelerometer->checkAccess();
}

std::unique_ptr<Permissions> Platform::createPermissions()
{
    return std::make_unique<X11Permissions>();
}
