#pragma once

#include <QList>

#include <atomic>
#include <cstdint>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

// One connection to the sound server (PulseAudio or PipeWire's pulse server), kept on
// libpulse's own thread. A server that goes away or restarts is connected again in the
// background, so sounds play again once it is back; nothing here ever waits for the server
// on the caller's thread. Players use the context only while holding the lock.
class PulseConnection {
public:
    // Told, under the lock, when the context has become ready.
    class Client {
    public:
        virtual void connected() = 0;

    protected:
        ~Client() = default;
    };

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Holds the loop's lock; the loop thread takes it only to dispatch, never while it
    // waits for the server.
    class Lock {
    public:
        explicit Lock(const PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
    };

    // Under the lock: the ready context, or nullptr. When none is ready and no attempt is
    // under way, one starts at once.
    pa_context *context();
    // Under the lock: an attempt to connect is under way.
    bool isConnecting() const;
    // Under the lock.
    void addClient(Client *client);
    void removeClient(Client *client);

    // How many times a ready connection was lost: a change means the server went away
    // (and may have been replaced) in between.
    std::uint64_t outages() const { return m_outages.load(); }

private:
    static void onState(pa_context *context, void *self);
    static void onRetry(struct pa_mainloop_api *api, pa_time_event *event, const struct timeval *,
                        void *self);
    void connect();
    void dropContext();
    void scheduleRetry();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_time_event *m_retry = nullptr;
    int m_retryDelayMs = 0;
    bool m_ready = false;
    bool m_lost = false; // said once per outage
    QList<Client *> m_clients;
    std::atomic<std::uint64_t> m_outages{0};
};
