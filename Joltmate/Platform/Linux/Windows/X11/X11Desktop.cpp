/*
 * Flips the window manager's showing-desktop mode over a connection that is opened on first use,
 * kept for later calls and replaced once broken. A call reads the supported atoms and the current
 * mode from the root window, then sends the opposite mode as a root message. Success means that
 * the request went out, not that the window manager has acted on it.
 */
#include "Platform/Linux/Windows/X11/X11Desktop.h"

#include "Platform/Linux/Windows/X11/X11Connection.h"

X11Desktop::X11Desktop() = default;
X11Desktop::~X11Desktop() = default;

std::optional<QString> X11Desktop::toggleShowingDesktop()
{
    if (!m_connection || m_connection->isBroken()) {
        QString error;
        m_connection = X11Connection::open(&error);
        if (!m_connection)
            return error;
    }
    X11Connection &x = *m_connection;
    x.drainEvents();
    xcb_connection_t *c = x.xcb();
    xcb_ewmh_connection_t *e = x.ewmh();
    // Both requests go out before either reply is read, so the two properties share one wait.
    const auto supportedCookie = requestProperty(c, x.root(), e->_NET_SUPPORTED);
    const auto showingCookie = requestProperty(c, x.root(), e->_NET_SHOWING_DESKTOP);
    const X11Property supported = takeProperty(c, supportedCookie);
    const X11Property showing = takeProperty(c, showingCookie);
    x.countRoundTrip();
    if (!supported.values32().contains(e->_NET_SHOWING_DESKTOP))
        return QStringLiteral("the window manager does not support _NET_SHOWING_DESKTOP");

    // A missing property counts as not showing, so the request is then for 1.
    const bool isShowing = showing.first32().value_or(0) != 0;
    // With window None (as libxcb-ewmh sends it) some window managers ignore the request.
    x.sendRootMessage(x.root(), e->_NET_SHOWING_DESKTOP, isShowing ? 0 : 1);
    x.flush();
    if (x.isBroken())
        return QStringLiteral("the connection to the X11 display was lost");
    return std::nullopt;
}
