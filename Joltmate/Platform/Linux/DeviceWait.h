#pragma once

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <sys/types.h>
#include <vector>

namespace DeviceWait {

// After a round of reads the reader rests this long before it waits again, so a sensor
// reporting 1000 times a second wakes it (and the main thread) 125 times, not 1000. The
// kernel queues the reports meanwhile (hidraw holds 64, evdev and IIO more) and the next
// round reads them all, in order; a slap is seen at most this much later.
inline constexpr int batchIntervalMs = 16;

// Waits on the wake-up descriptor and every device until woken; readDevice(i) reads all that
// device i holds once it is readable (or in error) and returns false when the device went
// away, which then stops being watched while the others go on.
template <typename ReadDevice>
void pollDevices(int wakeFd, const std::vector<int> &deviceFds, ReadDevice &&readDevice)
{
    // Slot 0 is the wake-up descriptor; the devices follow.
    std::vector<pollfd> fds(deviceFds.size() + 1);
    fds[0] = {wakeFd, POLLIN, 0};
    for (std::size_t i = 0; i < deviceFds.size(); ++i)
        fds[i + 1] = {deviceFds[i], POLLIN, 0};

    for (;;) {
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[0].revents & POLLIN))
            return;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) && !readDevice(i - 1))
                fds[i].fd = -1;
        }
        pollfd wake = {wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, batchIntervalMs) > 0 && (wake.revents & POLLIN))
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
