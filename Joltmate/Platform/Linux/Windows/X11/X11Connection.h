#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>
#include <optional>

// One private connection to the X server with the EWMH atoms interned; shared by the
// objects of one facility, used from the main thread only.
class X11Connection {
public:
    // Nullptr with *error set when there is no display or the server cannot be reached.
    static std::shared_ptr<X11Connection> open(QString *error);
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    xcb_connection_t *xcb() const { return m_ewmh.connection; }
    xcb_ewmh_connection_t *ewmh() { return &m_ewmh; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screen; }
    bool isBroken() const { return xcb_connection_has_error(xcb()) != 0; }

    xcb_atom_t wmState() const { return m_wmState; }
    xcb_atom_t wmChangeState() const { return m_wmChangeState; }
    xcb_atom_t gtkApplicationId() const { return m_gtkApplicationId; }
    xcb_atom_t kdeDesktopFile() const { return m_kdeDesktopFile; }
    xcb_atom_t clientLeader() const { return m_clientLeader; }

    // Counts every wait for the server's replies; a batch of pipelined requests counts once.
    int roundTrips() const { return m_roundTrips; }
    void countRoundTrip() { ++m_roundTrips; }

    // Sends a 32-bit client message to the root window, as window managers expect for
    // requests about a client (or about the root itself).
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1 = 0,
                         uint32_t d2 = 0);
    void flush() { xcb_flush(xcb()); }
    // The server's current time, read from a property change on a window of ours (one
    // round trip); nullopt when the connection is broken.
    std::optional<xcb_timestamp_t> serverTime();
    // Sends a startup-notification message (_NET_STARTUP_INFO_BEGIN, then
    // _NET_STARTUP_INFO, 20 bytes each, NUL-terminated) from a window of ours.
    void sendStartupInfo(const QByteArray &message);
    // Only our own helper window selects events, but errors of requests to vanished
    // windows are queued as events too: drop them so they do not pile up.
    void drainEvents();

private:
    X11Connection() = default;
    xcb_window_t ownWindow();

    xcb_ewmh_connection_t m_ewmh{};
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screen = 0;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t m_gtkApplicationId = XCB_ATOM_NONE;
    xcb_atom_t m_kdeDesktopFile = XCB_ATOM_NONE;
    xcb_atom_t m_clientLeader = XCB_ATOM_NONE;
    xcb_atom_t m_startupInfoBegin = XCB_ATOM_NONE;
    xcb_atom_t m_startupInfo = XCB_ATOM_NONE;
    xcb_window_t m_ownWindow = XCB_WINDOW_NONE;
    int m_roundTrips = 0;
};

// A property reply owned for its lifetime; empty when the window or property is gone.
struct X11Property {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply{nullptr, &free};

    bool isPresent() const { return reply && reply->format != 0; }
    QList<uint32_t> values32() const;
    // Strings split at NUL, as WM_CLASS and friends store them.
    QList<QByteArray> strings() const;
    std::optional<uint32_t> first32() const;
};

xcb_get_property_cookie_t requestProperty(xcb_connection_t *c, xcb_window_t window,
                                          xcb_atom_t property);
X11Property takeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie);
