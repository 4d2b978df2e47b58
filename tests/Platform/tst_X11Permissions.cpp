// Window control is trusted on the rig's X server with openbox (EWMH), and not once the
// window manager's check window is stale or there is no display.
#include "Platform/Linux/Windows/X11/X11Permissions.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

namespace {

// Blocks for the server's reply. The 0 after the connection asks the server to create a name it
// does not know, so XCB_ATOM_NONE comes back only when the request itself fails. The reply is
// allocated by xcb and must be freed here; free() accepts null.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Reads at most one 32-bit unit. A property that is missing or not of type WINDOW yields no 4-byte
// value and so gives 0, which is no valid window id.
uint32_t rootWindowProperty(xcb_connection_t *c, xcb_window_t root, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    uint32_t value = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

void setRootWindowProperty(xcb_connection_t *c, xcb_window_t root, xcb_atom_t property,
                           uint32_t value)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_WINDOW, 32, 1, &value);
    // The change is only queued until something flushes it. Waiting for any reply does so, and as
    // the server handles one connection's requests in order, the new value is in place before this
    // returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

class X11PermissionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
                 "needs the rig's X server: NEEDS x11 (Debian packages xvfb, openbox)");
    }

    void trustedWithAnEwmhWindowManager()
    {
        X11Permissions permissions;
        QVERIFY(permissions.canControlOtherWindows());
    }

    // A window manager that died leaves its property on the root window: asked afresh,
    // the answer follows.
    void staleWindowManagerIsNotTrusted()
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
        const uint32_t wm = rootWindowProperty(c, root, check);
        QVERIFY(wm != 0);
        // The orphan exists but has no check property of its own, whereas EWMH wants the named
        // window to point to itself. It is never mapped, so the window manager does not manage it.
        const xcb_window_t orphan = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, orphan, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // One object is asked three times, so an answer remembered from the first call would fail
        // the second check.
        X11Permissions permissions;
        QVERIFY(permissions.canControlOtherWindows());
        setRootWindowProperty(c, root, check, orphan);
        QVERIFY(!permissions.canControlOtherWindows());
        // The root window is shared by all clients of the server, so the real value has to go back
        // for whatever runs next.
        setRootWindowProperty(c, root, check, wm);
        QVERIFY(permissions.canControlOtherWindows());
        xcb_disconnect(c);
    }

    void noDisplayIsNotTrusted()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        X11Permissions permissions;
        QVERIFY(!permissions.canControlOtherWindows());
        qputenv("DISPLAY", display);
    }
};

// No QGuiApplication is created, so Qt itself opens no display and the tests are free to remove
// DISPLAY.
QTEST_GUILESS_MAIN(X11PermissionsTest)
#include "tst_X11Permissions.moc"
