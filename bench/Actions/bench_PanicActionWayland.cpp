// Engage and restore of panic mode with 20 Wayland windows (one client each) on the rig's
// compositor, sway, KWin or GNOME Shell, and a PulseAudio null sink: median and p99 time
// per run, and requests to the compositor per run (sway IPC messages, KWin scripts, calls to
// Joltmate's GNOME Shell extension; on KWin each run goes to the one script Joltmate keeps
// loaded there); and the time until the compositor itself reports every
// window hidden or back (polled back to back: the resolution is one query of its window
// list, sway's get_tree, KWin's script or GNOME Shell's Eval).
#include "Actions/PanicAction.h"
#include "Goal.h"
#include "Platform/Linux/Audio/PulseOutputVolume.h"
#include "Platform/Linux/Common/DBusBuses.h"
#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"
#include "Platform/Linux/Windows/Gnome/GnomeWorkspace.h"
#include "Platform/Linux/Windows/KWin/KWinScripts.h"
#include "Platform/Linux/Windows/KWin/KWinWorkspace.h"
#include "Platform/Linux/Windows/Sway/SwayIpc.h"
#include "Platform/Linux/Windows/Sway/SwayWorkspace.h"
#include "support/GnomeClients.h"
#include "support/KWinClients.h"
#include "support/SwayClients.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int windowCount = 20;
constexpr int runs = 15;

// Adding 0.5 before the cut to an integer rounds to the nearest rank: for 15 values and p = 0.99,
// 13.86 becomes 14, the last index. The list is a copy, so the caller's order stays as it was, and
// it needs at least one value.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = qsizetype(p * double(values.size() - 1) + 0.5);
    return values.at(std::clamp<qsizetype>(index, 0, values.size() - 1));
}

QString appId(int i)
{
    // Padded to two digits: 7 gives "jm.bench07".
    return QStringLiteral("jm.bench%1").arg(i, 2, 10, QChar(u'0'));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool sway = !qEnvironmentVariableIsEmpty("SWAYSOCK");
    const bool gnome = qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("GNOME");
    std::unique_ptr<SwayClients> swayClients;
    std::unique_ptr<KWinClients> kwinClients;
    std::unique_ptr<GnomeClients> gnomeClients;
    std::function<int()> roundTrips;
    std::function<bool(bool)> allHidden;
    std::shared_ptr<Workspace> workspace;
    QString error;
    if (sway) {
        swayClients = std::make_unique<SwayClients>();
        for (int i = 0; i < windowCount; ++i)
            swayClients->start(appId(i));
        auto ws = std::make_shared<SwayWorkspace>(SwayIpc::connect(&error));
        roundTrips = [ws] { return ws->roundTrips(); };
        allHidden = [](bool hidden) {
            const QList<SwayClients::View> views = SwayClients::views();
            return views.size() == windowCount &&
                   std::all_of(views.begin(), views.end(), [hidden](const auto &v) {
                       return (v.workspace == QLatin1String("__i3_scratch")) == hidden;
                   });
        };
        workspace = ws;
    } else if (gnome) {
        // The extension answers only the owner of Joltmate's name, as in the program.
        QCoro::waitFor(DBusBuses::shared()->connect(DBusBuses::Bus::session))
            .bus->registerService(QStringLiteral("com.joltmate.Joltmate"));
        gnomeClients = std::make_unique<GnomeClients>();
        for (int i = 0; i < windowCount; ++i)
            gnomeClients->start(appId(i));
        auto ws = std::make_shared<GnomeWorkspace>(GnomeShellExtension::connect(&error));
        roundTrips = [ws] { return ws->roundTrips(); };
        allHidden = [](bool hidden) {
            const QList<GnomeClients::Window> windows = GnomeClients::windows();
            return windows.size() == windowCount &&
                   std::all_of(windows.begin(), windows.end(),
                               [hidden](const auto &w) { return w.minimized == hidden; });
        };
        workspace = ws;
    } else {
        kwinClients = std::make_unique<KWinClients>();
        for (int i = 0; i < windowCount; ++i)
            kwinClients->start(appId(i));
        auto ws = std::make_shared<KWinWorkspace>(KWinScripts::connect(&error));
        roundTrips = [ws] { return ws->roundTrips(); };
        KWinClients *clients = kwinClients.get();
        allHidden = [clients](bool hidden) {
            const QList<KWinClients::Window> windows = clients->windows();
            return windows.size() == windowCount &&
                   std::all_of(windows.begin(), windows.end(),
                               [hidden](const auto &w) { return w.minimized == hidden; });
        };
        workspace = ws;
    }
    PanicAction action(workspace, std::make_shared<PulseOutputVolume>());

    QList<double> engageMs, restoreMs, engageShownMs, restoreShownMs;
    int engageTrips = 0, restoreTrips = 0;
    for (int r = 0; r < runs; ++r) {
        for (const bool engaging : {true, false}) {
            const int before = roundTrips();
            QElapsedTimer timer;
            timer.start();
            const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            (engaging ? engageMs : restoreMs) << ms;
            (engaging ? engageTrips : restoreTrips) = roundTrips() - before;
            if (!result.succeeded() || action.isPanicActive() != engaging)
                return 1;
            bool reported = false;
            while (!(reported = allHidden(engaging)) && timer.elapsed() < 10000)
                QCoreApplication::processEvents();
            if (!reported) {
                std::fprintf(stderr, "windows did not settle\n");
                return 1;
            }
            (engaging ? engageShownMs : restoreShownMs) << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    const char *name = sway ? "sway" : gnome ? "GNOME Shell" : "KWin";
    const char *unit = sway ? "IPC messages" : gnome ? "extension calls" : "KWin script runs";
    std::printf("panic engage  on %s (%d windows): p50 %.2f ms, p99 %.2f ms, %d %s\n", name,
                windowCount, percentile(engageMs, 0.5), percentile(engageMs, 0.99), engageTrips,
                unit);
    std::printf("panic restore on %s (%d windows): p50 %.2f ms, p99 %.2f ms, %d %s\n", name,
                windowCount, percentile(restoreMs, 0.5), percentile(restoreMs, 0.99), restoreTrips,
                unit);
    std::printf("panic engage  on %s until it reports every window hidden: p50 %.2f ms, p99 %.2f "
                "ms\n",
                name, percentile(engageShownMs, 0.5), percentile(engageShownMs, 0.99));
    std::printf("panic restore on %s until it reports every window back:  p50 %.2f ms, p99 %.2f "
                "ms\n",
                name, percentile(restoreShownMs, 0.5), percentile(restoreShownMs, 0.99));
    char figure[160];
    std::snprintf(figure, sizeof figure,
                  "panic restore with 20 windows (%s), until every window is back, p50", name);
    printGoal(figure, percentile(restoreShownMs, 0.5), "ms", 10);
    std::snprintf(figure, sizeof figure,
                  "panic engage with 20 windows (%s), until every window is hidden, p50", name);
    printGoal(figure, percentile(engageShownMs, 0.5), "ms", 10);
    return 0;
}
