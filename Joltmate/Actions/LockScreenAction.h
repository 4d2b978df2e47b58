/*
 * Declares the action that locks the session, together with the constant descriptor through which
 * the catalog lists and creates it. The work is delegated to a shared SessionLock, and a failed
 * lock is returned from execute as an error.
 */
#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <memory>

// Forward declarations are enough, as the types appear here only behind references, pointers and
// shared pointers.
class AppConfig;
class SessionLock;
struct PlatformServices;

// Locks the session at once; failures end in one diagnostic, never in an error.
class LockScreenAction : public ActionHandler {
    Q_OBJECT

public:
    explicit LockScreenAction(std::shared_ptr<SessionLock> lock, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("lockScreen"); }
    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    // create must be declared above this line, because the initializer takes its address. The two
    // null entries stand where configurable actions pass isConfigured and the hint shown when it
    // fails.
    static constexpr ActionDescriptor descriptor{ActionType::lockScreen,
                                                 QT_TRANSLATE_NOOP("ActionCatalog", "Lock Screen"),
                                                 "Lock Screen",
                                                 "lock.fill",
                                                 4,
                                                 4,
                                                 "LockScreenActionCard",
                                                 nullptr,
                                                 nullptr,
                                                 &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<SessionLock> m_lock;
};
