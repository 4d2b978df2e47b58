// Engage and restore of panic mode with 20 xterm windows under openbox and a PulseAudio
// null sink: median and p99 time per run, until execute() returns and until the window
// manager reports every window hidden or back (WM_STATE, _NET_WM_STATE, map state, read
// from the X server's events on a connection of the benchmark's own), and X round trips.
#include "Actions/PanicAction.h"
#include "Actions/X11Clients.h"
#include "Goal.h"
#include "Platform/Linux/Audio/PulseOutputVolume.h"
#include "Platform/Linux/Windows/X11/X11Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>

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

// What the X server says of each window, kept current from its events: a window is back
// when mapped, WM_STATE normal and not _NET_WM_STATE_HIDDEN; hidden when WM_STATE iconic or
// unmapped.
class WindowStates {
public:
    explicit WindowStates(const QList<uint32_t> &windows) : m_x(xcb_connect(nullptr, nullptr))
    {
        m_wmState = atom("WM_STATE");
        m_netWmState = atom("_NET_WM_STATE");
        m_hidden = atom("_NET_WM_STATE_HIDDEN");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (uint32_t w : windows) {
            xcb_change_window_attributes(m_x, w, XCB_CW_EVENT_MASK, &mask);
            m_states[w] = State{};
        }
        xcb_flush(m_x);
        for (auto &[w, state] : m_states) {
            auto *attributes =
                xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, w), nullptr);
            state.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            readProperties(w, state);
        }
    }
    ~WindowStates() { xcb_disconnect(m_x); }
    WindowStates(const WindowStates &) = delete;
    WindowStates &operator=(const WindowStates &) = delete;

    // Reads events until every window is hidden (or every one back); false after 10 s.
    bool waitUntilAll(bool hidden)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                handle(event);
                free(event);
            }
            if (std::all_of(m_states.begin(), m_states.end(), [hidden](const auto &entry) {
                    return hidden ? entry.second.isHidden() : entry.second.isBack();
                }))
                return true;
            if (clock.elapsed() > 10000 || xcb_connection_has_error(m_x))
                return false;
            pollfd fd{xcb_get_file_descriptor(m_x), POLLIN, 0};
            ::poll(&fd, 1, 100);
        }
    }

private:
    struct State {
        bool mapped = false;
        uint32_t wmState = 0;
        bool netHidden = false;
        bool isBack() const { return mapped && wmState == 1 && !netHidden; }
        bool isHidden() const { return wmState == 3 || !mapped; }
    };

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_x, xcb_intern_atom(m_x, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    void readProperties(uint32_t w, State &state)
    {
        auto *wm = xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, w, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr);
        state.wmState = wm && xcb_get_property_value_length(wm) >= 4
                            ? *static_cast<const uint32_t *>(xcb_get_property_value(wm))
                            : 0;
        free(wm);
        auto *net = xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, w, m_netWmState, XCB_ATOM_ATOM, 0, 64), nullptr);
        state.netHidden = false;
        if (net) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(net));
            for (int i = 0; i < xcb_get_property_value_length(net) / 4; ++i)
                state.netHidden = state.netHidden || atoms[i] == m_hidden;
        }
        free(net);
    }

    void handle(xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (auto it = m_states.find(map->window); it != m_states.end())
                it->second.mapped = true;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
            if (auto it = m_states.find(unmap->window); it != m_states.end())
                it->second.mapped = false;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->atom != m_wmState && property->atom != m_netWmState)
                break;
            if (auto it = m_states.find(property->window); it != m_states.end())
                readProperties(it->first, it->second);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_x;
    xcb_atom_t m_wmState = XCB_ATOM_NONE, m_netWmState = XCB_ATOM_NONE, m_hidden = XCB_ATOM_NONE;
    std::map<uint32_t, State> m_states;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    X11Clients x;
    QList<uint32_t> windows;
    for (int i = 0; i < windowCount; ++i)
        windows << x.waitForWindow(
            x.startXterm(QStringLiteral("JmBench%1").arg(i, 2, 10, QChar(u'0')))->processId());
    if (windows.contains(0u)) {
        std::fprintf(stderr, "not every xterm mapped\n");
        return 1;
    }
    auto workspace = std::make_shared<X11Workspace>();
    PanicAction action(workspace, std::make_shared<PulseOutputVolume>());

    WindowStates states(windows);
    QList<double> engageMs, restoreMs, engageShownMs, restoreShownMs;
    int engageTrips = 0, restoreTrips = 0;
    for (int r = 0; r < runs; ++r) {
        for (const bool engaging : {true, false}) {
            const int before = workspace->roundTrips();
            QElapsedTimer timer;
            timer.start();
            const ActionResult result = QCoro::waitFor(action.execute(TriggerEvent{}));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            (engaging ? engageMs : restoreMs) << ms;
            (engaging ? engageTrips : restoreTrips) = workspace->roundTrips() - before;
            if (!result.succeeded() || action.isPanicActive() != engaging)
                return 1;
            if (!states.waitUntilAll(engaging)) {
                std::fprintf(stderr, "the window manager never reported every window %s\n",
                             engaging ? "hidden" : "back");
                return 1;
            }
            (engaging ? engageShownMs : restoreShownMs) << double(timer.nsecsElapsed()) / 1e6;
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
    std::printf("panic engage  until the window manager reports all hidden: p50 %.2f ms, p99 %.2f "
                "ms\n",
                percentile(engageShownMs, 0.5), percentile(engageShownMs, 0.99));
    std::printf("panic restore until the window manager reports all back:  p50 %.2f ms, p99 %.2f "
                "ms\n",
                percentile(restoreShownMs, 0.5), percentile(restoreShownMs, 0.99));
    printGoal("panic restore with 20 windows (X11), until every window is back, p50",
              percentile(restoreShownMs, 0.5), "ms", 10);
    printGoal("panic engage with 20 windows (X11), until every window is hidden, p50",
              percentile(engageShownMs, 0.5), "ms", 10);
    return 0;
}
