#pragma once

#include "Core/ActionHandler.h"

#include <memory>

class SessionLock;

// Locks the session at once; failures end in one diagnostic, never in an error.
class LockScreenAction : public ActionHandler {
    Q_OBJECT

public:
    explicit LockScreenAction(std::shared_ptr<SessionLock> lock, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("lockScreen"); }
    QString name() const override { return QStringLiteral("Lock Screen"); }
    ActionType actionType() const override { return ActionType::lockScreen; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<SessionLock> m_lock;
};
