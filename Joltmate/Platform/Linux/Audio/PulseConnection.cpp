/*
 * Keeps one libpulse context on a threaded mainloop and replaces it whenever it fails. connect()
 * starts an attempt and onState() hears how it ends: a ready context is announced to the clients,
 * a failed one is dropped and a timer is set whose callback calls connect() again. Callbacks
 * already run with the loop's lock held, so they touch the members directly, while other threads
 * need a Lock first. At most one context and one retry timer exist at a time.
 */
#include "Platform/Linux/Audio/PulseConnection.h"

#include <QLoggingCategory>

#include <pulse/pulseaudio.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAudio, "com.joltmate.AudioOutput")

namespace {

// Retries after a lost or missing server start quick and slow down to a few seconds, so a
// machine without a sound server is not woken up often.
constexpr int firstRetryMs = 250;
constexpr int longestRetryMs = 4000;

} // namespace

// A null loop, left by a failed constructor, makes the lock do nothing, so callers need no check
// of their own.
PulseConnection::Lock::Lock(const PulseConnection &connection) : m_loop(connection.m_loop)
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::PulseConnection() : m_loop(pa_threaded_mainloop_new())
{
    if (!m_loop) {
        qCCritical(lcAudio, "cannot start the sound server connection");
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "joltmate-pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCCritical(lcAudio, "cannot start the sound server connection");
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    // The loop thread is already running here, so even the first attempt needs the lock.
    const Lock lock(*this);
    connect();
}

// The timer and the context go under the lock, but the lock must be released before the stop:
// stopping waits for the loop thread, which needs the lock to finish.
PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    {
        const Lock lock(*this);
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
        dropContext();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

pa_context *PulseConnection::context()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    // A context that exists but is not ready is an attempt under way, so no second one is started.
    // The caller gets nullptr even after connect(), as the result arrives later through
    // Client::connected().
    if (m_loop && !m_context) {
        // Asked for while waiting to retry: try now rather than after the back-off.
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
        connect();
    }
    return nullptr;
}

bool PulseConnection::isConnecting() const
{
    // PA_CONTEXT_IS_GOOD also holds for a ready context, hence the second test.
    return m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) &&
           pa_context_get_state(m_context) != PA_CONTEXT_READY;
}

void PulseConnection::addClient(Client *client)
{
    m_clients.append(client);
}

void PulseConnection::removeClient(Client *client)
{
    m_clients.removeAll(client);
}

void PulseConnection::connect()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Joltmate");
    if (!m_context) {
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
    // Never start a server of our own: no server means no output device.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        scheduleRetry();
    }
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    // The callback goes first: disconnecting ends the context's state as terminated, which would
    // otherwise enter onState() and schedule a retry for a deliberate drop.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseConnection::scheduleRetry()
{
    // Delays run 250, 500, 1000, 2000, 4000 and then stay at 4000 ms until a ready context resets
    // them to 0.
    m_retryDelayMs =
        m_retryDelayMs == 0 ? firstRetryMs : std::min(m_retryDelayMs * 2, longestRetryMs);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(m_retryDelayMs) * PA_USEC_PER_MSEC);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    if (m_retry)
        api->time_restart(m_retry, &when);
    else
        m_retry = api->time_new(api, &when, &PulseConnection::onRetry, this);
}

void PulseConnection::onRetry(pa_mainloop_api *api, pa_time_event *event, const timeval *,
                              void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    api->time_free(event);
    // The event is freed, so the pointer must be cleared, or scheduleRetry() would restart a dead
    // timer.
    connection->m_retry = nullptr;
    if (!connection->m_context)
        connection->connect();
}

void PulseConnection::onState(pa_context *context, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        connection->m_retryDelayMs = 0;
        connection->m_ready = true;
        if (connection->m_lost)
            qCInfo(lcAudio, "the sound server is back");
        connection->m_lost = false;
        const QList<Client *> clients = connection->m_clients; // a client may leave meanwhile
        for (Client *client : clients) {
            if (connection->m_clients.contains(client))
                client->connected();
        }
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Only the loss of a ready connection counts as an outage; failed attempts in between do
        // not.
        if (connection->m_ready)
            ++connection->m_outages;
        connection->m_ready = false;
        if (!connection->m_lost) {
            qCInfo(lcAudio, "no sound server (%s): sounds are skipped until one is there",
                   pa_strerror(pa_context_errno(context)));
            connection->m_lost = true;
        }
        connection->dropContext();
        connection->scheduleRetry();
        break;
    default:
        break;
    }
}
