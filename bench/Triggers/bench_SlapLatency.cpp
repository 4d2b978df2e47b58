// Latency from an input report reaching the reader thread to its TriggerEvent on the main
// thread, through the real hidraw reader, report callback, main-thread post and detection;
// and the process's CPU use at 1000 reports per second with the sensor at rest. Reports go
// through a SOCK_SEQPACKET socket pair, so every read gets exactly one report. Above 500
// reports a second the reader reads in rounds (DeviceWait::batchIntervalMs), which the
// latencies at 1000 and 10000 reports/s include.
#include "Config/AppConfig.h"
#include "Goal.h"
#include "Platform/Linux/LinuxAccelerometer.h"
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

void cpuAtRest(QCoreApplication &app, int rate, int seconds)
{
    Run run(app);
    Writer writer{run.sockets[1], rate, rate * seconds, true, {}, 0};
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    const std::int64_t wallStart = nowNs();
    run.drive(writer, 1, 100); // no events at rest: returns once the writer is done
    const std::int64_t wall = nowNs() - wallStart;
    getrusage(RUSAGE_SELF, &after);
    auto ns = [](const timeval &t) {
        return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000;
    };
    const std::int64_t cpu = ns(after.ru_utime) - ns(before.ru_utime) + ns(after.ru_stime) -
                             ns(before.ru_stime) - writer.cpuNs;
    std::printf("CPU at %d reports/s at rest: %.2f %% of one core (reader + main thread, "
                "writer excluded; %lld samples handled)\n",
                rate, 100.0 * double(cpu) / double(wall),
                static_cast<long long>(run.trigger->sampleCount()));
    printGoal("CPU at 1000 reports/s at rest", 100.0 * double(cpu) / double(wall), "% of a core",
              1.0);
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
    cpuAtRest(app, 1000, cpuOnly ? 10 : 3);
    return 0;
}
