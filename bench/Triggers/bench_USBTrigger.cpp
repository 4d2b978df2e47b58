// Latency from a uevent on the monitor socket to the TriggerEvent on the main thread, and the
// cost of a storm of add/remove uevents, over the real udev monitor fed through umockdev.
#include "support/Testbed.h"

#include "JumpingClock.h"
#include "Platform/Platform.h"
#include "Triggers/RawUevent.h"
#include "Triggers/USBTrigger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int latencySamples = 300;
constexpr int stormSize = 1000;

// Created by main() and released at its end. It sits at namespace scope, so the lambda in main()
// that sends through it needs no capture.
UMockdevTestbed *testbed = nullptr;

// A steady clock has one time line for the whole process, so a stamp taken on the emitter thread
// can be subtracted from one taken on the main thread.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The kernel queues only ~10 unread datagrams per socket; a private network namespace lets
// the storm raise that limit without touching the host.
bool raiseDatagramQueue()
{
    // The call moves just the calling thread into the new namespace. Threads created later inherit
    // it, while one that already existed would stay behind with the old limit.
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    QFile limit(QStringLiteral("/proc/sys/net/unix/max_dgram_qlen"));
    return limit.open(QIODevice::WriteOnly) && limit.write("8192\n") > 0;
}

// The key includes its colon: for "VmRSS:" the line "VmRSS:  1234 kB" is cut to "1234 kB" and
// gives 1234. The result is -1 when the file cannot be opened or has no such line.
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeakRss()
{
    // Writing 5 sets the peak, VmHWM, back to the current RSS. Without it a storm would report the
    // highest value since the process started, the latency runs included.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5\n");
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest rank. With 300 samples and p = 0.99 this is
    // 296.01 + 0.5, so index 296, which leaves three larger samples above it.
    const auto index = size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The condition is tested before each pass, so one that already holds returns without handling an
// event. The time limit is looked at between passes, so a slow handler can overrun it.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The handler captures this, so a Counter has to stay where it was built. The fields are atomic
// because the emitter thread polls count while the handler changes it.
struct Counter {
    std::atomic<int> count{0};
    std::atomic<qint64> lastNs{0};
    // Declared last, so both atomics exist before the handler is attached and outlive the
    // subscription on destruction.
    Subscription subscription;
    explicit Counter(USBTrigger &trigger)
        : subscription(trigger.eventStream().subscribe(&trigger, [this](const TriggerEvent &) {
              // The time is stored before the count goes up, so a reader that sees the new count
              // also finds the stamp that belongs to it.
              lastNs = nowNs();
              ++count;
          }))
    {}
};

// send(i, stamp) emits sample i, calling stamp() right before the actual send; the emitter
// waits for each event, while the main loop sleeps in its poll as it would waiting for a
// real device.
using Emit = std::function<void(int, const std::function<void()> &)>;
// Every sample is a plug alone in its settling window: the clock jumps past the previous
// one first (a removal waits one window by design, and is not timed here).
void latency(const char *label, const Emit &send)
{
    const auto clock = std::make_shared<JumpingClock>();
    USBTrigger trigger(Platform::createDeviceRegistry(), nullptr, clock);
    trigger.setEventFilter(USBEventFilter::both);
    Counter counter(trigger);
    trigger.start();

    std::vector<qint64> sentNs(latencySamples);
    std::atomic<bool> timedOut{false};
    std::thread emitter([&] {
        for (int i = 0; i < latencySamples; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock->jump(10 * PlugSettler::settlingWindowMs);
            send(i, [&] { sentNs[size_t(i)] = nowNs(); });
            const auto start = Clock::now();
            while (counter.count.load() <= i) {
                if (Clock::now() - start > std::chrono::seconds(2)) {
                    timedOut = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
    });
    std::vector<double> samplesUs;
    int seen = 0;
    spinUntil([&] {
        while (seen < counter.count.load()) {
            samplesUs.push_back(double(counter.lastNs.load() - sentNs[size_t(seen)]) / 1000.0);
            ++seen;
        }
        return seen >= latencySamples || timedOut;
    });
    emitter.join();
    std::printf("latency %-34s n=%zu p50=%.1f us p99=%.1f us max=%.1f us%s\n", label,
                samplesUs.size(), percentile(samplesUs, 0.5), percentile(samplesUs, 0.99),
                percentile(samplesUs, 1.0), timedOut ? " (an event never arrived)" : "");
}

// queued: the storm is sent before the main loop runs again; else it runs during the storm.
void storm(bool queued)
{
    USBTrigger trigger(Platform::createDeviceRegistry());
    trigger.setEventFilter(USBEventFilter::both);
    Counter counter(trigger);
    trigger.start();
    QCoreApplication::processEvents();

    // Built beforehand, so formatting is not timed and the memory of the datagrams is already part
    // of rssBefore.
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < stormSize; ++i)
        datagrams.push_back(RawUevent::usbDevice(i % 2 ? "remove" : "add", 5000 + i));
    const long rssBefore = statusKiB("VmRSS:");
    resetPeakRss();
    std::atomic<int> sent{0};
    auto sendAll = [&] {
        for (const QByteArray &d : datagrams)
            sent += RawUevent::send(d);
    };

    QElapsedTimer timer;
    const qint64 startNs = nowNs();
    timer.start();
    std::thread emitter;
    // Sending on the main thread keeps the event loop from running, so the whole storm has to fit
    // in the socket's queue. The live variant sends from a second thread while the loop below
    // reads.
    if (queued)
        sendAll();
    else
        emitter = std::thread(sendAll);
    const qint64 sendDoneNs = queued ? nowNs() : 0;
    // Done once the socket is empty and nothing arrived for 100 ms.
    qint64 quietSince = nowNs();
    // No count equals -1, so the first pass always restarts the quiet period, even if nothing has
    // been published yet.
    int lastCount = -1;
    spinUntil([&] {
        if (counter.count != lastCount) {
            lastCount = counter.count;
            quietSince = nowNs();
        }
        // Both parts are needed: a pause in the live storm is not its end while datagrams are
        // still to be sent. If sent stays below 1000, the wait ends at the time limit of
        // spinUntil().
        return sent.load() == stormSize && nowNs() - quietSince > 100'000'000;
    });
    if (emitter.joinable())
        emitter.join();
    const double totalMs = double(counter.lastNs.load() - (queued ? sendDoneNs : startNs)) / 1e6;
    std::printf("storm %-6s %d uevents (%d delivered): %d events published, %.2f ms %s, "
                "peak RSS %ld KiB (+%ld KiB)\n",
                queued ? "queued" : "live", stormSize, sent.load(), counter.count.load(), totalMs,
                queued ? "from the last send to the last event"
                       : "from the first send to the last event",
                statusKiB("VmHWM:"), statusKiB("VmHWM:") - rssBefore);
}

} // namespace

int main(int argc, char **argv)
{
    // Both must happen before any thread starts.
    const bool bigQueue = raiseDatagramQueue();
    testbed = newTestbed();
    // One diagnostic line per event would time the terminal, not the watcher.
    qunsetenv("QT_LOGGING_RULES");
    QLoggingCategory::setFilterRules(QStringLiteral("com.joltmate.*=false"));
    QCoreApplication app(argc, argv);
    if (!umockdev_in_mock_environment()) {
        std::fprintf(stderr, "run under umockdev-wrapper (Debian package umockdev)\n");
        return 1;
    }

    latency("raw datagram, stamped at send()", [](int i, const std::function<void()> &stamp) {
        const QByteArray datagram = RawUevent::usbDevice("add", 1000 + quint64(i));
        const RawUevent::Link link;
        stamp();
        link.send(datagram);
    });
    gchar *path = umockdev_testbed_add_device(testbed, "usb", "benchdev", nullptr, nullptr,
                                              "DEVTYPE", "usb_device", nullptr);
    latency("umockdev_testbed_uevent call", [path](int, const std::function<void()> &stamp) {
        stamp();
        umockdev_testbed_uevent(testbed, path, "add");
    });
    g_free(path);

    if (!bigQueue) {
        std::printf("storm skipped: raising net.unix.max_dgram_qlen needs a private network "
                    "namespace (root or CAP_SYS_ADMIN)\n");
    } else {
        storm(true);
        storm(false);
    }
    g_object_unref(testbed);
    return 0;
}
