/*
 * Presents GNOME Shell's windows as running applications that can be hidden, shown and raised, and
 * opens applications by path. A listing arrives from the extension as a flat list, which group()
 * sorts into GnomeApplication objects; these send window ids back through the same extension. The
 * workspace and its applications share the set of window ids hidden by Joltmate, which outlives a
 * listing so that a later unhide knows what to restore. When listing fails, X11Workspace takes
 * over if DISPLAY is set. openApplication uses the same grouping to raise a running instance
 * before it starts a new one.
 */
#include "Platform/Linux/Windows/Gnome/GnomeWorkspace.h"

#include "Platform/Linux/Windows/ApplicationLaunch.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Linux/Windows/OwnIdentity.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace {

using Window = GnomeShellExtension::Window;

// The desktop-file id GNOME matched the window to; "window:N" is GNOME's stand-in for a
// window it matched to none.
QString trackedId(const Window &w)
{
    // ".desktop" is 8 characters: "editor.desktop" gives "editor", while "window:7" gives an empty
    // string, which the callers pass over.
    if (w.appId.endsWith(QLatin1String(".desktop")))
        return w.appId.chopped(8);
    return {};
}

// Takes the first name that is not empty, from GNOME's own match down to the window class.
// Nullopt, when all four are empty, makes group() fall back to the process id.
std::optional<QString> applicationId(const Window &w)
{
    for (const QString &id : {trackedId(w), w.gtkApplicationId, w.sandboxedAppId, w.wmClass})
        if (!id.isEmpty())
            return id;
    return std::nullopt;
}

// Dialogs, docks and the desktop fail the type test. Both activationPolicy and frontWindows rest
// on this.
bool isOrdinary(const Window &w)
{
    return w.type == GnomeShellExtension::normalType && !w.skipTaskbar;
}

// One application as it stood at one listing. Its windows are a snapshot: hide and unhide do not
// update the minimized flags, so a new listing is needed to see their effect. The extension and
// the hidden set are held by shared pointers and stay valid if this object outlives the workspace.
class GnomeApplication : public RunningApplication {
public:
    GnomeApplication(std::shared_ptr<GnomeShellExtension> extension,
                     std::shared_ptr<GnomeWorkspace::HiddenWindows> hiddenByUs,
                     std::optional<QString> bundleID)
        : m_extension(std::move(extension)), m_hiddenByUs(std::move(hiddenByUs)),
          m_bundleID(std::move(bundleID))
    {}

    // One ordinary window is enough for regular; an application with nothing but dialogs or
    // windows kept off the taskbar is an accessory.
    ActivationPolicy activationPolicy() const override
    {
        return std::any_of(windows.begin(), windows.end(), isOrdinary)
                   ? ActivationPolicy::regular
                   : ActivationPolicy::accessory;
    }
    // A single open window makes this false. An empty list would give true, but group() puts at
    // least one window into each application.
    bool isHidden() const override
    {
        return std::all_of(windows.begin(), windows.end(),
                           [](const Window &w) { return w.minimized; });
    }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }

    // Windows already minimised are neither sent nor recorded, which keeps unhide from restoring
    // them. With window 1 open and window 2 minimised, this sends and records 1, and unhide after
    // a later listing brings back 1 alone.
    bool hide() override
    {
        QList<quint64> ids;
        for (const Window &w : windows)
            if (!w.minimized)
                ids << w.id;
        if (ids.isEmpty())
            return false;
        QString error;
        const std::optional<QList<quint64>> done = m_extension->minimize(ids, &error);
        if (!done) {
            qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
            return false;
        }
        // The extension's answer is recorded, not the request: a window it did not change is not
        // ours to restore.
        for (quint64 id : *done)
            m_hiddenByUs->insert(id);
        return !done->isEmpty();
    }

    bool unhide() override
    {
        // Only what we hid comes back; an application we never hid is shown whole.
        const bool anyOurs = std::any_of(windows.begin(), windows.end(), [this](const Window &w) {
            return m_hiddenByUs->contains(w.id);
        });
        QList<quint64> ids;
        for (const Window &w : windows) {
            // remove() both tests and forgets, being true if the id was in the set. When one
            // window is ours, those that are not are skipped; when none is, the test stops at
            // anyOurs and each window goes through.
            if (anyOurs && !m_hiddenByUs->remove(w.id))
                continue;
            if (w.minimized)
                ids << w.id;
            // Lets a following activate() count these windows as on screen, although their
            // snapshot may still say minimised.
            m_shown.insert(w.id);
        }
        // Nothing to restore counts as success, whereas hide() answers false when it has nothing
        // to minimise.
        if (ids.isEmpty())
            return true;
        QString error;
        const std::optional<QList<quint64>> done = m_extension->unminimize(ids, &error);
        if (!done)
            qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
        return done && !done->isEmpty();
    }

    bool activate() override
    {
        if (windows.isEmpty())
            return false;
        QString error;
        const std::optional<quint64> raised = m_extension->activate(frontWindows(), &error);
        if (!raised)
            qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
        // 0 means that none of the ids exists any more; it counts as failure, but is not logged.
        return raised && *raised != 0;
    }

    // The ordinary windows on screen (or just shown), so that activating does not restore
    // a window the user left minimised; the extension raises the newest of them.
    QList<quint64> frontWindows() const
    {
        // With ordinary windows 4 (open) and 5 (minimised) and a dialog 6, the answer is 4. If 4
        // is minimised too and neither was just shown, it is 4 and 5. With the dialog alone it is
        // 6, so a non-empty application has something to raise.
        QList<quint64> shown, ordinary, all;
        for (const Window &w : windows) {
            all << w.id;
            if (!isOrdinary(w))
                continue;
            ordinary << w.id;
            if (!w.minimized || m_shown.contains(w.id))
                shown << w.id;
        }
        return !shown.isEmpty() ? shown : !ordinary.isEmpty() ? ordinary : all;
    }

    bool ownsProcess(uint32_t pid) const
    {
        return std::any_of(windows.begin(), windows.end(),
                           [pid](const Window &w) { return w.pid == pid; });
    }

    QList<Window> windows;

private:
    std::shared_ptr<GnomeShellExtension> m_extension;
    std::shared_ptr<GnomeWorkspace::HiddenWindows> m_hiddenByUs;
    std::optional<QString> m_bundleID;
    QSet<quint64> m_shown;
};

// StartupWMClass names the Wayland app_id or the X11 class; X11 classes are capitalised
// by convention and desktop files do not agree on it, so compare without case.
bool isSameApplication(const Window &w, const ApplicationLaunch &launch)
{
    const QStringList names{trackedId(w), w.gtkApplicationId, w.sandboxedAppId, w.wmClass};
    // Empty names are skipped, or a window without a sandboxedAppId would match an empty hint.
    const auto names_match = [&names](const QString &hint) {
        return std::any_of(names.begin(), names.end(), [&hint](const QString &name) {
            return !name.isEmpty() && name.compare(hint, Qt::CaseInsensitive) == 0;
        });
    };
    // A StartupWMClass settles the question alone: if no name equals it, neither the id hints nor
    // the process is tried.
    if (!launch.startupWMClass.isEmpty())
        return names_match(launch.startupWMClass);
    if (std::any_of(launch.idHints.begin(), launch.idHints.end(), names_match))
        return true;
    return launch.isProgramOf(w.pid);
}

} // namespace

GnomeWorkspace::GnomeWorkspace(std::shared_ptr<GnomeShellExtension> extension)
    : m_extension(std::move(extension))
{}

// Defined here, where X11Workspace is a complete type, as destroying m_xwayland needs.
GnomeWorkspace::~GnomeWorkspace() = default;

int GnomeWorkspace::roundTrips() const
{
    return m_extension->roundTrips();
}

// Gives the fallback for a failed listing, or nullptr without DISPLAY. The X11Workspace is made on
// first need and kept for later failures.
X11Workspace *GnomeWorkspace::xwayland(const QString &why)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    // Once: the list is asked for on every panic run.
    if (!m_toldFailure)
        qCCritical(lcWorkspace, "Workspace: cannot list GNOME Shell's windows: %s; %s",
                   qUtf8Printable(why),
                   display.isEmpty()
                       ? "no window can be hidden or raised"
                       : qUtf8Printable(QStringLiteral("only X11 windows (Xwayland, DISPLAY=%1) "
                                                       "can be hidden and raised, Wayland "
                                                       "windows cannot")
                                            .arg(display)));
    m_toldFailure = true;
    if (display.isEmpty())
        return nullptr;
    if (!m_xwayland)
        m_xwayland = std::make_unique<X11Workspace>();
    return m_xwayland.get();
}

RunningApplications GnomeWorkspace::runningApplications()
{
    QString error;
    const std::optional<QList<Window>> windows = m_extension->listWindows(&error);
    // Without DISPLAY there is no fallback either, and the caller gets an empty list; the reason
    // goes to the log.
    if (!windows) {
        X11Workspace *x11 = xwayland(error);
        return x11 ? x11->runningApplications() : RunningApplications();
    }
    return group(*windows);
}

// Needs a complete listing, because it also updates shared state: an id missing from windows is
// dropped from the hidden set, and unhide would no longer know that window as ours.
RunningApplications GnomeWorkspace::group(const QList<GnomeShellExtension::Window> &windows)
{
    // This listing worked, so the next failure is logged again.
    m_toldFailure = false;
    QSet<quint64> present;
    for (const Window &w : windows)
        present.insert(w.id);
    // Windows that are gone can no longer be brought back.
    m_hiddenByUs->intersect(present);

    RunningApplications apps;
    const auto ownPid = uint32_t(getpid());
    const std::optional<QString> own = ownBundleIdentifier();
    // Applications in the order GNOME made their first window.
    QHash<QString, std::shared_ptr<GnomeApplication>> byKey;
    for (const Window &w : windows) {
        // Our own windows are known by process id and take Joltmate's identity, whatever GNOME
        // matched them to.
        const std::optional<QString> id = w.pid == ownPid ? own : applicationId(w);
        // The prefixes keep an application with the id "42" apart from process 42. Two windows of
        // process 42 without an id share "pid:42" and become one application.
        const QString key = id ? QStringLiteral("id:") + *id : QStringLiteral("pid:%1").arg(w.pid);
        // A new key yields a null pointer, which marks an application's first window. The order
        // lives in apps, since QHash keeps none.
        auto &app = byKey[key];
        if (!app) {
            app = std::make_shared<GnomeApplication>(m_extension, m_hiddenByUs, id);
            apps << app;
        }
        app->windows << w;
    }
    return apps;
}

RunningApplications GnomeWorkspace::runningApplications(const QString &bundleIdentifier)
{
    return lookUpRunningApplications(QStringList{bundleIdentifier}).value(0);
}

QList<RunningApplications>
GnomeWorkspace::lookUpRunningApplications(const QStringList &bundleIdentifiers)
{
    // One listing for all identifiers: each listing is a round trip to the Shell.
    if (bundleIdentifiers.isEmpty())
        return {};
    return byIdentifier(runningApplications(), bundleIdentifiers);
}

std::optional<QString> GnomeWorkspace::ownBundleIdentifier() const
{
    return OwnIdentity::desktopFileId();
}

// path is taken by value so that the coroutine's frame holds its own copy across the co_await.
QCoro::Task<OpenApplicationResult> GnomeWorkspace::openApplication(QString path)
{
    QString error;
    // Prepared before the Shell is asked, so a path that cannot be launched ends here without a
    // round trip.
    const std::optional<ApplicationLaunch> launch = ApplicationLaunch::prepare(path, &error);
    if (!launch)
        co_return OpenApplicationResult{error};
    const std::optional<QList<Window>> windows = m_extension->listWindows(&error);
    if (!windows) {
        if (X11Workspace *x11 = xwayland(error))
            co_return co_await x11->openApplication(path);
        // With neither a listing nor X11, a running instance cannot be looked for, so the
        // application is started outright.
        co_return OpenApplicationResult{launch->start(path, QProcessEnvironment())};
    }

    // Already running: bring it to the front instead of starting a second instance.
    for (const auto &candidate : group(*windows)) {
        // group() puts nothing but GnomeApplication objects into the list, which makes this
        // static_cast valid.
        auto *app = static_cast<GnomeApplication *>(candidate.get());
        if (app->ownsProcess(uint32_t(getpid())))
            continue;
        const bool same =
            std::any_of(app->windows.begin(), app->windows.end(),
                        [&launch](const Window &w) { return isSameApplication(w, *launch); });
        // The first match ends the search. If it cannot be raised, the caller gets an error and no
        // second instance is started.
        if (same) {
            if (!app->activate())
                co_return OpenApplicationResult{
                    QStringLiteral("GNOME Shell did not activate %1").arg(launch->displayName)};
            co_return OpenApplicationResult{};
        }
    }
    co_return OpenApplicationResult{launch->start(path, QProcessEnvironment())};
}
