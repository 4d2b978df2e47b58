#pragma once

#include "Platform/AudioPlayer.h"

// Sound files played through Qt Multimedia's ffmpeg backend: it starts a prepared sound
// within a few milliseconds and reports a missing or undecodable file at once. GStreamer,
// Qt's default here, took 160-330 ms to start and lost about every other restart, so the
// backend is chosen before the first multimedia object (QT_MEDIA_BACKEND, unless the user
// set it). Without a sound server players still open; play() then starts nothing audible.
class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();

    std::unique_ptr<AudioPlayer> open(const QString &path, QString *error) override;
};
