/*
 * Opens the configured application through the workspace service and reports a failed launch as an
 * ActionError. The path comes from the settings at creation and can be replaced later through its
 * setter, which notifies listeners.
 */
#include "Actions/OpenAppAction.h"

#include "Config/AppConfig.h"
#include "Platform/PlatformServices.h"
#include "Platform/Workspace.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpenApp, "com.joltmate.OpenAppAction")

OpenAppAction::OpenAppAction(std::shared_ptr<Workspace> workspace, QObject *parent)
    : ActionHandler(parent), m_workspace(std::move(workspace))
{}

void OpenAppAction::setAppPath(const QString &path)
{
    // Setting the same path again is a no-op, so listeners hear of real changes only.
    if (path == m_appPath)
        return;
    // Stored before the signal, so a slot that reads appPath() gets the new value.
    m_appPath = path;
    Q_EMIT appPathChanged();
}

QCoro::Task<ActionResult> OpenAppAction::execute(TriggerEvent)
{
    // With no path the run logs the fact and ends as a success without asking the workspace.
    if (m_appPath.isEmpty()) {
        qCCritical(lcOpenApp, "OpenAppAction: no app configured");
        co_return ActionResult::success();
    }
    // The run keeps its own copy: the path may change while the request is in flight.
    const QString path = m_appPath;
    const OpenApplicationResult result = co_await m_workspace->openApplication(path);
    // The description is read only on this failed branch, where it must be present.
    if (!result.succeeded()) {
        qCCritical(lcOpenApp, "OpenAppAction: failed to open %s: %s", qUtf8Printable(path),
                   qUtf8Printable(*result.errorDescription));
        co_return ActionError{QStringLiteral("openFailed(\"%1\")").arg(path),
                              *result.errorDescription};
    }
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> OpenAppAction::create(const PlatformServices &services,
                                                     AppConfig *config)
{
    auto action = std::make_shared<OpenAppAction>(services.workspace);
    action->setAppPath(config->openAppPath());
    return action;
}

bool OpenAppAction::isConfigured(const AppConfig &config)
{
    // The same emptiness test that execute makes on its own copy of the path.
    return !config.openAppPath().isEmpty();
}
