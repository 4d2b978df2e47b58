/*
 * Turns the window manager's client list into applications that can be listed, hidden, shown,
 * raised or opened. A listing reads the client list, sends the property requests of all its
 * windows before reading any reply, and groups the resulting windows into applications. Those
 * objects share the connection and the set of windows hidden here, so a window hidden through one
 * listing can be brought back through a later one. Their queue methods only write requests; the
 * callers flush, which lets one flush serve many applications. Opening first looks for a match
 * among the running applications and launches the program when there is none.
 */
#include "Platform/Linux/Windows/X11/X11Workspace.h"

#include "Platform/Linux/Windows/OwnIdentity.h"
#include "Platform/Linux/Windows/WindowGrouping.h"

#include "Platform/Linux/Windows/ApplicationLaunch.h"
#include "Platform/Linux/Windows/X11/X11Connection.h"
#include "Platform/Linux/Windows/X11/X11StartupNotification.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWorkspace, "com.joltmate.Workspace")

namespace {

constexpr uint32_t iconicState = 3; // ICCCM WM_STATE / WM_CHANGE_STATE

// The windows are a snapshot from the listing: hiding or showing does not update their iconified
// flags, so it takes a new listing to see the effect.
class X11Application : public RunningApplication {
public:
    X11Application(std::shared_ptr<X11Connection> connection,
                   std::shared_ptr<X11Workspace::HiddenWindows> hiddenByUs,
                   std::optional<QString> bundleID)
        : m_connection(std::move(connection)), m_hiddenByUs(std::move(hiddenByUs)),
          m_bundleID(std::move(bundleID))
    {}

    // One normal window that the taskbar may show is enough to make the application regular; one
    // that has only skip-taskbar windows or windows of other types is an accessory.
    ActivationPolicy activationPolicy() const override
    {
        for (const auto &w : windows)
            if (w.normal && !w.skipTaskbar)
                return ActivationPolicy::regular;
        return ActivationPolicy::accessory;
    }
    // One window that is not iconified makes this false; with no windows at all it is true.
    bool isHidden() const override
    {
        return std::all_of(windows.begin(), windows.end(),
                           [](const auto &w) { return w.iconified; });
    }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }

    // True means that the connection still stood after the flush, not that the window manager has
    // iconified anything yet.
    bool hide() override
    {
        if (m_connection->isBroken())
            return false;
        queueHide();
        m_connection->flush();
        return !m_connection->isBroken();
    }
    // Writes without flushing, so that hideEach() can queue several applications first. Windows
    // already iconified are neither asked for nor recorded, because a recorded window would come
    // back with the next unhide even if the user had minimised it.
    void queueHide()
    {
        for (const auto &w : windows) {
            if (w.iconified)
                continue;
            m_connection->sendRootMessage(w.id, m_connection->wmChangeState(), iconicState);
            m_hiddenByUs->insert(w.id);
        }
    }

    bool unhide() override
    {
        if (m_connection->isBroken())
            return false;
        queueUnhide();
        m_connection->flush();
        return !m_connection->isBroken();
    }
    void queueUnhide()
    {
        // Only what we hid comes back; an application we never hid (open app on a
        // minimised one) is shown whole.
        bool anyOurs = false;
        for (const auto &w : windows)
            anyOurs = anyOurs || m_hiddenByUs->contains(w.id);
        // A map request takes an iconified window back to normal state (ICCCM), and
        // clients that never take focus are shown that way too.
        for (const auto &w : windows) {
            // remove() tests and forgets in one step. With windows 1 and 2, of which only 1 was
            // hidden here, 1 is mapped and 2 is skipped. Once none of the windows is recorded, a
            // further unhide takes the other path and maps them all.
            if (anyOurs && !m_hiddenByUs->remove(w.id))
                continue;
            xcb_map_window(m_connection->xcb(), w.id);
            m_shown.insert(w.id);
        }
    }

    // An application without windows fails here, since there is nothing to raise.
    bool activate() override
    {
        if (m_connection->isBroken() || windows.isEmpty())
            return false;
        queueActivate();
        m_connection->flush();
        return !m_connection->isBroken();
    }
    void queueActivate()
    {
        if (windows.isEmpty())
            return;
        const X11Workspace::Window &main = frontWindow();
        // The map request goes first, so an iconified window is asked back to its normal state
        // before it is asked to become active. The server handles the requests of one connection
        // in order.
        xcb_map_window(m_connection->xcb(), main.id);
        // Source type OTHER marks a request made on the user's behalf rather than by an
        // application for its own window, which a window manager may treat more favourably.
        xcb_ewmh_request_change_active_window(m_connection->ewmh(), m_connection->screenNumber(),
                                              main.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    }

    // The list must not be empty: when no window qualifies, the first one is taken unchecked.
    const X11Workspace::Window &primaryWindow() const
    {
        for (const auto &w : windows)
            if (w.normal && !w.skipTaskbar)
                return w;
        return windows.first();
    }

    // The window to raise: the last one unhide showed (openbox activates each window it
    // takes out of the iconic state, so raising an earlier one races with those), else
    // one on screen, so that activating takes no window out of the state the user left.
    const X11Workspace::Window &frontWindow() const
    {
        // Searched backwards because queueUnhide() maps in list order, so the first match from the
        // end is the window mapped last.
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (it->normal && !it->skipTaskbar && m_shown.contains(it->id))
                return *it;
        for (const auto &w : windows)
            if (w.normal && !w.skipTaskbar && !w.iconified)
                return w;
        return primaryWindow();
    }

    // Looks at every window, since windows grouped by application id may belong to different
    // processes.
    bool ownsProcess(uint32_t pid) const
    {
        return std::any_of(windows.begin(), windows.end(),
                           [pid](const auto &w) { return w.pid == pid; });
    }

    QList<X11Workspace::Window> windows;

private:
    std::shared_ptr<X11Connection> m_connection;
    // Shared with the workspace and the applications of other listings, so it outlives this
    // snapshot.
    std::shared_ptr<X11Workspace::HiddenWindows> m_hiddenByUs;
    std::optional<QString> m_bundleID;
    // Windows mapped by queueUnhide() on this very object; the objects of a new listing start with
    // none, and frontWindow() then goes by the iconified flags.
    QSet<xcb_window_t> m_shown;
};

// The sources are tried in the order GTK, KDE, WM_CLASS, and an empty string counts as missing.
// Without a result, group() has to fall back on process, leader or window.
std::optional<QString> appIdOf(const X11Property &gtk, const X11Property &kde,
                               const QList<QByteArray> &wmClass)
{
    for (const X11Property *p : {&gtk, &kde}) {
        const QList<QByteArray> s = p->strings();
        if (!s.isEmpty() && !s.first().isEmpty()) {
            QString id = QString::fromUtf8(s.first());
            // "foo.desktop" and "foo" both give "foo", so the two spellings end up as one
            // application.
            if (id.endsWith(QLatin1String(".desktop")))
                id.chop(8);
            return id;
        }
    }
    // WM_CLASS holds the instance first and the class second; with only one string there is no
    // class to use as an id.
    if (wmClass.size() >= 2 && !wmClass.at(1).isEmpty())
        return QString::fromUtf8(wmClass.at(1));
    return std::nullopt;
}

} // namespace

// If the host name cannot be read it stays empty, and then only windows that name no machine can
// count as ours in group(). A failed connection is not final, as the listing calls try again.
X11Workspace::X11Workspace()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        m_hostName = host;
    ensureConnection();
}

X11Workspace::~X11Workspace() = default;

int X11Workspace::roundTrips() const
{
    return m_connection ? m_connection->roundTrips() : 0;
}

// A failed open leaves m_connection null, so the next call makes a new attempt. Applications from
// earlier listings keep the connection they were made with, which is why they check it for
// themselves.
bool X11Workspace::ensureConnection()
{
    if (m_connection && !m_connection->isBroken())
        return true;
    m_connection = X11Connection::open(&m_connectionError);
    if (!m_connection && !m_toldMissing) {
        // Once: the list is asked for on every panic run.
        qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(m_connectionError));
        m_toldMissing = true;
    }
    return m_connection != nullptr;
}

std::optional<QString> X11Workspace::ownBundleIdentifier() const
{
    return OwnIdentity::desktopFileId();
}

// Indexes into the cookies and replies of one window. requestWindows() has to list its requests in
// exactly this order, or takeWindows() would read one property as another.
enum { Pid, Class, Gtk, Kde, Type, State, WmState, Leader, Machine, PropertyCount };

// Requests that were sent but not yet read: cookies[i] belongs to ids[i], so the two lists must
// stay the same length and order.
struct X11Workspace::PendingWindows {
    QList<uint32_t> ids;
    QList<std::array<xcb_get_property_cookie_t, PropertyCount>> cookies;
};

// Dereferences the connection, so ensureConnection() must have succeeded before.
xcb_get_property_cookie_t X11Workspace::requestClientList()
{
    return requestProperty(m_connection->xcb(), m_connection->root(),
                           m_connection->ewmh()->_NET_CLIENT_LIST);
}

QList<uint32_t> X11Workspace::takeClientList(xcb_get_property_cookie_t cookie)
{
    const X11Property list = takeProperty(m_connection->xcb(), cookie);
    // The flag limits this to one log line in the life of the workspace, although the list is read
    // again for every listing.
    if (!list.isPresent() && !m_toldNoClientList) {
        // Without an EWMH window manager there is no list of applications to work on.
        qCCritical(lcWorkspace, "Workspace: the window manager publishes no _NET_CLIENT_LIST");
        m_toldNoClientList = true;
    }
    return list.values32();
}

// Only sends. For ten windows, ninety requests are made before the first reply is read, so more
// windows do not mean more waits.
X11Workspace::PendingWindows X11Workspace::requestWindows(const QList<uint32_t> &ids)
{
    X11Connection &x = *m_connection;
    xcb_connection_t *c = x.xcb();
    xcb_ewmh_connection_t *e = x.ewmh();
    PendingWindows pending;
    pending.ids = ids;
    pending.cookies.reserve(ids.size());
    for (const uint32_t id : ids) {
        const std::array<xcb_get_property_cookie_t, PropertyCount> batch{
            requestProperty(c, id, e->_NET_WM_PID),
            requestProperty(c, id, XCB_ATOM_WM_CLASS),
            requestProperty(c, id, x.gtkApplicationId()),
            requestProperty(c, id, x.kdeDesktopFile()),
            requestProperty(c, id, e->_NET_WM_WINDOW_TYPE),
            requestProperty(c, id, e->_NET_WM_STATE),
            requestProperty(c, id, x.wmState()),
            requestProperty(c, id, x.clientLeader()),
            requestProperty(c, id, XCB_ATOM_WM_CLIENT_MACHINE),
        };
        pending.cookies.append(batch);
    }
    return pending;
}

QList<X11Workspace::Window> X11Workspace::takeWindows(PendingWindows &pending)
{
    xcb_connection_t *c = m_connection->xcb();
    xcb_ewmh_connection_t *e = m_connection->ewmh();
    QList<Window> result;
    for (qsizetype i = 0; i < pending.ids.size(); ++i) {
        std::array<X11Property, PropertyCount> p;
        // Every reply is taken, even for a window that is dropped below: xcb would otherwise keep
        // the unread ones stored in the connection.
        for (int k = 0; k < PropertyCount; ++k)
            p[k] = takeProperty(c, pending.cookies[i][k]);
        // A window that vanished since the list was read answers nothing at all.
        if (!p[Class].reply && !p[Pid].reply && !p[Type].reply)
            continue;
        Window w;
        w.id = pending.ids[i];
        const QList<QByteArray> wmClass = p[Class].strings();
        // value() gives an empty array when WM_CLASS is missing or short, where at() would be out
        // of range.
        w.wmInstance = wmClass.value(0);
        w.wmClass = wmClass.value(1);
        w.appId = appIdOf(p[Gtk], p[Kde], wmClass);
        // 0 stands for an unknown process and makes group() look at the leader instead.
        w.pid = p[Pid].first32().value_or(0);
        w.leader = p[Leader].first32().value_or(XCB_WINDOW_NONE);
        w.clientMachine = p[Machine].strings().value(0);
        const QList<uint32_t> types = p[Type].values32();
        // A window that states no type counts as normal; otherwise simple clients would drop to
        // accessory.
        w.normal = types.isEmpty() || types.contains(e->_NET_WM_WINDOW_TYPE_NORMAL);
        const QList<uint32_t> states = p[State].values32();
        w.skipTaskbar = states.contains(e->_NET_WM_STATE_SKIP_TASKBAR);
        // Either sign is enough. A missing WM_STATE compares unequal to the iconic value, so such
        // a window is iconified only if the EWMH state says hidden.
        w.iconified =
            p[WmState].first32() == iconicState || states.contains(e->_NET_WM_STATE_HIDDEN);
        result << w;
    }
    return result;
}

RunningApplications X11Workspace::group(const QList<Window> &windows)
{
    const auto ownPid = uint32_t(getpid());
    const std::optional<QString> own = ownBundleIdentifier();
    // A copy, because the ids of our own windows are replaced before grouping.
    QList<Window> identified = windows;
    // The pid alone is no proof, since a client on another host can have the same number. The
    // machine must therefore match ours or be unnamed.
    for (Window &w : identified) {
        // Our own windows are known by process; a client without _NET_WM_PID is never
        // taken for ours.
        if (w.pid == ownPid && (w.clientMachine.isEmpty() || w.clientMachine == m_hostName))
            w.appId = own;
    }
    // Applications in the order of their oldest window.
    return groupByApplication<X11Application>(
        identified, [](const Window &w) { return w.appId; },
        [](const Window &w) {
            // The prefixes keep the kinds of number apart: process 42 and leader window 42 must
            // not fall into one group.
            if (w.pid != 0)
                return QStringLiteral("pid:%1").arg(w.pid);
            if (w.leader != XCB_WINDOW_NONE)
                return QStringLiteral("leader:%1").arg(w.leader);
            return QStringLiteral("window:%1").arg(w.id);
        },
        [this](const std::optional<QString> &appId) {
            return std::make_shared<X11Application>(m_connection, m_hiddenByUs, appId);
        },
        &X11Application::windows);
}

// Waits for the server twice, once for the client list and once for the properties of all windows
// together.
RunningApplications X11Workspace::runningApplications()
{
    if (!ensureConnection())
        return {};
    m_connection->drainEvents();
    const QList<uint32_t> ids = takeClientList(requestClientList());
    m_connection->countRoundTrip();
    // Windows that are gone can no longer be brought back.
    const QSet<xcb_window_t> managed(ids.begin(), ids.end());
    // The server can hand out an id again, and a leftover entry would make the new window look
    // like one hidden here. This comes before the early return, so an empty list clears the set.
    m_hiddenByUs->intersect(managed);
    if (ids.isEmpty())
        return {};
    PendingWindows pending = requestWindows(ids);
    const QList<Window> windows = takeWindows(pending);
    m_connection->countRoundTrip();
    return group(windows);
}

// The applications as X11Application, or an empty list when any came from elsewhere.
static QList<X11Application *> ownApplications(const RunningApplications &apps)
{
    QList<X11Application *> own;
    for (const auto &app : apps) {
        auto *x11 = dynamic_cast<X11Application *>(app.get());
        if (!x11)
            return {};
        own << x11;
    }
    return own;
}

QList<bool> X11Workspace::hideEach(const RunningApplications &apps)
{
    const QList<X11Application *> own = ownApplications(apps);
    // One application of another type leaves own empty and thus shorter than apps, and the base
    // class takes over the whole list. Two empty lists have equal size and go on with nothing to
    // queue.
    if (own.size() != apps.size() || !m_connection || m_connection->isBroken())
        return Workspace::hideEach(apps);
    // The requests of every application in one write.
    for (X11Application *app : own)
        app->queueHide();
    m_connection->flush();
    // All requests share one flush and so one result: three applications give three times true or
    // three times false.
    return QList<bool>(apps.size(), !m_connection->isBroken());
}

void X11Workspace::unhideAndActivateEach(const RunningApplications &apps)
{
    const QList<X11Application *> own = ownApplications(apps);
    if (own.size() != apps.size() || !m_connection || m_connection->isBroken())
        return Workspace::unhideAndActivateEach(apps);
    // Showing comes before activating, so that frontWindow() can pick a window just mapped. The
    // last application in the list also sends the last activation request.
    for (X11Application *app : own) {
        app->queueUnhide();
        app->queueActivate();
    }
    m_connection->flush();
}

// Makes a full listing and filters it. The comparison is case-sensitive, unlike the hints in
// openApplication(), and applications without an id never match.
RunningApplications X11Workspace::runningApplications(const QString &bundleIdentifier)
{
    RunningApplications matching;
    for (const auto &app : runningApplications())
        if (app->bundleIdentifier() == bundleIdentifier)
            matching << app;
    return matching;
}

// answers[i] belongs to bundleIdentifiers[i]; an identifier given twice gets two answers, each
// with application objects of its own.
QList<RunningApplications>
X11Workspace::lookUpRunningApplications(const QStringList &bundleIdentifiers)
{
    QList<RunningApplications> answers;
    if (bundleIdentifiers.isEmpty())
        return answers;
    if (!ensureConnection()) {
        // One empty answer per identifier keeps the result indexable like a successful one.
        answers.resize(bundleIdentifiers.size());
        return answers;
    }
    m_connection->drainEvents();
    // Each lookup keeps its own requests; only the waits are shared.
    QList<xcb_get_property_cookie_t> lists;
    // Three identifiers send three list requests here, and the loop below then reads the three
    // replies together.
    for (qsizetype i = 0; i < bundleIdentifiers.size(); ++i)
        lists << requestClientList();
    QList<QList<uint32_t>> ids;
    for (const auto cookie : std::as_const(lists))
        ids << takeClientList(cookie);
    m_connection->countRoundTrip();

    // The lists were read at one moment and name the same windows: ask each window's
    // properties once, and let every lookup take its own list's windows from them.
    QList<uint32_t> distinct;
    QSet<uint32_t> seen;
    // For the lists 1, 2 and 1, 2, 3 this gives 1, 2, 3: three windows are asked about instead of
    // five. The set answers the membership test, while the list keeps the order.
    for (const auto &list : std::as_const(ids))
        for (const uint32_t id : list)
            if (!seen.contains(id)) {
                seen.insert(id);
                distinct << id;
            }
    PendingWindows pending = requestWindows(distinct);
    QHash<uint32_t, Window> byId;
    for (const Window &w : takeWindows(pending))
        byId.insert(w.id, w);
    for (qsizetype i = 0; i < bundleIdentifiers.size(); ++i) {
        QList<Window> windows;
        // Windows that vanished before their properties were read have no entry in byId and are
        // left out; the rest keep the order of the client list.
        for (const uint32_t id : std::as_const(ids[i]))
            if (const auto it = byId.constFind(id); it != byId.constEnd())
                windows << *it;
        RunningApplications matching;
        // Grouping has to come before the filter, because only group() gives our own windows their
        // id.
        for (const auto &app : group(windows))
            if (app->bundleIdentifier() == bundleIdentifiers[i])
                matching << app;
        answers << matching;
    }
    m_connection->countRoundTrip();
    return answers;
}

// Ends in one of three ways: an error when the launch cannot be prepared, a running application
// brought to the front, or a new process started with a startup id when there is a connection.
QCoro::Task<OpenApplicationResult> X11Workspace::openApplication(QString path)
{
    QString error;
    const std::optional<ApplicationLaunch> launch = ApplicationLaunch::prepare(path, &error);
    if (!launch)
        co_return OpenApplicationResult{error};
    const QString &wmClassHint = launch->startupWMClass;

    // Already running: bring it to the front instead of starting a second instance.
    for (const auto &candidate : runningApplications()) {
        // The cast holds because group() creates every application in this listing as an
        // X11Application.
        auto *app = static_cast<X11Application *>(candidate.get());
        // Our own windows must not satisfy the request, whatever their class or id says.
        if (app->ownsProcess(uint32_t(getpid())))
            continue;
        bool same = false;
        for (const Window &w : std::as_const(app->windows)) {
            // A StartupWMClass decides alone and case-sensitively: the continue skips the looser
            // hints and the process check.
            if (!wmClassHint.isEmpty()) {
                // StartupWMClass names the class or the instance (startup notification).
                same = same || QString::fromUtf8(w.wmClass) == wmClassHint ||
                       QString::fromUtf8(w.wmInstance) == wmClassHint;
                continue;
            }
            // Without it, one sign on one window is enough. For the hint "foo", an application id
            // "Foo", a class "FOO" or an instance "foo" all match, and failing those the window's
            // process is compared with the program.
            for (const QString &hint : launch->idHints) {
                same = same ||
                       app->bundleIdentifier().value_or(QString()).compare(
                           hint, Qt::CaseInsensitive) == 0 ||
                       QString::fromUtf8(w.wmClass).compare(hint, Qt::CaseInsensitive) == 0 ||
                       QString::fromUtf8(w.wmInstance).compare(hint, Qt::CaseInsensitive) == 0;
            }
            same = same || launch->isProgramOf(w.pid);
        }
        if (same) {
            // The order matters: activate() prefers a window that unhide() has just shown.
            app->unhide();
            app->activate();
            co_return OpenApplicationResult{};
        }
    }

    QProcessEnvironment startup;
    // Without a connection the program is still started, only without a startup id.
    if (ensureConnection()) {
        const QByteArray id = X11StartupNotification::makeId(*m_connection, launch->program);
        // Only the announcement depends on startupNotify; the id goes into the environment either
        // way, so that the program can pass it on with its first window.
        if (launch->startupNotify)
            X11StartupNotification::announce(*m_connection, id, launch->displayName,
                                             launch->program);
        startup.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromUtf8(id));
    }
    co_return OpenApplicationResult{launch->start(path, startup)};
}
