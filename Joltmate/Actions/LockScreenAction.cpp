/*
 * Asks the session lock to lock the screen, waits for the answer and turns a reported failure into
 * a log line and an ActionError.
 */
#include "Actions/LockScreenAction.h"

#include "Config/AppConfig.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/PlatformServices.h"
#include "Platform/SessionLock.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLockScreen, "com.joltmate.LockScreenAction")

LockScreenAction::LockScreenAction(std::shared_ptr<SessionLock> lock, QObject *parent)
    : ActionHandler(parent), m_lock(std::move(lock))
{}

QCoro::Task<ActionResult> LockScreenAction::execute(TriggerEvent)
{
    // An empty optional means the lock succeeded; otherwise it holds the reason, which serves as
    // the error's description.
    const std::optional<QString> failure = co_await m_lock->lock();
    if (failure) {
        qCCritical(lcLockScreen, GuidanceTexts::lockScreenFailedLog, qUtf8Printable(*failure));
        // A screen left unlocked is a failure the user must see, not a quiet success.
        co_return ActionError{QStringLiteral("lockFailed(\"%1\")").arg(*failure), *failure};
    }
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> LockScreenAction::create(const PlatformServices &services,
                                                        [[maybe_unused]] AppConfig *config)
{
    // The action has no settings, so the configuration goes unused and the session lock service is
    // all it needs.
    return std::make_shared<LockScreenAction>(services.sessionLock);
}
