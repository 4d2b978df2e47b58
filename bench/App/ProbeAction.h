#pragma once

#include "Core/ActionHandler.h"

#include <functional>
#include <memory>

// Stands in for one action kind in the engine's table: calls onStart the moment the engine
// starts its run, then hands the run to the real handler when there is one.
class ProbeAction : public ActionHandler {
    Q_OBJECT

public:
    ProbeAction(ActionType type, std::function<void()> onStart,
                std::shared_ptr<ActionHandler> real = nullptr)
        : m_type(type), m_onStart(std::move(onStart)), m_real(std::move(real))
    {}

    QString id() const override { return m_real ? m_real->id() : rawValue(m_type); }
    QString name() const override { return m_real ? m_real->name() : QStringLiteral("Probe"); }
    ActionType actionType() const override { return m_type; }

    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override
    {
        m_onStart();
        if (!m_real)
            co_return ActionResult::success();
        co_return co_await m_real->execute(std::move(trigger));
    }

private:
    ActionType m_type;
    std::function<void()> m_onStart;
    std::shared_ptr<ActionHandler> m_real;
};
