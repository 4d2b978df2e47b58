#pragma once

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <poll.h>
#include <sys/types.h>
#include <vector>

namespace DeviceWait {

// A device that reports faster than the reader needs to look makes the reader rest this
// long after each round, so a sensor reporting 1000 times a second wakes it (and the main
// thread) about 60 times, not 1000. The kernel queues the reports meanwhile (hidraw holds
// 64, evdev and IIO more) and the next round reads them all, in order; a slap is then seen
// at most this much later. A slower device (at most one read per round, rounds at least
// fastRoundGapMs apart: up to 500 reports a second) is read as soon as it reports.
inline constexpr int batchIntervalMs = 16;
inline constexpr int fastRoundGapMs = 2;

inline long long monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Waits on the wake-up descriptor and every device until woken; readDevice(i) reads all that
// device i holds once it is readable (or in error) and returns how many reports it read,
// or -1 when the device went away, which then stops being watched while the others go on.
template <typename ReadDevice>
void pollDevices(int wakeFd, const std::vector<int> &deviceFds, ReadDevice &&readDevice)
{
    // Slot 0 is the wake-up descriptor; the devices follow.
    std::vector<pollfd> fds(deviceFds.size() + 1);
    fds[0] = {wakeFd, POLLIN, 0};
    for (std::size_t i = 0; i < deviceFds.size(); ++i)
        fds[i + 1] = {deviceFds[i], POLLIN, 0};

    long long previousRound = -fastRoundGapMs;
    for (;;) {
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[0].revents & POLLIN))
            return;
        const long long round = monotonicMs();
        bool fast = round - previousRound < fastRoundGapMs;
        previousRound = round;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)))
                continue;
            const int reads = readDevice(i - 1);
            if (reads < 0)
                fds[i].fd = -1;
            fast = fast || reads > 1;
        }
        pollfd wake = {wakeFd, POLLIN, 0};
        if (fast && ::poll(&wake, 1, batchIntervalMs) > 0 && (wake.revents & POLLIN))
            return;
    }
}

// Calls tick() every intervalMs on absolute deadlines, so the rate holds whatever a tick
// costs, until the wake-up descriptor becomes readable.
template <typename Tick> void everyInterval(int wakeFd, int intervalMs, Tick &&tick)
{
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    pollfd wake = {wakeFd, POLLIN, 0};
    for (;;) {
        tick();
        next.tv_nsec += intervalMs * 1000000L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long waitMs = (next.tv_sec - now.tv_sec) * 1000L + (next.tv_nsec - now.tv_nsec) / 1000000L;
        if (waitMs < 0) {
            next = now; // fell behind: start afresh rather than burst
            waitMs = 0;
        }
        const int ready = ::poll(&wake, 1, int(waitMs));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && (wake.revents & POLLIN))
            return;
    }
}

// A read that found nothing for now, rather than a device that went away.
inline bool nothingYet(ssize_t n)
{
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

} // namespace DeviceWait
