#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <QStringList>

#include <memory>

class AppConfig;
class OutputVolume;
struct PlatformServices;
class Workspace;

// Two-state action: the first run hides every ordinary application and mutes the default
// output; the next run brings those applications back and restores the volume.
class PanicAction : public ActionHandler {
    Q_OBJECT

public:
    PanicAction(std::shared_ptr<Workspace> workspace, std::shared_ptr<OutputVolume> volume,
                QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("panic"); }
    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static constexpr ActionDescriptor descriptor{
        ActionType::panic, "Panic Mode", "Panic Mode", "eye.slash.fill", 0, 1,
        "PanicActionCard", nullptr,      nullptr,      &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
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
