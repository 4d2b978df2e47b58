#pragma once

#include "Actions/BundledSound.h"
#include "Core/ActionHandler.h"

#include <memory>

class AudioOutput;
class AudioPlayer;

// Plays one prepared sound per trigger; a trigger only rewinds and starts it.
class SoundAction : public ActionHandler {
    Q_OBJECT

public:
    // Loads the default built-in sound, when there is one.
    explicit SoundAction(std::shared_ptr<AudioOutput> output, QObject *parent = nullptr);
    ~SoundAction() override;

    QString name() const override { return QStringLiteral("Play Sound"); }
    ActionType actionType() const override { return ActionType::playSound; }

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
