#include "Platform/Linux/Audio/PulseAudioOutput.h"

#include "Platform/Linux/Audio/MediaBackendDecoder.h"
#include "Platform/Linux/Audio/PulseConnection.h"
#include "Platform/Linux/Audio/SoundFile.h"
#include "Platform/Platform.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)

namespace {

// The server buffer a stream asks for: small enough that a sound starts at once, large
// enough that a busy machine does not let it underrun.
constexpr pa_usec_t bufferUsec = 40 * PA_USEC_PER_MSEC;
// A play asked for while the connection is still being made starts when it is ready, unless
// that takes longer than this: then the moment has passed.
constexpr int pendingPlayMs = 1000;

// One decoded sound, played on a fresh stream each time. Every member but m_sound is touched
// only under the connection's lock, and the stream's callbacks are cleared under it before
// the stream or the player goes, so no callback outlives its player.
class PulseSoundPlayer final : public AudioPlayer, private PulseConnection::Client {
public:
    PulseSoundPlayer(std::shared_ptr<PulseConnection> connection,
                     std::shared_ptr<const SoundFile> sound)
        : m_connection(std::move(connection)), m_sound(std::move(sound))
    {
        const PulseConnection::Lock lock(*m_connection);
        m_connection->addClient(this);
    }

    ~PulseSoundPlayer() override
    {
        const PulseConnection::Lock lock(*m_connection);
        m_connection->removeClient(this);
        closeStream();
    }

    PulseSoundPlayer(const PulseSoundPlayer &) = delete;
    PulseSoundPlayer &operator=(const PulseSoundPlayer &) = delete;

    void prepareToPlay() override
    {
        // Decoded on open, and the connection is kept ready: a play only opens a stream.
    }

    void rewind() override
    {
        // A playing sound ends here; the next play starts from the beginning on a new stream.
        const PulseConnection::Lock lock(*m_connection);
        m_pending.reset();
        closeStream();
    }

    bool play() override
    {
        const PulseConnection::Lock lock(*m_connection);
        closeStream();
        if (pa_context *context = m_connection->context())
            return openStream(context);
        if (m_connection->isConnecting()) {
            m_pending = QDeadlineTimer(pendingPlayMs);
            m_playing = true;
            return true;
        }
        qCCritical(lcAudio) << "playback did not start: no audio output device (is a sound "
                               "server running?)";
        return false;
    }

    bool isPlaying() const override { return m_playing; }

private:
    void connected() override
    {
        if (!m_pending)
            return;
        const bool due = !m_pending->hasExpired();
        m_pending.reset();
        m_playing = false;
        if (due)
            openStream(m_connection->context());
    }

    bool openStream(pa_context *context)
    {
        const pa_sample_spec format{PA_SAMPLE_S16NE, uint32_t(m_sound->rate),
                                    uint8_t(m_sound->channels)};
        m_stream = pa_stream_new(context, "Joltmate sound", &format, nullptr);
        if (!m_stream) {
            qCCritical(lcAudio, "playback did not start: %s",
                       pa_strerror(pa_context_errno(context)));
            return false;
        }
        pa_stream_set_state_callback(m_stream, &PulseSoundPlayer::onState, this);
        pa_stream_set_write_callback(m_stream, &PulseSoundPlayer::onWrite, this);
        const auto target = uint32_t(pa_usec_to_bytes(bufferUsec, &format));
        const pa_buffer_attr attr{uint32_t(-1), target, uint32_t(-1), uint32_t(-1), uint32_t(-1)};
        m_offset = 0;
        m_draining = false;
        // No device named: the server's default output as it is now.
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
            qCCritical(lcAudio, "playback did not start: %s",
                       pa_strerror(pa_context_errno(context)));
            closeStream();
            return false;
        }
        m_playing = true;
        return true;
    }

    // Closing the stream frees the server's resources, so nothing runs while idle.
    void closeStream()
    {
        m_playing = false;
        if (!m_stream)
            return;
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        if (pa_stream_get_state(m_stream) == PA_STREAM_CREATING) {
            // The server is still creating it and cannot be told to drop it yet; left
            // alone it would stay open there for good. It closes itself once created.
            pa_stream_set_state_callback(m_stream, &PulseSoundPlayer::closeOnceCreated, nullptr);
            m_stream = nullptr;
            return;
        }
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream); // also cancels a pending drain
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    // Owns the stream it is set on; needs nothing else, so it may outlive the player.
    static void closeOnceCreated(pa_stream *stream, void *)
    {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            break;
        default:
            break;
        }
    }

    static void onWrite(pa_stream *stream, size_t bytes, void *self)
    {
        auto *player = static_cast<PulseSoundPlayer *>(self);
        if (stream != player->m_stream)
            return;
        const std::size_t total = player->m_sound->bytes();
        const std::size_t count = std::min(bytes, total - player->m_offset);
        if (count > 0) {
            const auto *data = reinterpret_cast<const char *>(player->m_sound->samples.data());
            // The server copies the bytes; the decoded sound stays as it is.
            pa_stream_write(stream, data + player->m_offset, count, nullptr, 0, PA_SEEK_RELATIVE);
            player->m_offset += count;
        }
        if (player->m_offset == total && !player->m_draining) {
            player->m_draining = true;
            // Also starts a sound shorter than the prebuffer.
            if (pa_operation *op = pa_stream_drain(stream, &PulseSoundPlayer::onDrained, player))
                pa_operation_unref(op);
        }
    }

    static void onDrained(pa_stream *stream, int, void *self)
    {
        auto *player = static_cast<PulseSoundPlayer *>(self);
        if (stream == player->m_stream)
            player->closeStream();
    }

    static void onState(pa_stream *stream, void *self)
    {
        auto *player = static_cast<PulseSoundPlayer *>(self);
        if (stream != player->m_stream)
            return;
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED) {
            qCDebug(lcAudio, "the sound stopped: %s",
                    pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
        }
        if (!PA_STREAM_IS_GOOD(state))
            player->closeStream();
    }

    std::shared_ptr<PulseConnection> m_connection;
    const std::shared_ptr<const SoundFile> m_sound;
    pa_stream *m_stream = nullptr;
    std::size_t m_offset = 0;
    bool m_draining = false;
    std::optional<QDeadlineTimer> m_pending;
    std::atomic<bool> m_playing{false};
};

} // namespace

PulseAudioOutput::PulseAudioOutput() : m_connection(std::make_shared<PulseConnection>()) {}

PulseAudioOutput::~PulseAudioOutput() = default;

std::unique_ptr<AudioPlayer> PulseAudioOutput::open(const QString &path, QString *error)
{
    QString reason;
    if (!SoundFile::checkReadable(path, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    bool tooLong = false;
    std::shared_ptr<const SoundFile> sound = SoundFile::decode(path, &tooLong);
    if (!sound && tooLong) {
        reason = QStringLiteral("The file \"%1\" is too long to play as a sound.").arg(path);
    } else if (!sound) {
        // What libsndfile cannot read may still be a sound the media backend reads; when
        // it is none, its description is the one users have always seen.
        sound = MediaBackendDecoder::decode(path, &reason);
    }
    if (!sound) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return std::make_unique<PulseSoundPlayer>(m_connection, std::move(sound));
}

std::shared_ptr<AudioOutput> Platform::createAudioOutput()
{
    return std::make_shared<PulseAudioOutput>();
}
