/*
 * Opens an xcb connection, interns the atoms the window code needs, and sends messages and reads
 * properties over it. Requests go out in batches before their replies are collected, so a batch
 * costs one wait: intern() and takeAtom() do this for atoms, and requestProperty() and
 * takeProperty() let callers do it for window properties. sendRootMessage() only queues its event
 * and leaves the flush to the caller, while serverTime() and sendStartupInfo() flush themselves.
 * Those two share one helper window, created on first need and destroyed with the connection.
 */
#include "Platform/Linux/Windows/X11/X11Connection.h"

#include <cstdlib>
#include <cstring>

namespace {

xcb_intern_atom_cookie_t intern(xcb_connection_t *c, const char *name)
{
    // The 0 is only_if_exists: the server creates an atom it does not know yet instead of
    // answering with none.
    return xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
}

xcb_atom_t takeAtom(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

std::shared_ptr<X11Connection> X11Connection::open(QString *error)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *error = QStringLiteral("no X11 display: DISPLAY is not set");
        return nullptr;
    }
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    // xcb_connect() returns an object even on failure, and that object still has to be released
    // with xcb_disconnect().
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        *error = QStringLiteral("cannot connect to the X11 display %1")
                     .arg(qEnvironmentVariable("DISPLAY"));
        return nullptr;
    }
    std::shared_ptr<X11Connection> conn(new X11Connection);
    conn->m_screen = screen;

    // All the intern requests are queued before the first reply is awaited, which is why the whole
    // batch counts as one round trip below.
    xcb_intern_atom_cookie_t *ewmhCookies = xcb_ewmh_init_atoms(c, &conn->m_ewmh);
    const auto wmState = intern(c, "WM_STATE");
    const auto wmChangeState = intern(c, "WM_CHANGE_STATE");
    const auto gtkId = intern(c, "_GTK_APPLICATION_ID");
    const auto kdeFile = intern(c, "_KDE_NET_WM_DESKTOP_FILE");
    const auto leader = intern(c, "WM_CLIENT_LEADER");
    const auto startupBegin = intern(c, "_NET_STARTUP_INFO_BEGIN");
    const auto startup = intern(c, "_NET_STARTUP_INFO");
    const bool ewmhOk = xcb_ewmh_init_atoms_replies(&conn->m_ewmh, ewmhCookies, nullptr);
    conn->m_wmState = takeAtom(c, wmState);
    conn->m_wmChangeState = takeAtom(c, wmChangeState);
    conn->m_gtkApplicationId = takeAtom(c, gtkId);
    conn->m_kdeDesktopFile = takeAtom(c, kdeFile);
    conn->m_clientLeader = takeAtom(c, leader);
    conn->m_startupInfoBegin = takeAtom(c, startupBegin);
    conn->m_startupInfo = takeAtom(c, startup);
    conn->countRoundTrip();
    if (!ewmhOk) {
        // init_atoms_replies frees nothing on failure that we could use; drop the link.
        conn->m_ewmh.connection = nullptr;
        // With the pointer cleared, the destructor that runs on return skips its cleanup, so the
        // connection is closed once, here.
        xcb_disconnect(c);
        *error = QStringLiteral("cannot intern the EWMH atoms on the X11 display");
        return nullptr;
    }
    conn->m_root = conn->m_ewmh.screens[screen]->root;
    return conn;
}

X11Connection::~X11Connection()
{
    if (xcb_connection_t *c = m_ewmh.connection) {
        if (m_ownWindow != XCB_WINDOW_NONE)
            xcb_destroy_window(c, m_ownWindow);
        // Frees only what the EWMH helper allocated; the connection itself is closed by the next
        // call.
        xcb_ewmh_connection_wipe(&m_ewmh);
        xcb_disconnect(c);
    }
}

void X11Connection::sendRootMessage(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1,
                                    uint32_t d2)
{
    // Zeroed, so the two data words not set below go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    // The event goes to clients that selected either mask on the root window; the window manager
    // is the one holding substructure redirect.
    xcb_send_event(xcb(), 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

xcb_window_t X11Connection::ownWindow()
{
    if (m_ownWindow == XCB_WINDOW_NONE) {
        m_ownWindow = xcb_generate_id(xcb());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Input-only, one pixel, outside the screen and never mapped, so nothing appears. Property
        // changes are selected at creation because serverTime() waits for them.
        xcb_create_window(xcb(), XCB_COPY_FROM_PARENT, m_ownWindow, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
    }
    return m_ownWindow;
}

std::optional<xcb_timestamp_t> X11Connection::serverTime()
{
    if (isBroken())
        return std::nullopt;
    const xcb_window_t window = ownWindow();
    // Appending nothing still changes the property, and the notification carries the time.
    xcb_change_property(xcb(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    flush();
    countRoundTrip();
    // Reads and frees whatever was queued earlier until our notification arrives; a null event
    // means the connection failed, which ends the loop without a time.
    while (xcb_generic_event_t *event = xcb_wait_for_event(xcb())) {
        // The mask removes the bit that marks events sent by other clients. An error has type 0
        // and so never matches.
        const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                          reinterpret_cast<xcb_property_notify_event_t *>(event)->window == window;
        const xcb_timestamp_t time =
            ours ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
        std::free(event);
        if (ours)
            return time;
    }
    return std::nullopt;
}

void X11Connection::sendStartupInfo(const QByteArray &message)
{
    // The NUL is part of what is sent: a 20-byte message becomes 21 bytes and takes two events,
    // the second holding just the NUL. The zeroed event pads a short last chunk.
    const QByteArray text = message + '\0';
    const xcb_window_t window = ownWindow();
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? m_startupInfoBegin : m_startupInfo;
        const QByteArray chunk = text.mid(offset, 20);
        std::memcpy(event.data.data8, chunk.constData(), size_t(chunk.size()));
        xcb_send_event(xcb(), 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
    flush();
}

void X11Connection::drainEvents()
{
    // Polling returns null as soon as nothing is queued, so this never blocks.
    while (xcb_generic_event_t *event = xcb_poll_for_event(xcb()))
        std::free(event);
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t *c, xcb_window_t window,
                                          xcb_atom_t property)
{
    // The length is in 32-bit units, so one reply carries at most 16384 bytes of the value. The
    // first 0 keeps the property in place.
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
}

X11Property takeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    X11Property property;
    // An error, such as a vanished window, is discarded and leaves the reply null, which
    // isPresent() reports as absent.
    property.reply.reset(xcb_get_property_reply(c, cookie, nullptr));
    return property;
}

QList<uint32_t> X11Property::values32() const
{
    QList<uint32_t> values;
    if (!isPresent() || reply->format != 32)
        return values;
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 12 bytes give three values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values << data[i];
    return values;
}

std::optional<uint32_t> X11Property::first32() const
{
    const QList<uint32_t> values = values32();
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QList<QByteArray> X11Property::strings() const
{
    if (!isPresent() || reply->format != 8)
        return {};
    const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // A terminated list ends in an empty part: "a\0b\0" splits into "a", "b" and "", and the last
    // is dropped. An empty value likewise ends as an empty list.
    QList<QByteArray> parts = bytes.split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}
