// Latency from an input report reaching the reader thread to its TriggerEvent on the main
// thread, through the real hidraw reader, report callback, detection and main-thread post;
// and the process's CPU use and wake-ups at 100 and 1000 reports per second with the sensor
// at rest, beside a bare blocking reader of the same device in the same run. Reports go
// through a SOCK_SEQPACKET socket pair, so every read gets exactly one report. Above 500
// reports a second the reader reads in rounds (DeviceWait::batchIntervalMs), which the
// latencies at 1000 and 10000 reports/s include.
#include "Config/AppConfig.h"
#include "Goal.h"
#include "Platform/Linux/Accelerometer/LinuxAccelerometer.h"
#include "Triggers/MotionSensorTrigger.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int settling = int(MotionSensorTrigger::settlingSamples);

std::int64_t nowNs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec t;
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void encode(unsigned char *report, std::int32_t x, std::int32_t y, std::int32_t z)
{
    const std::int32_t values[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
        for (int b = 0; b < 4; ++b)
            report[6 + axis * 4 + b] = (std::uint32_t(values[axis]) >> (8 * b)) & 0xFF;
}

// Sends count reports at rate per second from its own thread; sentNs[k] is taken just
// before report k is written. Short periods are paced by spinning, long ones by sleeping.
struct Writer {
    int fd;
    int rate;
    int count;
    bool atRest;
    std::vector<std::int64_t> sentNs;
    std::int64_t cpuNs = 0;
    long switches = 0; // the writer's own context switches, left out of the figures

    void run()
    {
        sentNs.assign(std::size_t(count), 0);
        const std::int64_t period = 1'000'000'000 / rate;
        const std::int64_t cpuStart = nowNs(CLOCK_THREAD_CPUTIME_ID);
        const std::int64_t start = nowNs() + 20'000'000;
        unsigned char report[22] = {};
        for (int k = 0; k < count; ++k) {
            const std::int64_t due = start + k * period;
            if (period >= 500'000) {
                timespec t{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
            }
            while (nowNs() < due) {
            }
            if (atRest)
                encode(report, 0, 0, 65536);
            else
                encode(report, k % 2 ? -2 * 65536 : 2 * 65536, 0, 65536);
            sentNs[std::size_t(k)] = nowNs();
            if (::write(fd, report, sizeof report) != ssize_t(sizeof report))
                std::perror("write");
        }
        cpuNs = nowNs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        rusage own = {};
        getrusage(RUSAGE_THREAD, &own);
        switches = own.ru_nvcsw + own.ru_nivcsw;
    }
};

struct Run {
    QCoreApplication &app;
    AppConfig config;
    int sockets[2] = {-1, -1};
    std::unique_ptr<MotionSensorTrigger> trigger;
    std::vector<std::int64_t> eventNs;
    int expectedEvents = 0;
    Subscription subscription;

    explicit Run(QCoreApplication &a) : app(a)
    {
        config.setSensitivity(0.2);
        config.setSlapCooldown(0.0); // every knock is an event, so each report is measured
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
            std::perror("socketpair");
        trigger = std::make_unique<MotionSensorTrigger>(
            &config, std::make_shared<LinuxAccelerometer>(sockets[0]));
        subscription =
            trigger->eventStream().subscribe(trigger.get(), [this](const TriggerEvent &) {
                eventNs.push_back(nowNs());
                if (int(eventNs.size()) >= expectedEvents)
                    app.quit();
            });
    }
    ~Run()
    {
        trigger->stop();
        ::close(sockets[1]);
    }

    // Runs the main loop while the writer sends; returns when it is done and drained.
    void drive(Writer &writer, int expectedEvents, int drainMs)
    {
        this->expectedEvents = expectedEvents;
        eventNs.reserve(std::size_t(expectedEvents));
        trigger->start();
        std::thread thread([&writer] { writer.run(); });
        QTimer poll;
        std::atomic<bool> written = false;
        std::atomic<std::int64_t> writtenAt = 0;
        // Seldom, so the benchmark's own wake-ups hardly count in the CPU figure.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (written && nowNs() - writtenAt > drainMs * 1'000'000LL)
                app.quit();
        });
        poll.start(50);
        std::thread watcher([&] {
            thread.join();
            writtenAt = nowNs();
            written = true;
        });
        app.exec();
        watcher.join();
    }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    return values[index];
}

void latency(QCoreApplication &app, int rate, int measured)
{
    Run run(app);
    Writer writer{run.sockets[1], rate, settling + measured, false, {}, 0};
    run.drive(writer, measured, 2000);
    std::vector<double> us;
    const std::size_t events = std::min(run.eventNs.size(), std::size_t(measured));
    for (std::size_t k = 0; k < events; ++k)
        us.push_back(double(run.eventNs[k] - writer.sentNs[settling + k]) / 1000.0);
    std::printf("report->event latency at %5d reports/s: p50 %8.1f us  p99 %8.1f us  max %8.1f us"
                "  (%zu of %d events)\n",
                rate, percentile(us, 0.50), percentile(us, 0.99), percentile(us, 1.0), events,
                measured);
}

struct Cost {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    long long samples = 0;
};

// The process's CPU and context switches (each one a thread going to sleep or being put
// off: the wake-ups) around a run, the writer's own left out.
class CostMeter {
public:
    CostMeter()
    {
        getrusage(RUSAGE_SELF, &m_before);
        m_wallStart = nowNs();
    }
    Cost stop(const Writer &writer) const
    {
        const std::int64_t wall = nowNs() - m_wallStart;
        rusage after = {};
        getrusage(RUSAGE_SELF, &after);
        auto ns = [](const timeval &t) {
            return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000;
        };
        const std::int64_t cpu = ns(after.ru_utime) - ns(m_before.ru_utime) + ns(after.ru_stime) -
                                 ns(m_before.ru_stime) - writer.cpuNs;
        const long switches = after.ru_nvcsw + after.ru_nivcsw - m_before.ru_nvcsw -
                              m_before.ru_nivcsw - writer.switches;
        return {100.0 * double(cpu) / double(wall), double(switches) * 1e9 / double(wall), 0};
    }

private:
    rusage m_before = {};
    std::int64_t m_wallStart = 0;
};

Cost cpuAtRest(QCoreApplication &app, int rate, int seconds)
{
    Run run(app);
    Writer writer{run.sockets[1], rate, rate * seconds, true, {}, 0};
    const CostMeter meter;
    run.drive(writer, 1, 100); // no events at rest: returns once the writer is done
    Cost cost = meter.stop(writer);
    cost.samples = static_cast<long long>(run.trigger->sampleCount());
    std::printf("Joltmate at %5d reports/s at rest: %.2f %% of one core, %.0f wake-ups/s "
                "(reader + main thread, writer excluded; %lld samples handled)\n",
                rate, cost.cpuPercent, cost.wakeUpsPerSecond, cost.samples);
    return cost;
}

// The floor: a bare thread blocking in read() on the same kind of device, parsing each
// report, beside the same main loop (woken by the same 50 ms poll).
Cost bareReaderAtRest(QCoreApplication &app, int rate, int seconds)
{
    int sockets[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        std::perror("socketpair");
    Writer writer{sockets[1], rate, rate * seconds, true, {}, 0};
    const CostMeter meter;
    std::atomic<long long> samples = 0;
    std::atomic<double> sink = 0;
    std::thread reader([&] {
        unsigned char report[64];
        for (;;) {
            const ssize_t n = ::read(sockets[0], report, sizeof report);
            if (n <= 0)
                break;
            double x, y, z;
            if (MotionSensorTrigger::parseReport(report, n, &x, &y, &z)) {
                sink.store(x + y + z, std::memory_order_relaxed);
                ++samples;
            }
        }
    });
    std::thread thread([&writer] { writer.run(); });
    std::atomic<bool> written = false;
    std::thread watcher([&] {
        thread.join();
        written = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (written)
            app.quit();
    });
    poll.start(50);
    app.exec();
    watcher.join();
    ::shutdown(sockets[1], SHUT_RDWR);
    reader.join();
    Cost cost = meter.stop(writer);
    cost.samples = samples;
    ::close(sockets[0]);
    ::close(sockets[1]);
    std::printf("bare reader at %5d reports/s at rest: %.2f %% of one core, %.0f wake-ups/s "
                "(%lld samples)\n",
                rate, cost.cpuPercent, cost.wakeUpsPerSecond, cost.samples);
    return cost;
}

// Joltmate and the bare reader side by side, alternating, in one run.
void restCost(QCoreApplication &app, int rate, int seconds, bool ratioGoals)
{
    Cost joltmate, bare;
    for (int round = 0; round < 2; ++round) {
        const Cost j = cpuAtRest(app, rate, seconds);
        const Cost b = bareReaderAtRest(app, rate, seconds);
        joltmate.cpuPercent += j.cpuPercent / 2;
        joltmate.wakeUpsPerSecond += j.wakeUpsPerSecond / 2;
        bare.cpuPercent += b.cpuPercent / 2;
        bare.wakeUpsPerSecond += b.wakeUpsPerSecond / 2;
    }
    char figure[160];
    if (ratioGoals) {
        std::snprintf(figure, sizeof figure,
                      "CPU at %d reports/s at rest, Joltmate / bare reader (%.2f %% / %.2f %%)",
                      rate, joltmate.cpuPercent, bare.cpuPercent);
        printGoal(figure, joltmate.cpuPercent / bare.cpuPercent, "x", 1.2);
        std::snprintf(
            figure, sizeof figure,
            "wake-ups at %d reports/s at rest, Joltmate / bare reader (%.0f / %.0f per s)", rate,
            joltmate.wakeUpsPerSecond, bare.wakeUpsPerSecond);
        printGoal(figure, joltmate.wakeUpsPerSecond / bare.wakeUpsPerSecond, "x", 1.2);
    } else {
        std::snprintf(figure, sizeof figure,
                      "CPU at %d reports/s at rest (bare reader beside it: %.2f %%)", rate,
                      bare.cpuPercent);
        printGoal(figure, joltmate.cpuPercent, "% of a core", 1.2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    // Each event logs an info line, as in the product; send it nowhere so the terminal
    // does not set the pace.
    const int devNull = ::open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    QCoreApplication app(argc, argv);

    // "cpu" alone runs only the at-rest figure, for a profiler.
    const bool cpuOnly = argc > 1 && std::strcmp(argv[1], "cpu") == 0;
    if (!cpuOnly) {
        latency(app, 100, 300);
        latency(app, 1000, 3000);
        latency(app, 10000, 20000);
    }
    if (cpuOnly) {
        cpuAtRest(app, 1000, 10);
        return 0;
    }
    restCost(app, 100, 8, true); // long enough that a few ms of CPU are not noise
    restCost(app, 1000, 3, false);
    return 0;
}
