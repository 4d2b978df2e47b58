#pragma once

#include "Actions/BundledSound.h"
#include "Core/ActionDescriptor.h"
#include "Core/ActionHandler.h"

#include <memory>

class AppConfig;
class AudioOutput;
struct PlatformServices;
class AudioPlayer;

// Plays one prepared sound per trigger; a trigger only rewinds and starts it.
class SoundAction : public ActionHandler {
    Q_OBJECT

public:
    // Loads the default built-in sound, when there is one.
    explicit SoundAction(std::shared_ptr<AudioOutput> output, QObject *parent = nullptr);
    ~SoundAction() override;

    static std::shared_ptr<ActionHandler> create(const PlatformServices &services,
                                                 AppConfig *config);
    static constexpr ActionDescriptor descriptor{ActionType::playSound,
                                                 QT_TRANSLATE_NOOP("ActionCatalog", "Play Sound"),
                                                 "Play Sound",
                                                 "speaker.wave.2.fill",
                                                 1,
                                                 0,
                                                 "SoundActionCard",
                                                 nullptr,
                                                 nullptr,
                                                 &create};

    QString name() const override { return QString::fromUtf8(descriptor.logName); }
    ActionType actionType() const override { return descriptor.type; }

    // Replaces the player; a failed load or an empty custom path leaves none.
    void preparePlayer(const SoundSource &source);
    void preparePlayer(const QString &filePath) { preparePlayer(SoundSource::custom(filePath)); }

    // The loaded player, or nullptr.
    AudioPlayer *player() const { return m_player.get(); }

    QCoro::Task<ActionResult> execute(TriggerEvent trigger) override;

private:
    std::shared_ptr<AudioOutput> m_output;
    std::unique_ptr<AudioPlayer> m_player;
};
