/*
 * Offers blocking volume and mute calls on top of libpulse's asynchronous requests. Each public
 * method makes sure of a ready context, asks for the default sink's name and then addresses that
 * sink by name. There is no background thread: the calling thread runs a private mainloop until a
 * callback sets a done flag in a struct on the caller's stack. Because of those stack structs, a
 * request that is not answered must be cancelled before its method returns, which await() takes
 * care of. The context is kept for the next call and rebuilt when it is no longer ready.
 */
#include "Platform/Linux/Audio/PulseOutputVolume.h"

#include "Platform/Platform.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcOutputVolume, "com.joltmate.OutputVolume")

namespace {

// Every wait has its own budget: connecting is one, and each request to the server is another.
constexpr int timeoutMs = 2000;
// PulseAudio's and PipeWire's own ceiling for a volume set by the user (PA_VOLUME_UI_MAX).
constexpr double maximumVolume = 1.5;

// Finishing and finding are separate, because the server also ends the reply for a sink it does
// not know.
struct SinkQuery {
    bool done = false;
    bool found = false;
    pa_cvolume volume{};
};

struct NameQuery {
    bool done = false;
    QByteArray name;
};

struct Ack {
    bool done = false;
    bool ok = false;
};

} // namespace

PulseOutputVolume::PulseOutputVolume() = default;

PulseOutputVolume::~PulseOutputVolume()
{
    dropContext();
}

// The context is released before the loop whose API it uses. Either may be missing, so this also
// cleans up after a half-finished ensureContext().
void PulseOutputVolume::dropContext()
{
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

bool PulseOutputVolume::runUntil(const bool *done)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!*done) {
        if (deadline.hasExpired())
            return false;
        // The loop is stepped by hand because pa_mainloop_iterate() can only block without limit
        // or not at all. The poll timeout is in microseconds, so 2000 ms left becomes 2000000.
        if (pa_mainloop_prepare(m_loop, int(deadline.remainingTime() * 1000)) < 0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
            return false;
    }
    return true;
}

bool PulseOutputVolume::await(pa_operation *op, const bool *done)
{
    // The callback runs inside this call or not at all, so the struct behind done only has to
    // outlive await().
    const bool finished = runUntil(done);
    if (!finished) {
        // A stalled server may still answer later, into a query that is gone by then:
        // the operation's callback must never run, and the context is not trusted again.
        pa_operation_cancel(op);
        pa_operation_unref(op);
        qCDebug(lcOutputVolume, "the sound server did not answer in time");
        // The next public call finds no context and connects afresh.
        dropContext();
        return false;
    }
    pa_operation_unref(op);
    return true;
}

bool PulseOutputVolume::ensureContext()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    dropContext();
    m_loop = pa_mainloop_new();
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Joltmate");
    if (!m_context) {
        dropContext();
        return false;
    }
    // Never start a server of our own: no server means no output device.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        qCDebug(lcOutputVolume, "no sound server: %s", pa_strerror(pa_context_errno(m_context)));
        dropContext();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        // This covers a refused or failed connection as well as the deadline. The error text is
        // read before dropContext() releases the context it comes from.
        if (!PA_CONTEXT_IS_GOOD(state) || deadline.hasExpired()) {
            qCDebug(lcOutputVolume, "no sound server: %s",
                    pa_strerror(pa_context_errno(m_context)));
            dropContext();
            return false;
        }
        // Bounded by the deadline: a stopped server never answers, and libpulse's own
        // timeout is far longer than a caller on the main thread can wait.
        if (pa_mainloop_prepare(m_loop, int(std::max<qint64>(deadline.remainingTime(), 0) * 1000)) <
                0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0) {
            dropContext();
            return false;
        }
    }
}

std::optional<QByteArray> PulseOutputVolume::defaultSinkName()
{
    NameQuery query;
    pa_operation *op = pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *userdata) {
            auto *q = static_cast<NameQuery *>(userdata);
            // The info is valid only during the callback, so the name is copied into the
            // QByteArray.
            if (info && info->default_sink_name)
                q->name = info->default_sink_name;
            q->done = true;
        },
        &query);
    if (!op)
        return std::nullopt;
    // A timeout, a failed reply and a server without a default sink all end up as nullopt.
    if (!await(op, &query.done) || query.name.isEmpty())
        return std::nullopt;
    return query.name;
}

std::optional<pa_cvolume> PulseOutputVolume::sinkVolume(const QByteArray &sink)
{
    SinkQuery query;
    pa_operation *op = pa_context_get_sink_info_by_name(
        m_context, sink.constData(),
        [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
            auto *q = static_cast<SinkQuery *>(userdata);
            // The callback runs once for the sink and once more with eol set, positive at the end
            // and negative on an error. Only that last call marks the query as done; stopping at
            // the first would leave the end marker to arrive after the query is gone.
            if (eol != 0) {
                q->done = true;
                return;
            }
            if (info) {
                q->found = true;
                q->volume = info->volume;
            }
        },
        &query);
    if (!op)
        return std::nullopt;
    if (!await(op, &query.done) || !query.found || !pa_cvolume_valid(&query.volume))
        return std::nullopt;
    return query.volume;
}

std::optional<float> PulseOutputVolume::mainVolume()
{
    if (!ensureContext())
        return std::nullopt;
    const std::optional<QByteArray> sink = defaultSinkName();
    if (!sink)
        return std::nullopt;
    const std::optional<pa_cvolume> volume = sinkVolume(*sink);
    if (!volume)
        return std::nullopt;
    // Two channels at 65536 (PA_VOLUME_NORM) and 32768 average 49152, which reads as 0.75.
    return float(double(pa_cvolume_avg(&*volume)) / double(PA_VOLUME_NORM));
}

bool PulseOutputVolume::setMainVolume(float volume)
{
    if (!ensureContext())
        return false;
    const std::optional<QByteArray> sink = defaultSinkName();
    if (!sink)
        return false;
    // The channel count comes from the sink, so every channel gets the same level.
    const std::optional<pa_cvolume> current = sinkVolume(*sink);
    if (!current)
        return false;
    // Above 100 % is a level the user chose (and panic restores it as read).
    const double clamped = std::clamp(double(volume), 0.0, maximumVolume);
    // A volume of 0.5 becomes 32768 on each channel; 2.0 is first clamped to 1.5 and becomes
    // 98304.
    pa_cvolume target;
    pa_cvolume_set(&target, current->channels,
                   pa_volume_t(std::lround(clamped * double(PA_VOLUME_NORM))));
    Ack ack;
    pa_operation *op = pa_context_set_sink_volume_by_name(
        m_context, sink->constData(), &target,
        [](pa_context *, int success, void *userdata) {
            auto *a = static_cast<Ack *>(userdata);
            a->ok = success != 0;
            a->done = true;
        },
        &ack);
    if (!op)
        return false;
    // True means the server confirmed the change. After a timeout the result is false, though the
    // server may still have applied it.
    return await(op, &ack.done) && ack.ok;
}

bool PulseOutputVolume::setMuted(bool muted)
{
    if (!ensureContext())
        return false;
    const std::optional<QByteArray> sink = defaultSinkName();
    if (!sink)
        return false;
    // Mute is a flag beside the volume, so the sink's level is still there after unmuting.
    Ack ack;
    pa_operation *op = pa_context_set_sink_mute_by_name(
        m_context, sink->constData(), muted ? 1 : 0,
        [](pa_context *, int success, void *userdata) {
            auto *a = static_cast<Ack *>(userdata);
            a->ok = success != 0;
            a->done = true;
        },
        &ack);
    if (!op)
        return false;
    return await(op, &ack.done) && ack.ok;
}

// Each call makes an independent object with its own connection, which is opened only by the first
// volume or mute call.
std::shared_ptr<OutputVolume> Platform::createOutputVolume()
{
    return std::make_shared<PulseOutputVolume>();
}
