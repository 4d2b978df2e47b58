#include "Platform/Linux/QtAudioOutput.h"

#include "Platform/Platform.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

Q_LOGGING_CATEGORY(lcAudio, "com.joltmate.AudioOutput")

namespace {

// Must run before the first QMediaPlayer of the process; a backend the user chose stays.
void chooseBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    Q_UNUSED(chosen);
}

class QtAudioPlayer : public AudioPlayer {
public:
    // Opens the file; false with the player's description when it cannot be played.
    bool load(const QString &path, QString *error)
    {
        const QFileInfo info(path);
        if (!info.exists()) {
            *error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
            return false;
        }
        if (!info.isFile() || !info.isReadable()) {
            *error = QStringLiteral("The file \"%1\" cannot be read.").arg(path);
            return false;
        }
        m_url = QUrl::fromLocalFile(info.absoluteFilePath());
        return open(error);
    }

    void prepareToPlay() override
    {
        // The source is opened and probed on load; the output stream is opened on the
        // first play, so there is nothing left to preload here.
    }

    void rewind() override
    {
        if (m_player->playbackState() == QMediaPlayer::StoppedState) {
            m_player->setPosition(0);
            return;
        }
        // Qt 6.4's ffmpeg backend cannot be trusted to restart a sound that is still
        // playing: a seek stalls it, and now and then so does stop() + play() (it stays
        // "playing" in silence). A fresh player over the same file restarts every time;
        // the old one, and its sound, end here.
        QString error;
        if (!open(&error))
            qCCritical(lcAudio) << "cannot reopen" << m_url.toLocalFile() << error;
    }

    bool play() override
    {
        // Qt 6.4's ffmpeg backend writes to a null stream, and crashes, when there is no
        // output device to play to (no sound server): say so and leave the sound unplayed.
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            qCCritical(lcAudio) << "playback did not start: no audio output device (is a sound "
                                   "server running?)";
            return false;
        }
        m_player->play();
        if (m_player->error() != QMediaPlayer::NoError) {
            qCCritical(lcAudio) << "playback did not start:" << m_player->errorString();
            return false;
        }
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    }

    bool isPlaying() const override
    {
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    }

private:
    bool open(QString *error)
    {
        m_player.reset(); // stops the previous one before the new one exists
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(&m_output);
        // The ffmpeg backend reports a bad file inside setSource(), through error() only.
        m_player->setSource(m_url);
        if (m_player->error() == QMediaPlayer::NoError &&
            m_player->mediaStatus() != QMediaPlayer::InvalidMedia)
            return true;
        *error = m_player->errorString().isEmpty()
                     ? QStringLiteral("The file \"%1\" is not a playable sound.")
                           .arg(m_url.toLocalFile())
                     : m_player->errorString();
        return false;
    }

    QUrl m_url;
    QAudioOutput m_output;
    std::unique_ptr<QMediaPlayer> m_player; // declared last: it goes before the output
};

} // namespace

QtAudioOutput::QtAudioOutput()
{
    chooseBackend();
}

std::unique_ptr<AudioPlayer> QtAudioOutput::open(const QString &path, QString *error)
{
    auto player = std::make_unique<QtAudioPlayer>();
    QString reason;
    if (!player->load(path, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return player;
}

std::shared_ptr<AudioOutput> Platform::createAudioOutput()
{
    return std::make_shared<QtAudioOutput>();
}
