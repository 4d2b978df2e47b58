#include "Platform/Linux/QtAudioOutput.h"

#include "Platform/Platform.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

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
    QtAudioPlayer() { m_player.setAudioOutput(&m_output); }
    ~QtAudioPlayer() override { m_player.stop(); }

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
        // The ffmpeg backend reports a bad file inside setSource(), through error() only.
        m_player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        if (m_player.error() != QMediaPlayer::NoError ||
            m_player.mediaStatus() == QMediaPlayer::InvalidMedia) {
            *error = m_player.errorString().isEmpty()
                         ? QStringLiteral("The file \"%1\" is not a playable sound.").arg(path)
                         : m_player.errorString();
            return false;
        }
        return true;
    }

    void prepareToPlay() override
    {
        // The source is opened and decoded on load; the output device is opened on the
        // first play, so there is nothing left to preload here.
    }

    void rewind() override
    {
        // Seeking a playing sound stalls Qt 6.4's ffmpeg backend (it stays "playing" in
        // silence); stopping first restarts it cleanly.
        if (m_player.playbackState() != QMediaPlayer::StoppedState)
            m_player.stop();
        m_player.setPosition(0);
    }

    bool play() override
    {
        m_player.play();
        if (m_player.error() != QMediaPlayer::NoError) {
            qCCritical(lcAudio) << "playback did not start:" << m_player.errorString();
            return false;
        }
        return m_player.playbackState() == QMediaPlayer::PlayingState;
    }

    bool isPlaying() const override
    {
        return m_player.playbackState() == QMediaPlayer::PlayingState;
    }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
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
