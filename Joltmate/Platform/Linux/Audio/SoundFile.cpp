/*
 * Checks that a path is a readable file and decodes sound files block by block into one sample
 * vector. Any failure gives nullptr, and a separate flag tells a sound that is too long from one
 * that cannot be decoded.
 */
#include "Platform/Linux/Audio/SoundFile.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <pulse/sample.h>

bool SoundFile::checkReadable(const QString &path, QString *error)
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
    return true;
}

// The flag is written only once reading has begun; a file that does not open or has an unusable
// format leaves it as the caller set it.
std::shared_ptr<const SoundFile> SoundFile::decode(const QString &path, bool *tooLongOut)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    auto sound = std::make_shared<SoundFile>();
    sound->rate = info.samplerate;
    sound->channels = info.channels;
    // These are libpulse's limits for a stream, checked before any sample is read.
    if (info.channels <= 0 || unsigned(info.channels) > PA_CHANNELS_MAX || info.samplerate <= 0 ||
        unsigned(info.samplerate) > PA_RATE_MAX) {
        sf_close(file);
        return nullptr;
    }
    // Decoders of lossy formats overshoot full scale now and then: clip rather than wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // 64 MiB hold 33554432 samples, or 16777216 stereo frames: about 380 s at 44.1 kHz.
    const std::size_t maximumSamples = maximumBytes / sizeof(std::int16_t);
    // The frame count of compressed formats is an estimate: read until the end.
    std::vector<std::int16_t> block(std::size_t(4096) * std::size_t(info.channels));
    bool tooLong = false;
    while (true) {
        const sf_count_t frames = sf_readf_short(file, block.data(), 4096);
        if (frames <= 0)
            break;
        const auto count = std::size_t(frames) * std::size_t(info.channels);
        // Tested before the insert, so the vector never holds more than the limit.
        if (sound->samples.size() + count > maximumSamples) {
            tooLong = true;
            break;
        }
        sound->samples.insert(sound->samples.end(), block.begin(),
                              block.begin() + qsizetype(count));
    }
    // A read returns 0 at the end and on an error alike; only the error state, read before
    // closing, tells them apart.
    const bool failed = sf_error(file) != SF_ERR_NO_ERROR;
    sf_close(file);
    if (tooLongOut)
        *tooLongOut = tooLong;
    if (failed || tooLong || sound->samples.empty())
        return nullptr;
    sound->samples.shrink_to_fit();
    return sound;
}
