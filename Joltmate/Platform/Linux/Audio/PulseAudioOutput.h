#pragma once

#include "Platform/AudioPlayer.h"

#include <memory>

class PulseConnection;

// Sound files decoded into memory and played through libpulse. libsndfile decodes the
// built-in sounds and every format it reads (WAV, AIFF, CAF, MP3 ...); Qt Multimedia's
// backend, loaded at first need, decodes what only it reads (AAC in .m4a). Each play opens
// a stream on the default output as it is then, so a sound follows a switched or replaced
// device, and closes it when the sound ends. No playback runs through Qt Multimedia: its
// audio threads hang or crash when the sound server goes away.
class PulseAudioOutput : public AudioOutput {
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;

    std::unique_ptr<AudioPlayer> open(const QString &path, QString *error) override;

private:
    std::shared_ptr<PulseConnection> m_connection;
};
