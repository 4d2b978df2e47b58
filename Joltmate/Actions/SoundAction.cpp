#include "Actions/SoundAction.h"

#include "Config/AppConfig.h"
#include "Platform/AudioPlayer.h"
#include "Platform/PlatformServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSound, "com.joltmate.SoundAction")

SoundAction::SoundAction(std::shared_ptr<AudioOutput> output, QObject *parent)
    : ActionHandler(parent), m_output(std::move(output))
{
    if (const auto sound = BundledSound::defaultSound())
        preparePlayer(SoundSource::bundled(*sound));
}

SoundAction::~SoundAction() = default;

void SoundAction::preparePlayer(const SoundSource &source)
{
    // An empty path means no sound was chosen, so the player is dropped without an error in the
    // log.
    if (const QString *path = source.customPath(); path && path->isEmpty()) {
        m_player.reset();
        return;
    }
    const QString file =
        source.customPath() ? *source.customPath() : source.bundledSound()->url.toLocalFile();
    QString error;
    std::unique_ptr<AudioPlayer> player = m_output ? m_output->open(file, &error) : nullptr;
    if (!m_output)
        error = QStringLiteral("no audio output");
    if (!player) {
        qCCritical(lcSound, "SoundAction: failed to load player — %s", qUtf8Printable(error));
        m_player.reset();
        return;
    }
    m_player = std::move(player); // the old player, and any playback of it, ends here
    m_player->prepareToPlay();
}

QCoro::Task<ActionResult> SoundAction::execute(TriggerEvent)
{
    if (!m_player) {
        qCCritical(lcSound,
                   "SoundAction: no audio player loaded — choose a sound in Actions settings");
        co_return ActionResult::success();
    }
    // Rewinding first lets a trigger that arrives during playback start the sound from the
    // beginning again.
    m_player->rewind();
    m_player->play();
    co_return ActionResult::success();
}

std::shared_ptr<ActionHandler> SoundAction::create(const PlatformServices &services,
                                                   AppConfig *config)
{
    auto action = std::make_shared<SoundAction>(services.audioOutput);
    if (!config->soundFilePath().isEmpty()) {
        action->preparePlayer(SoundSource::custom(config->soundFilePath()));
    } else if (const QString picked = config->bundledSound(); !picked.isEmpty()) {
        // The built-in sound picked earlier; one that is gone leaves the default.
        for (const BundledSound &sound : BundledSound::loadAll())
            if (sound.fileName == picked)
                action->preparePlayer(SoundSource::bundled(sound));
    }
    return action;
}
