#pragma once

#include "Core/ActionHandler.h"

#include <QStringList>

#include <memory>

class OutputVolume;
class Workspace;

// Two-state action: the first run hides every ordinary application and mutes the default
// output; the next run brings those applications back and restores the volume.
class PanicAction : public ActionHandler {
    Q_OBJECT

public:
    PanicAction(std::shared_ptr<Workspace> workspace, std::shared_ptr<OutputVolume> volume,
                QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("panic"); }
    QString name() const override { return QStringLiteral("Panic Mode"); }
    ActionType actionType() const override { return ActionType::panic; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

    bool isPanicActive() const { return m_isPanicActive; }
    // One entry per hidden instance, in hiding order.
    QStringList hiddenAppBundleIDs() const { return m_hiddenAppBundleIDs; }
    float previousVolume() const { return m_previousVolume; }

    // Also the tray's restore button; safe to call when not engaged.
    void restore();

private:
    void engage();
    float currentOutputVolume();
    void setOutputVolume(float volume);

    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<OutputVolume> m_volume;
    bool m_isPanicActive = false;
    QStringList m_hiddenAppBundleIDs;
    float m_previousVolume = 1.0f;
};
