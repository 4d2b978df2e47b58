#include "Platform/Linux/Windows/KWin/KWinWorkspace.h"

#include "Platform/Linux/Windows/OwnIdentity.h"
#include "Platform/Linux/Windows/WindowGrouping.h"

#include "Platform/Linux/Windows/ApplicationLaunch.h"
#include "Platform/Linux/Windows/KWin/KWinScripts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QLoggingCategory>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace {

using Window = KWinWorkspace::Window;

// The scripts see `request` and end with answer(value). KWin 5.27's scripting names a
// window a client.
const QString listScript = QStringLiteral(R"js(
var windows = [];
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    var c = clients[i];
    windows.push({id: c.internalId.toString(), desktopFile: c.desktopFileName,
                  resourceClass: c.resourceClass, resourceName: c.resourceName, pid: c.pid,
                  normal: c.normalWindow, skipTaskbar: c.skipTaskbar, minimized: c.minimized,
                  minimizable: c.minimizable});
}
answer(windows);
)js");

// request.ids: the windows; request.minimize: the state to set. Answers the ids changed.
const QString minimizeScript = QStringLiteral(R"js(
var done = [];
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    var c = clients[i];
    if (request.ids.indexOf(c.internalId.toString()) < 0)
        continue;
    if (request.minimize && !c.minimizable)
        continue;
    c.minimized = request.minimize;
    done.push(c.internalId.toString());
}
answer(done);
)js");

// request.id: the window to make active; answers whether it exists.
const QString activateScript = QStringLiteral(R"js(
var found = false;
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    if (clients[i].internalId.toString() === request.id) {
        clients[i].minimized = false;
        workspace.activeClient = clients[i];
        found = true;
    }
}
answer([found]);
)js");

// request.steps, in order: {ids: windows to restore, activate: the window to make active
// or ""}. Answers the ids restored. One script for a whole panic restore.
const QString restoreScript = QStringLiteral(R"js(
var byId = {};
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i)
    byId[clients[i].internalId.toString()] = clients[i];
var done = [];
for (var s = 0; s < request.steps.length; ++s) {
    var step = request.steps[s];
    for (var k = 0; k < step.ids.length; ++k) {
        var c = byId[step.ids[k]];
        if (c === undefined)
            continue;
        c.minimized = false;
        done.push(step.ids[k]);
    }
    var front = byId[step.activate];
    if (front !== undefined) {
        front.minimized = false;
        workspace.activeClient = front;
    }
}
answer(done);
)js");

QStringList runMinimize(KWinScripts &scripts, const QStringList &ids, bool minimized)
{
    if (ids.isEmpty())
        return {};
    QString error;
    const std::optional<QJsonDocument> done =
        scripts.run(minimizeScript,
                    QJsonObject{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)},
                                {QStringLiteral("minimize"), minimized}},
                    &error);
    if (!done) {
        qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
        return {};
    }
    QStringList changed;
    for (const QJsonValue &id : done->array())
        changed << id.toString();
    return changed;
}

class KWinApplication : public RunningApplication {
public:
    KWinApplication(std::shared_ptr<KWinScripts> scripts,
                    std::shared_ptr<KWinWorkspace::HiddenWindows> hiddenByUs,
                    std::optional<QString> bundleID)
        : m_scripts(std::move(scripts)), m_hiddenByUs(std::move(hiddenByUs)),
          m_bundleID(std::move(bundleID))
    {}

    ActivationPolicy activationPolicy() const override
    {
        for (const Window &w : windows)
            if (w.normal && !w.skipTaskbar)
                return ActivationPolicy::regular;
        return ActivationPolicy::accessory;
    }
    bool isHidden() const override
    {
        return std::all_of(windows.begin(), windows.end(),
                           [](const Window &w) { return w.minimized; });
    }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }

    bool hide() override { return takeHidden(runMinimize(*m_scripts, toHide(), true)); }

    // The windows hide() minimises, and what it makes of KWin's answer.
    QStringList toHide() const
    {
        QStringList ids;
        for (const Window &w : windows)
            if (!w.minimized)
                ids << w.id;
        return ids;
    }
    bool takeHidden(const QStringList &done)
    {
        bool any = false;
        for (const Window &w : windows)
            if (done.contains(w.id)) {
                m_hiddenByUs->insert(w.id);
                any = true;
            }
        return any;
    }

    bool unhide() override
    {
        const QStringList ids = toUnhide();
        return ids.isEmpty() || !runMinimize(*m_scripts, ids, false).isEmpty();
    }

    // The windows unhide() restores, forgetting them as ours.
    QStringList toUnhide()
    {
        // Only what we hid comes back; an application we never hid is shown whole.
        const bool anyOurs = std::any_of(windows.begin(), windows.end(), [this](const Window &w) {
            return m_hiddenByUs->contains(w.id);
        });
        QStringList ids;
        for (const Window &w : windows) {
            if (anyOurs && !m_hiddenByUs->remove(w.id))
                continue;
            if (w.minimized)
                ids << w.id;
            m_shown.insert(w.id);
        }
        return ids;
    }

    bool activate() override
    {
        if (windows.isEmpty())
            return false;
        QString error;
        const std::optional<QJsonDocument> found = m_scripts->run(
            activateScript, QJsonObject{{QStringLiteral("id"), frontWindow().id}}, &error);
        return found && found->array().at(0).toBool();
    }

    // One on screen (or just shown), so that activating does not restore a window the
    // user left minimised.
    const Window &frontWindow() const
    {
        for (const Window &w : windows)
            if (w.normal && !w.skipTaskbar && (!w.minimized || m_shown.contains(w.id)))
                return w;
        for (const Window &w : windows)
            if (w.normal && !w.skipTaskbar)
                return w;
        return windows.first();
    }

    bool ownsProcess(uint32_t pid) const
    {
        return std::any_of(windows.begin(), windows.end(),
                           [pid](const Window &w) { return w.pid == pid; });
    }

    QList<Window> windows;

private:
    std::shared_ptr<KWinScripts> m_scripts;
    std::shared_ptr<KWinWorkspace::HiddenWindows> m_hiddenByUs;
    std::optional<QString> m_bundleID;
    QSet<QString> m_shown;
};

// KWin reports X11 classes in lower case ("xterm" for XTerm) while desktop files name them
// as the client sets them: StartupWMClass is compared without case, as the hints are.
bool isSameApplication(const Window &w, const ApplicationLaunch &launch)
{
    const QString appId = w.appId.value_or(QString());
    if (!launch.startupWMClass.isEmpty())
        return appId.compare(launch.startupWMClass, Qt::CaseInsensitive) == 0 ||
               w.resourceName.compare(launch.startupWMClass, Qt::CaseInsensitive) == 0;
    for (const QString &hint : launch.idHints)
        if (appId.compare(hint, Qt::CaseInsensitive) == 0 ||
            w.resourceName.compare(hint, Qt::CaseInsensitive) == 0)
            return true;
    return launch.isProgramOf(w.pid);
}

} // namespace

KWinWorkspace::KWinWorkspace(std::shared_ptr<KWinScripts> scripts) : m_scripts(std::move(scripts))
{}

KWinWorkspace::~KWinWorkspace() = default;

int KWinWorkspace::roundTrips() const
{
    return m_scripts->roundTrips();
}

std::optional<QList<Window>> KWinWorkspace::readWindows()
{
    QString error;
    const std::optional<QJsonDocument> list = m_scripts->run(listScript, QJsonObject(), &error);
    if (!list) {
        // Once: the list is asked for on every panic run.
        if (!m_toldFailure)
            qCCritical(lcWorkspace, "Workspace: cannot list KWin's windows: %s",
                       qUtf8Printable(error));
        m_toldFailure = true;
        return std::nullopt;
    }
    m_toldFailure = false;
    QList<Window> windows;
    QSet<QString> present;
    for (const QJsonValue &value : list->array()) {
        const QJsonObject o = value.toObject();
        Window w;
        w.id = o.value(QLatin1String("id")).toString();
        QString appId = o.value(QLatin1String("desktopFile")).toString();
        if (appId.endsWith(QLatin1String(".desktop")))
            appId.chop(8);
        if (appId.isEmpty())
            appId = o.value(QLatin1String("resourceClass")).toString();
        if (!appId.isEmpty())
            w.appId = appId;
        w.resourceName = o.value(QLatin1String("resourceName")).toString();
        w.pid = uint32_t(o.value(QLatin1String("pid")).toInteger());
        w.normal = o.value(QLatin1String("normal")).toBool();
        w.skipTaskbar = o.value(QLatin1String("skipTaskbar")).toBool();
        w.minimized = o.value(QLatin1String("minimized")).toBool();
        present.insert(w.id);
        windows << w;
    }
    // Windows that are gone can no longer be brought back.
    m_hiddenByUs->intersect(present);
    return windows;
}

RunningApplications KWinWorkspace::group(const QList<Window> &windows)
{
    const auto ownPid = uint32_t(getpid());
    const std::optional<QString> own = ownBundleIdentifier();
    QList<Window> identified = windows;
    for (Window &w : identified) {
        if (w.pid == ownPid)
            w.appId = own;
    }
    // Applications in the order KWin lists their first window.
    return groupByApplication<KWinApplication>(
        identified, [](const Window &w) { return w.appId; },
        [](const Window &w) { return QStringLiteral("pid:%1").arg(w.pid); },
        [this](const std::optional<QString> &appId) {
            return std::make_shared<KWinApplication>(m_scripts, m_hiddenByUs, appId);
        },
        &KWinApplication::windows);
}

RunningApplications KWinWorkspace::runningApplications()
{
    const std::optional<QList<Window>> windows = readWindows();
    return windows ? group(*windows) : RunningApplications();
}

// The applications as KWinApplication, or an empty list when any came from elsewhere.
static QList<KWinApplication *> ownApplications(const RunningApplications &apps)
{
    QList<KWinApplication *> own;
    for (const auto &app : apps) {
        auto *kwin = dynamic_cast<KWinApplication *>(app.get());
        if (!kwin)
            return {};
        own << kwin;
    }
    return own;
}

QList<bool> KWinWorkspace::hideEach(const RunningApplications &apps)
{
    const QList<KWinApplication *> own = ownApplications(apps);
    if (own.size() != apps.size())
        return Workspace::hideEach(apps);
    // Every window in one script: each script costs KWin a new script engine.
    QStringList ids;
    for (KWinApplication *app : own)
        ids << app->toHide();
    const QStringList done = runMinimize(*m_scripts, ids, true);
    QList<bool> results;
    for (KWinApplication *app : own)
        results << app->takeHidden(done);
    return results;
}

void KWinWorkspace::unhideAndActivateEach(const RunningApplications &apps)
{
    const QList<KWinApplication *> own = ownApplications(apps);
    if (own.size() != apps.size())
        return Workspace::unhideAndActivateEach(apps);
    QJsonArray steps;
    for (KWinApplication *app : own) {
        const QStringList ids = app->toUnhide();
        const QString front = app->windows.isEmpty() ? QString() : app->frontWindow().id;
        steps.append(QJsonObject{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)},
                                 {QStringLiteral("activate"), front}});
    }
    if (steps.isEmpty())
        return;
    QString error;
    if (!m_scripts->run(restoreScript, QJsonObject{{QStringLiteral("steps"), steps}}, &error))
        qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
}

RunningApplications KWinWorkspace::runningApplications(const QString &bundleIdentifier)
{
    return lookUpRunningApplications(QStringList{bundleIdentifier}).value(0);
}

QList<RunningApplications>
KWinWorkspace::lookUpRunningApplications(const QStringList &bundleIdentifiers)
{
    // One listing for all identifiers: each listing is a round trip to the compositor.
    if (bundleIdentifiers.isEmpty())
        return {};
    return byIdentifier(runningApplications(), bundleIdentifiers);
}

std::optional<QString> KWinWorkspace::ownBundleIdentifier() const
{
    return OwnIdentity::desktopFileId();
}

QCoro::Task<OpenApplicationResult> KWinWorkspace::openApplication(QString path)
{
    QString error;
    const std::optional<ApplicationLaunch> launch = ApplicationLaunch::prepare(path, &error);
    if (!launch)
        co_return OpenApplicationResult{error};

    // Already running: bring it to the front instead of starting a second instance.
    for (const auto &candidate : runningApplications()) {
        auto *app = static_cast<KWinApplication *>(candidate.get());
        if (app->ownsProcess(uint32_t(getpid())))
            continue;
        const bool same =
            std::any_of(app->windows.begin(), app->windows.end(),
                        [&launch](const Window &w) { return isSameApplication(w, *launch); });
        if (same) {
            app->unhide();
            if (!app->activate())
                co_return OpenApplicationResult{
                    QStringLiteral("KWin did not activate %1").arg(launch->displayName)};
            co_return OpenApplicationResult{};
        }
    }
    co_return OpenApplicationResult{launch->start(path, QProcessEnvironment())};
}
