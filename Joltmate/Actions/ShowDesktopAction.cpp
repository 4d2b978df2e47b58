#include "Actions/ShowDesktopAction.h"

#include "Config/AppConfig.h"
#include "Platform/Desktop.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/PlatformServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShowDesktop, "com.joltmate.ShowDesktopAction")

ShowDesktopAction::ShowDesktopAction(std::shared_ptr<Desktop> desktop, QObject *parent)
    : ActionHandler(parent), m_desktop(std::move(desktop))
{}

QCoro::Task<ActionResult> ShowDesktopAction::execute(TriggerEvent)
{
    if (const std::optional<QString> failure = m_desktop->toggleShowingDesktop()) {
        qCCritical(lcShowDesktop, GuidanceTexts::showDesktopFailedLog, qUtf8Printable(*failure));
        co_return ActionError{QStringLiteral("toggleFailed(\"%1\")").arg(*failure), *failure};
    }
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> ShowDesktopAction::create(const PlatformServices &services,
                                                         [[maybe_unused]] AppConfig *config)
{
    return std::make_shared<ShowDesktopAction>(services.desktop);
}
