// Time from SoundAction::execute() on a prepared player to (a) the player reporting that it
// plays and (b) the first loud samples arriving back from the null sink's monitor, which is
// after they left for the sound server. (b) includes the monitor's own capture latency, so it
// is an upper bound of the time to audible. Also the time to prepare (open and decode) the
// built-in default, which the sound action does at start and on every change of sound.
// Then the heap a play keeps: 1000 plays a few milliseconds apart (restarts included), after
// a few hundred that fill the caches of the client library and the allocator.
#include "Actions/SoundAction.h"
#include "Goal.h"
#include "Percentiles.h"
#include "Platform/AudioPlayer.h"
#include "Platform/Platform.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

// Reads the monitor in 2 ms blocks and stamps the arrival of the first loud one after arm().
class MonitorWatch {
public:
    bool start()
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
        const pa_buffer_attr attr{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1),
                                  uint32_t(pa_usec_to_bytes(2000, &format))};
        int error = 0;
        m_pa = pa_simple_new(nullptr, "bench_sound_start", PA_STREAM_RECORD, "nullsink.monitor",
                             "watch", &format, nullptr, &attr, &error);
        if (!m_pa) {
            std::fprintf(stderr, "cannot record nullsink.monitor: %s\n", pa_strerror(error));
            return false;
        }
        m_thread = std::thread([this] { loop(); });
        return true;
    }
    ~MonitorWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pa)
            pa_simple_free(m_pa);
    }
    void arm()
    {
        m_loudAt = Clock::time_point::min().time_since_epoch().count();
        m_armed = true;
    }
    bool heard() const { return m_loudAt != Clock::time_point::min().time_since_epoch().count(); }
    Clock::time_point loudAt() const { return Clock::time_point(Clock::duration(m_loudAt.load())); }
    bool quiet() const { return m_quiet; }

private:
    void loop()
    {
        int16_t block[96];
        while (!m_stop) {
            int error = 0;
            if (pa_simple_read(m_pa, block, sizeof block, &error) < 0)
                return;
            const auto now = Clock::now();
            int peak = 0;
            for (const int16_t s : block)
                peak = std::max(peak, std::abs(int(s)));
            const bool loud = peak > 3000;
            m_quiet = !loud;
            if (loud && m_armed) {
                m_loudAt = now.time_since_epoch().count();
                m_armed = false;
            }
        }
    }

    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_quiet{true};
    std::atomic<Clock::rep> m_loudAt{Clock::time_point::min().time_since_epoch().count()};
};

// No play running and no stream left open on the sound server.
bool quiet(SoundAction &action)
{
    if (action.player()->isPlaying())
        return false;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    return pactl.waitForFinished(5000) && pactl.exitCode() == 0 &&
           pactl.readAllStandardOutput().trimmed().isEmpty();
}

// Heap bytes in use (glibc's count of the main arena and the others).
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 20;
    MonitorWatch watch;
    if (!watch.start())
        return 1;

    SoundAction action(Platform::createAudioOutput()); // the built-in default, prepared
    if (!action.player()) {
        std::fprintf(stderr, "no built-in sound: set JOLTMATE_DATA_DIR to the built sounds\n");
        return 1;
    }
    std::vector<double> toPlaying;
    std::vector<double> toHeard;
    for (int i = 0; i < runs + 1; ++i) { // the first run opens the output device: not counted
        (void)QTest::qWaitFor([&] { return !action.player()->isPlaying() && watch.quiet(); }, 3000);
        QTest::qWait(50);
        watch.arm();
        const auto start = Clock::now();
        const ActionResult result = QCoro::waitFor(action.execute({}));
        const auto started = Clock::now();
        if (!result.succeeded() || !action.player()->isPlaying()) {
            std::fprintf(stderr, "run %d: the sound did not start\n", i);
            return 1;
        }
        if (!QTest::qWaitFor([&] { return watch.heard(); }, 3000)) {
            std::fprintf(stderr, "run %d: nothing reached the sink\n", i);
            return 1;
        }
        if (i == 0) {
            std::printf("first run (opens the output): %.2f ms to heard\n",
                        msBetween(start, watch.loudAt()));
            continue;
        }
        toPlaying.push_back(msBetween(start, started));
        toHeard.push_back(msBetween(start, watch.loudAt()));
    }
    std::vector<double> toPrepared;
    const auto sound = BundledSound::defaultSound();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        action.preparePlayer(SoundSource::bundled(*sound));
        toPrepared.push_back(msBetween(start, Clock::now()));
        if (!action.player()) {
            std::fprintf(stderr, "the built-in default did not open\n");
            return 1;
        }
    }
    printPercentiles("sound prepare (open and decode the built-in default)", toPrepared);
    printPercentiles("sound execute -> playing state", toPlaying);
    printPercentiles("sound execute -> loud at sink monitor", toHeard);

    const auto play = [&action](int times) {
        for (int i = 0; i < times; ++i) {
            if (!QCoro::waitFor(action.execute({})).succeeded())
                return false;
            QTest::qWait(3);
        }
        return true;
    };
    constexpr int plays = 1000;
    if (!play(300) || !QTest::qWaitFor([&] { return quiet(action); }, 5000)) {
        std::fprintf(stderr, "the warm-up plays did not end quietly\n");
        printGoal("heap kept per sound play", std::nan(""), "bytes", 16);
        return 1;
    }
    const size_t before = heapInUse();
    const bool played = play(plays);
    const bool ended = played && QTest::qWaitFor([&] { return quiet(action); }, 5000);
    const double perPlay = (double(heapInUse()) - double(before)) / plays;
    std::printf("heap kept per play over %d plays: %.1f bytes\n", plays, perPlay);
    printGoal("heap kept per sound play", ended ? perPlay : std::nan(""), "bytes", 16);
    return ended ? 0 : 1;
}
