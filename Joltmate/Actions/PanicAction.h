#pragma once

#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <QStringList>

#include <memory>
#include <optional>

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
    static constexpr ActionDescriptor descriptor{ActionType::panic,
                                                 QT_TRANSLATE_NOOP("ActionCatalog", "Panic Mode"),
                                                 "Panic Mode",
                                                 "eye.slash.fill",
                                                 0,
                                                 1,
                                                 "PanicActionCard",
                                                 nullptr,
                                                 nullptr,
                                                 &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }
    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

    bool isPanicActive() const { return m_isPanicActive; }
    // One entry per hidden instance, in hiding order.
    QStringList hiddenAppBundleIDs() const { return m_hiddenAppBundleIDs; }
    // The level read at the last engage; empty when it could not be read, which the engage
    // then answered with the mute switch instead.
    std::optional<float> previousVolume() const { return m_previousVolume; }

    // Also the tray's restore button; safe to call when not engaged.
    void restore();

private:
    void engage();
    std::optional<float> currentOutputVolume();
    void setOutputVolume(float volume);

    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<OutputVolume> m_volume;
    bool m_isPanicActive = false;
    QStringList m_hiddenAppBundleIDs;
    // Never a guess: a restore writes only a level it read.
    std::optional<float> m_previousVolume;
    bool m_mutedInstead = false;
};
