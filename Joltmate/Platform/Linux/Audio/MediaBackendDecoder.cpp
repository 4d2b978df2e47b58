#include "Platform/Linux/Audio/MediaBackendDecoder.h"

#include "Platform/Linux/Audio/SoundFile.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace {

// Decoding a few minutes of sound takes well under this; a file that takes longer is not
// one to wait for.
constexpr int decodeTimeoutMs = 10000;

// Loads the backend once: the ffmpeg one unless the user chose another (chooseBackend), as
// it reports a bad file at once and decodes fast.
void loadBackend()
{
    static const bool loaded = [] {
        {
            const QMediaPlayer first;
        }
        // ffmpeg logs decoder hiccups on standard error; our output carries our lines only.
        constexpr int avLogQuiet = -8;
        if (auto setLevel =
                reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "av_log_set_level")))
            setLevel(avLogQuiet);
        return true;
    }();
    Q_UNUSED(loaded);
}

// Appends one decoded buffer as 16-bit samples.
bool append(const QAudioBuffer &buffer, SoundFile &sound)
{
    const QAudioFormat format = buffer.format();
    if (sound.rate == 0) {
        sound.rate = format.sampleRate();
        sound.channels = format.channelCount();
    }
    if (format.sampleRate() != sound.rate || format.channelCount() != sound.channels)
        return false;
    const qsizetype count = buffer.sampleCount();
    sound.samples.reserve(sound.samples.size() + std::size_t(count));
    const auto clip = [](double v) {
        return std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    };
    switch (format.sampleFormat()) {
    case QAudioFormat::Int16: {
        const auto *data = buffer.constData<std::int16_t>();
        sound.samples.insert(sound.samples.end(), data, data + count);
        return true;
    }
    case QAudioFormat::Float: {
        const auto *data = buffer.constData<float>();
        for (qsizetype i = 0; i < count; ++i)
            sound.samples.push_back(clip(double(data[i])));
        return true;
    }
    case QAudioFormat::Int32: {
        const auto *data = buffer.constData<std::int32_t>();
        for (qsizetype i = 0; i < count; ++i)
            sound.samples.push_back(std::int16_t(data[i] >> 16));
        return true;
    }
    case QAudioFormat::UInt8: {
        const auto *data = buffer.constData<std::uint8_t>();
        for (qsizetype i = 0; i < count; ++i)
            sound.samples.push_back(std::int16_t((int(data[i]) - 128) << 8));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace {

std::shared_ptr<const SoundFile> decode(const QString &path, QString *error)
{
    loadBackend();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const QString unplayable = QStringLiteral("The file \"%1\" is not a playable sound.").arg(path);
    {
        // The player's description of a bad file is the one users know. It only opens the
        // file: with no output it starts no audio thread.
        QMediaPlayer probe;
        probe.setSource(url);
        if (probe.error() != QMediaPlayer::NoError ||
            probe.mediaStatus() == QMediaPlayer::InvalidMedia) {
            *error = probe.errorString().isEmpty() ? unplayable : probe.errorString();
            return nullptr;
        }
    }

    auto sound = std::make_shared<SoundFile>();
    QAudioDecoder decoder;
    QEventLoop loop;
    bool failed = false;
    bool tooLong = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        while (decoder.bufferAvailable()) {
            if (!append(decoder.read(), *sound))
                failed = true;
            if (sound->bytes() > SoundFile::maximumBytes)
                tooLong = true;
        }
        if (failed || tooLong)
            loop.quit();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        failed = true;
        loop.quit();
    });
    QTimer::singleShot(decodeTimeoutMs, &loop, [&] {
        failed = true;
        loop.quit();
    });
    decoder.setSource(url);
    decoder.start();
    // Opening a sound is synchronous for its callers; the decoder only reports through
    // signals, so its events are run here (user input waits), bounded by the timeout.
    if (!failed)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    decoder.stop();
    if (tooLong) {
        *error = QStringLiteral("The file \"%1\" is too long to play as a sound.").arg(path);
        return nullptr;
    }
    if (failed || sound->samples.empty() || sound->channels <= 0 || sound->rate <= 0) {
        *error = decoder.errorString().isEmpty() ? unplayable : decoder.errorString();
        return nullptr;
    }
    sound->samples.shrink_to_fit();
    return sound;
}

} // namespace

// The library's entry (joltmate-media.so): MediaBackendDecoder::decode's work.
extern "C" Q_DECL_EXPORT void
joltmate_decode_with_media_backend(const QString &path, std::shared_ptr<const SoundFile> *sound,
                                   QString *error)
{
    *sound = decode(path, error);
}
