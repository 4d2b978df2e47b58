#pragma once

#include <QString>

#include <memory>

// One opened sound file, ready to start again and again.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void prepareToPlay() = 0;
    // Back to the beginning; a playing sound restarts from there on play().
    virtual void rewind() = 0;
    // Starts without blocking; false when playback could not start.
    virtual bool play() = 0;
    virtual bool isPlaying() const = 0;
};

// Opens sound files into players.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // A player for the file, or nullptr with *error set to a readable failure description.
    virtual std::unique_ptr<AudioPlayer> open(const QString &path, QString *error) = 0;
};
