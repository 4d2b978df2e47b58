/*
 * Declares a handler that holds no state of its own beyond a shared hold on the desktop object,
 * which it calls from a coroutine; its id is a fixed string, the same for each instance.
 */
#pragma once

#include "Core/ActionHandler.h"

#include <memory>

class Desktop;

// Toggles the desktop's "show desktop" view; failures end in one diagnostic.
class ShowDesktopAction : public ActionHandler {
    Q_OBJECT

public:
    explicit ShowDesktopAction(std::shared_ptr<Desktop> desktop, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("showDesktop"); }
    QString name() const override { return QStringLiteral("Show Desktop"); }
    ActionType actionType() const override { return ActionType::showDesktop; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<Desktop> m_desktop;
};
