#include "Actions/PanicAction.h"

#include "Config/AppConfig.h"
#include "Platform/OutputVolume.h"
#include "Platform/PlatformServices.h"
#include "Platform/Workspace.h"

PanicAction::PanicAction(std::shared_ptr<Workspace> workspace, std::shared_ptr<OutputVolume> volume,
                         QObject *parent)
    : ActionHandler(parent), m_workspace(std::move(workspace)), m_volume(std::move(volume))
{}

QCoro::Task<ActionResult> PanicAction::execute(TriggerEvent)
{
    // Runs start on the main thread and neither branch suspends, so runs never interleave.
    if (m_isPanicActive) {
        restore();
        co_return ActionResult::success();
    }
    engage();
    // Muted, but every window still in view: the user must not take that for panic mode.
    if (const std::optional<QString> why = m_workspace->windowControlUnavailable())
        co_return ActionError{
            QStringLiteral("windowsNotHidden"),
            QStringLiteral("Sound muted, but no window was hidden: %1").arg(*why)};
    co_return ActionResult::success();
}

void PanicAction::engage()
{
    const RunningApplications snapshot = m_workspace->runningApplications();
    m_previousVolume = currentOutputVolume();
    // A level that could not be read (a stalled server) is not guessed: the mute switch
    // silences the output without touching it, and the restore only clears the switch.
    m_mutedInstead = !m_previousVolume;
    if (m_mutedInstead)
        m_volume->setMuted(true);
    else
        setOutputVolume(0.0f);
    m_hiddenAppBundleIDs.clear();

    const std::optional<QString> own = m_workspace->ownBundleIdentifier();
    RunningApplications toHide;
    QList<std::optional<QString>> toHideIDs;
    for (const auto &app : snapshot) {
        if (app->activationPolicy() != ActivationPolicy::regular)
            continue;
        if (app->isHidden())
            continue;
        // Two absent identifiers count as equal, so an unnamed program is taken for us.
        const std::optional<QString> bundleID = app->bundleIdentifier();
        if (bundleID == own)
            continue;
        toHide << app;
        toHideIDs << bundleID;
    }
    // One request for all where the desktop allows: hiding one application changes
    // nothing the choice of the others rests on, as that came from the snapshot.
    const QList<bool> hidden = m_workspace->hideEach(toHide);
    for (qsizetype i = 0; i < toHide.size(); ++i)
        if (hidden.value(i) && toHideIDs[i])
            m_hiddenAppBundleIDs.append(*toHideIDs[i]);
    m_isPanicActive = true;
}

void PanicAction::restore()
{
    // Every lookup is made before the first unhide; unhiding changes no application's
    // identity, so each answer is what a lookup at its turn would have found.
    const QList<RunningApplications> lookups =
        m_workspace->lookUpRunningApplications(m_hiddenAppBundleIDs);
    RunningApplications toShow;
    for (const RunningApplications &running : lookups)
        if (!running.isEmpty()) // else quit in the meantime
            toShow << running.first();
    // In hiding order, so the one hidden last ends up in front.
    m_workspace->unhideAndActivateEach(toShow);
    if (m_mutedInstead)
        m_volume->setMuted(false);
    else if (m_previousVolume)
        setOutputVolume(*m_previousVolume);
    m_mutedInstead = false;
    m_hiddenAppBundleIDs.clear();
    m_isPanicActive = false;
}

std::optional<float> PanicAction::currentOutputVolume()
{
    return m_volume->mainVolume();
}

void PanicAction::setOutputVolume(float volume)
{
    m_volume->setMainVolume(volume); // failures are ignored, as is a missing device
}

std::shared_ptr<ActionHandler> PanicAction::create(const PlatformServices &services,
                                                   [[maybe_unused]] AppConfig *config)
{
    return std::make_shared<PanicAction>(services.workspace, services.outputVolume);
}
