#include "Platform/Linux/Windows/Sway/SwayWorkspace.h"

#include "Platform/Linux/Windows/OwnIdentity.h"
#include "Platform/Linux/Windows/WindowGrouping.h"

#include "Platform/Linux/Windows/ApplicationLaunch.h"
#include "Platform/Linux/Windows/Sway/SwayIpc.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>

#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace {

using SwayTree::View;

QString byId(qint64 id)
{
    return QStringLiteral("[con_id=%1] ").arg(id);
}

class SwayApplication : public RunningApplication {
public:
    SwayApplication(std::shared_ptr<SwayIpc> ipc,
                    std::shared_ptr<SwayWorkspace::HiddenViews> hiddenByUs,
                    std::shared_ptr<const QSet<qint64>> present, std::optional<QString> bundleID)
        : m_ipc(std::move(ipc)), m_hiddenByUs(std::move(hiddenByUs)), m_present(std::move(present)),
          m_bundleID(std::move(bundleID))
    {}

    ActivationPolicy activationPolicy() const override
    {
        for (const View &v : views)
            if (v.normal)
                return ActivationPolicy::regular;
        return ActivationPolicy::accessory;
    }
    bool isHidden() const override
    {
        return std::all_of(views.begin(), views.end(),
                           [](const View &v) { return v.inScratchpad; });
    }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }

    bool hide() override
    {
        const QStringList commands = hideCommands();
        if (commands.isEmpty())
            return false;
        return takeHidden(m_ipc->run(commands));
    }

    // One command per view hide() moves, and what it makes of their results, in order.
    QStringList hideCommands() const
    {
        QStringList commands;
        for (const View &v : views)
            if (!v.inScratchpad)
                commands << byId(v.id) + QStringLiteral("move scratchpad");
        return commands;
    }
    bool takeHidden(const QStringList &results)
    {
        bool any = false;
        qsizetype i = 0;
        for (const View &v : views) {
            if (v.inScratchpad)
                continue;
            if (!results.value(i++).isEmpty())
                continue; // gone since the snapshot
            m_hiddenByUs->insert(v.id, {v.workspace, !v.floating, v.rect, v.siblings});
            any = true;
        }
        return any;
    }

    bool unhide() override
    {
        const QStringList commands = unhideCommands();
        if (commands.isEmpty())
            return !m_ipc->isBroken();
        const QStringList results = m_ipc->run(commands);
        return std::all_of(results.begin(), results.end(),
                           [](const QString &r) { return r.isEmpty(); });
    }

    // The commands unhide() sends, forgetting the views as ours.
    QStringList unhideCommands()
    {
        // Only what we hid comes back; an application we never hid (open app on one the
        // user keeps in the scratchpad) is shown whole.
        const bool anyOurs = std::any_of(views.begin(), views.end(), [this](const View &v) {
            return m_hiddenByUs->contains(v.id);
        });
        QStringList commands;
        for (const View &v : views) {
            const auto origin = m_hiddenByUs->constFind(v.id);
            if (anyOurs && origin == m_hiddenByUs->constEnd())
                continue;
            const bool ours = origin != m_hiddenByUs->constEnd();
            const SwayWorkspace::Origin from = ours ? *origin : SwayWorkspace::Origin{};
            m_hiddenByUs->remove(v.id);
            // "scratchpad show" on a view that is already out would put it back in.
            if (!v.inScratchpad)
                continue;
            const QString target = byId(v.id);
            commands << target + QStringLiteral("scratchpad show");
            if (ours && from.tiled)
                commands << target + QStringLiteral("floating disable");
            // A name no command can carry leaves the view on the workspace in view.
            if (const std::optional<QString> home = SwayIpc::quoted(from.workspace);
                ours && !from.workspace.isEmpty() && home)
                commands << target + QStringLiteral("move container to workspace ") + *home;
            // "scratchpad show" centres and resizes a view: the layout comes back as it was.
            if (ours && from.tiled)
                commands << placeAmong(v.id, from.siblings);
            else if (ours && from.rect.isValid())
                commands << target + QStringLiteral("resize set width %1 px height %2 px")
                                         .arg(from.rect.width())
                                         .arg(from.rect.height())
                         << target + QStringLiteral("move absolute position %1 px %2 px")
                                         .arg(from.rect.x())
                                         .arg(from.rect.y());
            m_shown.insert(v.id);
        }
        return commands;
    }

    bool activate() override
    {
        if (views.isEmpty())
            return false;
        return !m_ipc->command(activateCommand());
    }
    QString activateCommand() const { return byId(frontView().id) + QStringLiteral("focus"); }

    // A tiled view goes back beside the nearest of its old neighbours that is in place now
    // (after the one before it, else before the one after it); those still hidden follow
    // it the same way when they come back, so the tiles end in their old order.
    QStringList placeAmong(qint64 id, const QList<qint64> &siblings) const
    {
        const qsizetype at = siblings.indexOf(id);
        const auto inPlace = [this](qint64 s) {
            return m_present->contains(s) && !m_hiddenByUs->contains(s);
        };
        const QString mark = QStringLiteral("joltmate_restore");
        const QString markIt = QStringLiteral("mark --add ") + mark;
        const QString moveThere = byId(id) + QStringLiteral("move container to mark ") + mark;
        const QString unmark = QStringLiteral("unmark ") + mark;
        for (qsizetype i = at - 1; at >= 0 && i >= 0; --i)
            if (inPlace(siblings[i]))
                return {byId(siblings[i]) + markIt, moveThere, unmark};
        for (qsizetype i = at + 1; at >= 0 && i < siblings.size(); ++i)
            if (inPlace(siblings[i]))
                return {byId(siblings[i]) + markIt, moveThere,
                        byId(id) + QStringLiteral("swap container with con_id %1").arg(siblings[i]),
                        unmark};
        return {};
    }

    // The view to focus: one on a workspace (or just shown), so that activating does not
    // take a view out of the scratchpad the user left it in.
    const View &frontView() const
    {
        for (const View &v : views)
            if (v.normal && (!v.inScratchpad || m_shown.contains(v.id)))
                return v;
        for (const View &v : views)
            if (v.normal)
                return v;
        return views.first();
    }

    bool ownsProcess(uint32_t pid) const
    {
        return std::any_of(views.begin(), views.end(),
                           [pid](const View &v) { return v.pid == pid; });
    }

    QList<View> views;

private:
    std::shared_ptr<SwayIpc> m_ipc;
    std::shared_ptr<SwayWorkspace::HiddenViews> m_hiddenByUs;
    std::shared_ptr<const QSet<qint64>> m_present;
    std::optional<QString> m_bundleID;
    QSet<qint64> m_shown;
};

// Whether a view belongs to the application a launch would start: StartupWMClass names the
// app_id (or an Xwayland view's class or instance); else the desktop-file id or the
// executable's name, case-insensitively; else the same executable. A view the user keeps in
// the scratchpad counts only by its id: the same program (a terminal the user stashed) is
// not the application the desktop file launches (`Exec=foot -T Notes`).
bool isSameApplication(const View &v, const ApplicationLaunch &launch,
                       const SwayWorkspace::HiddenViews &hiddenByUs)
{
    if (!launch.startupWMClass.isEmpty())
        return v.appId == launch.startupWMClass ||
               (v.xwayland && v.instance == launch.startupWMClass);
    for (const QString &hint : launch.idHints)
        if (v.appId.compare(hint, Qt::CaseInsensitive) == 0 ||
            (v.xwayland && v.instance.compare(hint, Qt::CaseInsensitive) == 0))
            return true;
    if (v.inScratchpad && !hiddenByUs.contains(v.id))
        return false;
    return launch.isProgramOf(v.pid);
}

} // namespace

SwayWorkspace::SwayWorkspace(std::shared_ptr<SwayIpc> ipc) : m_ipc(std::move(ipc)) {}

SwayWorkspace::~SwayWorkspace() = default;

int SwayWorkspace::roundTrips() const
{
    return m_ipc ? m_ipc->roundTrips() : 0;
}

bool SwayWorkspace::ensureConnection()
{
    if (m_ipc && !m_ipc->isBroken())
        return true;
    QString error;
    // sway restarted in place keeps the same socket path.
    std::shared_ptr<SwayIpc> ipc =
        m_ipc ? SwayIpc::connectTo(m_ipc->socketPath(), &error) : SwayIpc::connect(&error);
    if (!ipc) {
        if (!m_toldBroken)
            qCCritical(lcWorkspace, "Workspace: %s", qUtf8Printable(error));
        m_toldBroken = true;
        return false;
    }
    m_ipc = std::move(ipc);
    m_toldBroken = false;
    return true;
}

std::optional<QList<SwayTree::View>> SwayWorkspace::readViews()
{
    if (!ensureConnection())
        return std::nullopt;
    QString error;
    const std::optional<QJsonDocument> tree =
        m_ipc->request(SwayIpc::MessageType::getTree, QByteArray(), &error);
    if (!tree) {
        qCCritical(lcWorkspace, "Workspace: cannot read sway's tree: %s", qUtf8Printable(error));
        return std::nullopt;
    }
    QList<View> views = SwayTree::views(tree->object());
    // Views that are gone can no longer be brought back.
    QSet<qint64> present;
    for (const View &v : std::as_const(views))
        present.insert(v.id);
    *m_present = present;
    for (auto it = m_hiddenByUs->begin(); it != m_hiddenByUs->end();)
        it = present.contains(it.key()) ? std::next(it) : m_hiddenByUs->erase(it);
    return views;
}

RunningApplications SwayWorkspace::group(const QList<View> &views)
{
    const auto ownPid = uint32_t(getpid());
    const std::optional<QString> own = ownBundleIdentifier();
    // Applications in the order of their oldest view.
    return groupByApplication<SwayApplication>(
        views,
        // The compositor knows each client's process from its socket, so pid is reliable.
        [&](const View &v) -> std::optional<QString> {
            if (v.pid == ownPid)
                return own;
            if (!v.appId.isEmpty())
                return v.appId;
            return std::nullopt;
        },
        [](const View &v) { return QStringLiteral("pid:%1").arg(v.pid); },
        [this](const std::optional<QString> &appId) {
            return std::make_shared<SwayApplication>(m_ipc, m_hiddenByUs, m_present, appId);
        },
        &SwayApplication::views);
}

RunningApplications SwayWorkspace::runningApplications()
{
    const std::optional<QList<View>> views = readViews();
    return views ? group(*views) : RunningApplications();
}

// The applications as SwayApplication, or an empty list when any came from elsewhere.
static QList<SwayApplication *> ownApplications(const RunningApplications &apps)
{
    QList<SwayApplication *> own;
    for (const auto &app : apps) {
        auto *sway = dynamic_cast<SwayApplication *>(app.get());
        if (!sway)
            return {};
        own << sway;
    }
    return own;
}

QList<bool> SwayWorkspace::hideEach(const RunningApplications &apps)
{
    const QList<SwayApplication *> own = ownApplications(apps);
    if (own.size() != apps.size() || !m_ipc)
        return Workspace::hideEach(apps);
    // Every command in one message: sway then also lays the tree out once.
    QStringList commands;
    QList<qsizetype> counts;
    for (SwayApplication *app : own) {
        const QStringList mine = app->hideCommands();
        commands << mine;
        counts << mine.size();
    }
    const QStringList results = commands.isEmpty() ? QStringList() : m_ipc->run(commands);
    QList<bool> hidden;
    qsizetype at = 0;
    for (qsizetype i = 0; i < own.size(); ++i) {
        hidden << (counts[i] > 0 && own[i]->takeHidden(results.mid(at, counts[i])));
        at += counts[i];
    }
    return hidden;
}

void SwayWorkspace::unhideAndActivateEach(const RunningApplications &apps)
{
    const QList<SwayApplication *> own = ownApplications(apps);
    if (own.size() != apps.size() || !m_ipc)
        return Workspace::unhideAndActivateEach(apps);
    QStringList commands;
    for (SwayApplication *app : own) {
        commands << app->unhideCommands();
        if (!app->views.isEmpty())
            commands << app->activateCommand();
    }
    if (!commands.isEmpty())
        m_ipc->run(commands);
}

RunningApplications SwayWorkspace::runningApplications(const QString &bundleIdentifier)
{
    return lookUpRunningApplications(QStringList{bundleIdentifier}).value(0);
}

QList<RunningApplications>
SwayWorkspace::lookUpRunningApplications(const QStringList &bundleIdentifiers)
{
    // One listing for all identifiers: each listing is a round trip to the compositor.
    if (bundleIdentifiers.isEmpty())
        return {};
    return byIdentifier(runningApplications(), bundleIdentifiers);
}

std::optional<QString> SwayWorkspace::ownBundleIdentifier() const
{
    return OwnIdentity::desktopFileId();
}

QCoro::Task<OpenApplicationResult> SwayWorkspace::openApplication(QString path)
{
    QString error;
    const std::optional<ApplicationLaunch> launch = ApplicationLaunch::prepare(path, &error);
    if (!launch)
        co_return OpenApplicationResult{error};

    // Already running: bring it to the front instead of starting a second instance.
    for (const auto &candidate : runningApplications()) {
        auto *app = static_cast<SwayApplication *>(candidate.get());
        if (app->ownsProcess(uint32_t(getpid())))
            continue;
        const bool same = std::any_of(app->views.begin(), app->views.end(), [&](const View &v) {
            return isSameApplication(v, *launch, *m_hiddenByUs);
        });
        if (same) {
            app->unhide();
            if (!app->activate())
                co_return OpenApplicationResult{
                    QStringLiteral("sway did not focus %1").arg(launch->displayName)};
            co_return OpenApplicationResult{};
        }
    }
    // sway focuses a new view when it maps, so the launched application comes to the front
    // without an activation token.
    co_return OpenApplicationResult{launch->start(path, QProcessEnvironment())};
}
