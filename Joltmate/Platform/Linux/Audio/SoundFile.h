#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A sound file decoded into memory by libsndfile (WAV, AIFF, CAF, FLAC, Ogg, MP3 ...):
// 16-bit interleaved samples, ready to hand to the sound server without touching the disk.
struct SoundFile {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }

    // About six minutes of stereo at 44.1 kHz: far longer than a sound for an event.
    static constexpr std::size_t maximumBytes = 64u << 20;

    // False, with the failure description, when the path is no readable file.
    static bool checkReadable(const QString &path, QString *error);

    // The decoded file, or nullptr when libsndfile cannot read it, it is empty, or it is
    // too long to keep in memory (then *tooLong is set).
    static std::shared_ptr<const SoundFile> decode(const QString &path, bool *tooLong = nullptr);
};
