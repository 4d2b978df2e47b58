/*
 * Lists and controls the running applications of an X11 session, and opens new ones. A listing
 * reads the window manager's client list, fetches the properties of those windows in one batch and
 * groups the windows into X11Application objects by application id and owning process. These
 * objects are snapshots: they keep the window states read at that time and act on them through a
 * shared connection. Opening an application first looks for a match in a fresh listing and starts
 * a process when there is none. A broken connection is replaced at the next listing.
 */
#include "Platform/Linux/X11Workspace.h"

#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/X11Connection.h"
#include "Platform/Platform.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWorkspace, "com.joltmate.Workspace")

namespace {

constexpr uint32_t iconicState = 3; // ICCCM WM_STATE / WM_CHANGE_STATE

// One application as the last listing saw it. Its windows are not read again, so isHidden() still
// gives the old answer after hide() or unhide(); a new listing is needed to see the effect.
class X11Application : public RunningApplication {
public:
    X11Application(std::shared_ptr<X11Connection> connection, std::optional<QString> bundleID)
        : m_connection(std::move(connection)), m_bundleID(std::move(bundleID))
    {}

    ActivationPolicy activationPolicy() const override
    {
        // One normal window that shows in the taskbar is enough to make the application regular.
        // Docks, panels and programs with only skip-taskbar windows end up as accessory.
        for (const auto &w : windows)
            if (w.normal && !w.skipTaskbar)
                return ActivationPolicy::regular;
        return ActivationPolicy::accessory;
    }
    bool isHidden() const override
    {
        // True only when no window is left open; with two windows, one of them iconified, the
        // application is not hidden. An empty list would also count as hidden.
        return std::all_of(windows.begin(), windows.end(),
                           [](const auto &w) { return w.iconified; });
    }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }

    bool hide() override
    {
        if (m_connection->isBroken())
            return false;
        // A client message to the root window asks the window manager to iconify. Windows already
        // iconified at listing time are passed over.
        for (const auto &w : windows)
            if (!w.iconified)
                m_connection->sendRootMessage(w.id, m_connection->wmChangeState(), iconicState);
        m_connection->flush();
        // X requests are sent without waiting for an answer, so true means that the connection
        // survived the flush, not that the windows have changed yet.
        return !m_connection->isBroken();
    }

    bool unhide() override
    {
        if (m_connection->isBroken())
            return false;
        // A map request takes an iconified window back to normal state (ICCCM), and
        // clients that never take focus are shown that way too.
        for (const auto &w : windows)
            xcb_map_window(m_connection->xcb(), w.id);
        m_connection->flush();
        return !m_connection->isBroken();
    }

    bool activate() override
    {
        // The emptiness check must come before primaryWindow(), which takes the first element of
        // the list as its fallback.
        if (m_connection->isBroken() || windows.isEmpty())
            return false;
        const X11Workspace::Window &main = primaryWindow();
        // The window is mapped before it is made active, because an iconified window cannot take
        // the focus. Only the main window is raised this way; unhide() maps the others.
        xcb_map_window(m_connection->xcb(), main.id);
        xcb_ewmh_request_change_active_window(m_connection->ewmh(), m_connection->screenNumber(),
                                              main.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        m_connection->flush();
        return !m_connection->isBroken();
    }

    // Picks the first window a user would see in the taskbar, else simply the first. The list must
    // not be empty. The reference points into windows and lives as long as that list is unchanged.
    const X11Workspace::Window &primaryWindow() const
    {
        for (const auto &w : windows)
            if (w.normal && !w.skipTaskbar)
                return w;
        return windows.first();
    }

    // Filled by X11Workspace::runningApplications(), which adds a window right after creating the
    // object, so listed applications have at least one.
    QList<X11Workspace::Window> windows;
    // Zero when the window names no process.
    uint32_t pid = 0;

private:
    // Shared, so an application that outlives a reconnect keeps its old connection and its methods
    // report failure instead of using a freed one.
    std::shared_ptr<X11Connection> m_connection;
    std::optional<QString> m_bundleID;
};

// Takes the first non-empty id in the order GTK, KDE, WM_CLASS class. The suffix is cut so that
// "org.kde.kate.desktop" and "org.kde.kate" give the same id. The result is empty, not an empty
// string, when nothing names the application.
std::optional<QString> appIdOf(const X11Property &gtk, const X11Property &kde,
                               const QList<QByteArray> &wmClass)
{
    for (const X11Property *p : {&gtk, &kde}) {
        const QList<QByteArray> s = p->strings();
        if (!s.isEmpty() && !s.first().isEmpty()) {
            QString id = QString::fromUtf8(s.first());
            if (id.endsWith(QLatin1String(".desktop")))
                id.chop(8);
            return id;
        }
    }
    if (wmClass.size() >= 2 && !wmClass.at(1).isEmpty())
        return QString::fromUtf8(wmClass.at(1));
    return std::nullopt;
}

QString exePathOf(uint32_t pid)
{
    if (pid == 0)
        return {};
    // Resolves the link to the real executable. The path is empty when the process has already
    // gone, so callers must not compare two empty paths as equal.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

} // namespace

X11Workspace::X11Workspace()
{
    // The zero-filled buffer and the length one short of it keep the name terminated even if it is
    // cut off. On failure m_hostName stays empty.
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

// Called at the start of each listing, so a display connection that broke earlier is opened again
// here. The flag m_toldMissing is never cleared: after the first logged failure, later ones stay
// silent.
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
    const QString desktopFile = QGuiApplication::desktopFileName();
    if (!desktopFile.isEmpty())
        return desktopFile;
    return QStringLiteral("joltmate");
}

QList<X11Workspace::Window> X11Workspace::clientWindows()
{
    QList<Window> result;
    if (!ensureConnection())
        return result;
    X11Connection &x = *m_connection;
    x.drainEvents();
    xcb_connection_t *c = x.xcb();
    xcb_ewmh_connection_t *e = x.ewmh();

    // The list needs a round trip of its own, since the window ids must be known before their
    // properties can be requested.
    const X11Property list = takeProperty(c, requestProperty(c, x.root(), e->_NET_CLIENT_LIST));
    x.countRoundTrip();
    if (!list.isPresent() && !m_toldNoClientList) {
        // Without an EWMH window manager there is no list of applications to work on.
        qCCritical(lcWorkspace, "Workspace: the window manager publishes no _NET_CLIENT_LIST");
        m_toldNoClientList = true;
    }
    const QList<uint32_t> ids = list.values32();

    // Every property of every window in one pipelined batch: one wait for the server.
    enum { Pid, Class, Gtk, Kde, Type, State, WmState, Leader, Machine, Count };
    // Cookies stay parallel to ids, and within a batch the requests must stand in the order of the
    // enum, because replies are picked by that index. Twenty windows make 180 requests but still
    // one wait.
    QList<std::array<xcb_get_property_cookie_t, Count>> cookies;
    cookies.reserve(ids.size());
    for (const uint32_t id : ids) {
        const std::array<xcb_get_property_cookie_t, Count> batch{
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
        cookies.append(batch);
    }
    if (!ids.isEmpty())
        x.countRoundTrip();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        std::array<X11Property, Count> p;
        // All replies are taken before the window may be skipped; otherwise the unclaimed ones
        // would pile up in the connection.
        for (int k = 0; k < Count; ++k)
            p[k] = takeProperty(c, cookies[i][k]);
        // A window that vanished since the list was read answers nothing at all.
        if (!p[Class].reply && !p[Pid].reply && !p[Type].reply)
            continue;
        Window w;
        w.id = ids[i];
        const QList<QByteArray> wmClass = p[Class].strings();
        w.wmInstance = wmClass.value(0);
        w.wmClass = wmClass.value(1);
        w.appId = appIdOf(p[Gtk], p[Kde], wmClass);
        // Zero stands for an unknown process from here on, as X11Application::pid does.
        w.pid = p[Pid].first32().value_or(0);
        w.leader = p[Leader].first32().value_or(XCB_WINDOW_NONE);
        w.clientMachine = p[Machine].strings().value(0);
        const QList<uint32_t> types = p[Type].values32();
        // A window that states no type counts as normal, so older clients are not lost from the
        // regular applications.
        w.normal = types.isEmpty() || types.contains(e->_NET_WM_WINDOW_TYPE_NORMAL);
        const QList<uint32_t> states = p[State].values32();
        w.skipTaskbar = states.contains(e->_NET_WM_STATE_SKIP_TASKBAR);
        // Either sign is enough, since window managers differ in which one they set. A missing
        // WM_STATE compares unequal to iconicState.
        w.iconified =
            p[WmState].first32() == iconicState || states.contains(e->_NET_WM_STATE_HIDDEN);
        result << w;
    }
    return result;
}

RunningApplications X11Workspace::runningApplications()
{
    const QList<Window> windows = clientWindows();
    RunningApplications apps;
    if (windows.isEmpty())
        return apps;

    const auto ownPid = uint32_t(getpid());
    const std::optional<QString> own = ownBundleIdentifier();
    // Instances in the order of their oldest window.
    QHash<QString, std::shared_ptr<X11Application>> byKey;
    // Copied, because the id of our own windows is replaced below. Process numbers repeat across
    // machines, so a window from another host with our number is not ours; one that names no
    // machine is taken as local.
    for (Window w : windows) {
        // Our own windows are known by process; a client without _NET_WM_PID is never
        // taken for ours.
        const bool isOwn =
            w.pid == ownPid && (w.clientMachine.isEmpty() || w.clientMachine == m_hostName);
        if (isOwn)
            w.appId = own;
        // The best known owner: process, else client leader, else the window alone. The prefixes
        // keep process 42 apart from leader 42.
        const QString owner = w.pid != 0 ? QStringLiteral("pid:%1").arg(w.pid)
                              : w.leader != XCB_WINDOW_NONE
                                  ? QStringLiteral("leader:%1").arg(w.leader)
                                  : QStringLiteral("window:%1").arg(w.id);
        // Id and owner are joined by a control character, as in "firefox", separator, "pid:1234".
        // Two processes of one program therefore stay two instances, and one process with two ids
        // is split as well.
        const QString key = w.appId.value_or(QString()) + u'\x1f' + owner;
        // A reference to the slot in the hash: null for a new key, and filled in place below.
        auto &app = byKey[key];
        if (!app) {
            app = std::make_shared<X11Application>(m_connection, w.appId);
            app->pid = w.pid;
            apps << app;
        }
        app->windows << w;
    }
    return apps;
}

RunningApplications X11Workspace::runningApplications(const QString &bundleIdentifier)
{
    RunningApplications matching;
    // An application without an id never matches, not even an empty bundleIdentifier.
    for (const auto &app : runningApplications())
        if (app->bundleIdentifier() == bundleIdentifier)
            matching << app;
    return matching;
}

// The path is taken by value, so the coroutine holds its own copy. A result without a message
// means success.
QCoro::Task<OpenApplicationResult> X11Workspace::openApplication(QString path)
{
    const QFileInfo info(path);
    QStringList command;
    QString workingDirectory;
    // What identifies the application among running windows.
    QString wmClassHint;
    QStringList idHints;
    if (path.endsWith(QLatin1String(".desktop"))) {
        QString error;
        const std::optional<DesktopEntry> entry = DesktopEntry::load(path, &error);
        if (!entry)
            co_return OpenApplicationResult{error};
        const std::optional<QStringList> line =
            DesktopEntry::commandLine(entry->exec, entry->icon, entry->name, path, &error);
        if (!line)
            co_return OpenApplicationResult{error};
        command = *line;
        // Debian's alternative for "the user's terminal"; without one the program runs bare.
        const QString terminal =
            QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (entry->terminal && !terminal.isEmpty())
            command = QStringList{terminal, QStringLiteral("-e")} + command;
        workingDirectory = entry->path;
        wmClassHint = entry->startupWMClass;
        idHints << entry->id;
    } else {
        if (!info.exists())
            co_return OpenApplicationResult{
                QStringLiteral("The file “%1” does not exist.").arg(path)};
        if (!info.isFile() || !info.isExecutable())
            co_return OpenApplicationResult{
                QStringLiteral("“%1” is not an application.").arg(path)};
        command << info.absoluteFilePath();
        idHints << info.fileName();
    }

    // What remains in command after this are the arguments alone.
    QString program = command.takeFirst();
    // A bare name is searched for in PATH; one with a slash is used as it is.
    if (!program.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            co_return OpenApplicationResult{
                QStringLiteral("The program “%1” of “%2” cannot be found.").arg(program, path)};
        program = found;
    }
    // Links are resolved here as in exePathOf(), so that both sides of the comparison below name
    // the real file.
    const QString programPath = QFileInfo(program).canonicalFilePath();

    // Already running: bring it to the front instead of starting a second instance.
    for (const auto &candidate : runningApplications()) {
        // Holds because runningApplications() creates nothing but X11Application objects.
        auto *app = static_cast<X11Application *>(candidate.get());
        const auto &w = app->primaryWindow();
        bool same = false;
        // A StartupWMClass decides alone and must match exactly. Without it, id, class and
        // instance are compared regardless of case, so "Firefox" finds "firefox", and the
        // executable's path is the last resort.
        if (!wmClassHint.isEmpty()) {
            same = QString::fromUtf8(w.wmClass) == wmClassHint;
        } else {
            for (const QString &hint : std::as_const(idHints)) {
                same = same ||
                       app->bundleIdentifier().value_or(QString()).compare(
                           hint, Qt::CaseInsensitive) == 0 ||
                       QString::fromUtf8(w.wmClass).compare(hint, Qt::CaseInsensitive) == 0 ||
                       QString::fromUtf8(w.wmInstance).compare(hint, Qt::CaseInsensitive) == 0;
            }
            same = same || (!programPath.isEmpty() && exePathOf(app->pid) == programPath);
        }
        // Our own process is left out, so opening Joltmate's own file starts a new process. The
        // first match ends the search.
        if (same && app->pid != uint32_t(getpid())) {
            app->unhide();
            app->activate();
            co_return OpenApplicationResult{};
        }
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(command);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // Nothing of ours leaks into the application, and it outlives us.
    process.setStandardInputFile(QProcess::nullDevice());
    // Returns once the program is started, without waiting for a window.
    if (!process.startDetached())
        co_return OpenApplicationResult{
            QStringLiteral("“%1” could not be launched: %2").arg(path, process.errorString())};
    co_return OpenApplicationResult{};
}

std::shared_ptr<Workspace> Platform::createWorkspace()
{
    return std::make_shared<X11Workspace>();
}
