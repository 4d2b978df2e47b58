// Engage and restore of panic mode with 20 xterm windows under openbox and a PulseAudio
// null sink: median and p99 time per run, and X round trips per run.
#include "Actions/PanicAction.h"
#include "Actions/X11Clients.h"
#include "Goal.h"
#include "Platform/Linux/PulseOutputVolume.h"
#include "Platform/Linux/X11Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int windowCount = 20;
constexpr int runs = 15;

// Takes its own copy to sort and returns the nearest rank without interpolating; values must not
// be empty. With 15 runs p50 has index int(0.5 * 14 + 0.5) = 7, the eighth smallest, and p99 has
// int(14.36) = 14, which is the slowest run.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = qsizetype(p * double(values.size() - 1) + 0.5);
    return values.at(std::clamp<qsizetype>(index, 0, values.size() - 1));
}

// Gives up after 1000 waits of 10 ms, about ten seconds. qWait() keeps the event loop running
// between the checks.
bool waitUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        QTest::qWait(10);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    X11Clients x;
    QList<uint32_t> windows;
    for (int i = 0; i < windowCount; ++i)
        windows << x.waitForWindow(
            x.startXterm(QStringLiteral("JmBench%1").arg(i, 2, 10, QChar(u'0')))->processId());
    // An id of 0 stands for a window that did not appear; the figures would then be for fewer than
    // 20 windows.
    if (windows.contains(0u)) {
        std::fprintf(stderr, "not every xterm mapped\n");
        return 1;
    }
    auto workspace = std::make_shared<X11Workspace>();
    PanicAction action(workspace, std::make_shared<PulseOutputVolume>());

    QList<double> engageMs, restoreMs;
    int engageTrips = 0, restoreTrips = 0;
    for (int r = 0; r < runs; ++r) {
        // The same execute() call engages and restores by turns, so the order must be true, then
        // false. The isPanicActive() check below catches a run that got out of step.
        for (const bool engaging : {true, false}) {
            const int before = workspace->roundTrips();
            QElapsedTimer timer;
            timer.start();
            const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
            // Read before the settling wait, so the time covers execute() alone. The round trips
            // are overwritten in each run, and the printed counts are those of the last one.
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            (engaging ? engageMs : restoreMs) << ms;
            (engaging ? engageTrips : restoreTrips) = workspace->roundTrips() - before;
            if (!result.succeeded() || action.isPanicActive() != engaging)
                return 1;
            // Let openbox settle so every run starts from the same desktop.
            const bool settled = waitUntil([&] {
                return std::all_of(windows.begin(), windows.end(),
                                   [&](uint32_t w) { return x.isIconic(w) == engaging; });
            });
            if (!settled) {
                std::fprintf(stderr, "windows did not settle\n");
                return 1;
            }
        }
    }
    std::printf("panic engage  (%d windows): p50 %.2f ms, p99 %.2f ms, %d X round trips\n",
                windowCount, percentile(engageMs, 0.5), percentile(engageMs, 0.99), engageTrips);
    std::printf("panic restore (%d windows): p50 %.2f ms, p99 %.2f ms, %d X round trips\n",
                windowCount, percentile(restoreMs, 0.5), percentile(restoreMs, 0.99), restoreTrips);
    printGoal("panic restore with 20 windows, p50", percentile(restoreMs, 0.5), "ms", 10);
    return 0;
}
