#pragma once

#include "Platform/OutputVolume.h"

#include <QByteArray>

#include <pulse/volume.h>

struct pa_context;
struct pa_operation;
struct pa_mainloop;

// The default sink's volume through libpulse (PulseAudio or PipeWire's pulse server):
// channel average over PA_VOLUME_NORM, written to every channel. No server or no default
// sink reads as no default output device. Each call waits at most a short timeout.
// Levels above 1.0 (up to 1.5, the servers' own ceiling) are kept as they are.
class PulseOutputVolume : public OutputVolume {
public:
    PulseOutputVolume();
    ~PulseOutputVolume() override;
    PulseOutputVolume(const PulseOutputVolume &) = delete;
    PulseOutputVolume &operator=(const PulseOutputVolume &) = delete;

    std::optional<float> mainVolume() override;
    bool setMainVolume(float volume) override;
    bool setMuted(bool muted) override;

private:
    bool ensureContext();
    void dropContext();
    std::optional<QByteArray> defaultSinkName();
    std::optional<pa_cvolume> sinkVolume(const QByteArray &sink);
    // Runs the loop until *done is set or the deadline passes.
    bool runUntil(const bool *done);
    // Waits for the operation and releases it; on a timeout it is cancelled, so its
    // callback never runs, and the context is dropped.
    bool await(pa_operation *op, const bool *done);

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};
